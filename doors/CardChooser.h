// The two-list card chooser of the first-card and multi-card windows: a search of the personnel
// register by card number and department into the search list (ListView1), and moves of one or
// all rows into the door's list (ListView2) and back. Both lists have five columns: the card as
// shown, employee number, name, department, and a hidden fifth column with the hex card.
//
// The two windows differ only in the rules below. Two rows are the same card when their texts
// are equal (the moving row's text trimmed); moves change only the lists and show no message.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

struct CardChooserRules {
    QString section;                // language section of the captions
    const char *cardLabel = "Label3";
    QString oneFromKey, allFromKey, oneToKey, allToKey;
    int limit = 10;                 // rows the door's list may hold
    bool prefixSearch = false;      // the card number begins with the text (else equals it)
    bool refuseEmptyText = true;    // a row without a card text never moves into the door's list
    // Multi-card moves: "all in" walks the search list (copies, stops at the limit, empties the
    // search list after a full walk), "all back" returns every row at once. Otherwise the one-row
    // move is repeated on the selected row.
    bool walkAllMoves = false;
    // The guard and checkpoint lists of the patrol windows:
    QStringList headerKeys;          // the four shown headers (default: card, number, name, department)
    bool searchPanel = true;         // the card and department search above the lists
    bool readerIdentity = false;     // a row is its first two cells (controller, reader), not its card text
    bool heldLeavesSource = false;   // "choose one" of a row the door's list holds takes it out of the search list
    bool compareEarlierRows = false; // the walking "all" moves compare only with the rows held before the move
    QString searchCondition;         // a fixed condition added to every search of Employee
};

class CardChooser : public QWidget {
    Q_OBJECT
public:
    explicit CardChooser(const CardChooserRules &rules, QWidget *parent = nullptr);

    // Fills the department box ("<All>" first) with the operator's visible departments.
    void FillDeparts();
    void cmdFind_Click();
    void cmdOneFrom1_Click();
    void cmdAllFrom1_Click();
    void cmdOneTo1_Click();
    void cmdAllTo1_Click();

    // The door's list: rows of five cells (card as shown, number, name, department, hex card).
    int GroupCount() const;
    QStringList GroupHexCards() const;
    void ClearGroup();
    void AddGroupRow(const QStringList &cells);
    // Slots of the limit taken by cards of the door that the operator cannot see.
    void SetReservedSlots(int count) { m_reserved = count; }
    int Room() const;

    // The display column of the card for the current setting (vCardNo or vCardNoD).
    static QString CardColumn();

    QTreeWidget *SearchList() const { return ListView1; }
    QTreeWidget *GroupList() const { return ListView2; }

signals:
    void groupChanged(int count);

private:
    void SetupList(QTreeWidget *list);
    void SortByColumn(QTreeWidget *list, int column);
    static void Append(QTreeWidget *list, const QTreeWidgetItem *from);
    // Removes the row and makes its neighbour the current row.
    static void RemoveRow(QTreeWidget *list, QTreeWidgetItem *item);
    bool MoveOneIn(QTreeWidgetItem *item);
    // Whether the first `upTo` rows of `list` (all when negative) hold the row `item`.
    bool Holds(const QTreeWidget *list, const QTreeWidgetItem *item, int upTo = -1) const;
    bool MoveOneBack(QTreeWidgetItem *item);

    CardChooserRules m_rules;
    int m_reserved = 0;
    QLabel *m_cardLabel, *Label4;
    QLineEdit *txtCardNo;
    QComboBox *cmbDepart;
    QPushButton *cmdFind, *cmdOneFrom1, *cmdAllFrom1, *cmdOneTo1, *cmdAllTo1;
    QTreeWidget *ListView1, *ListView2;
};
