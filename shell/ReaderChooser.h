// The two-list reader chooser: the readers on the operator's doors (`ListView1`) and the chosen
// readers (`ListView2`), moved one or all at a time or by double click, never doubled; a reader is
// its controller code and its reader number. A header click sorts a list by the clicked column
// and turns that list's one direction round. The meeting places and the canteen readers use it.
#pragma once

#include "core/Rights.h"

#include <QString>
#include <QVariantList>
#include <QVector>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

// The gestures of one list of a two-list picker: a double click moves the clicked row (made
// current first), a header click sorts by that column and turns the list's direction round.
void ConnectPickerList(QTreeWidget *list, QObject *context, std::function<void()> moveOne, Qt::SortOrder *direction);

// For a restricted operator, the condition on the reader rows of `table` (cMacId, cReaderId) that
// leaves out those on doors he cannot see, so that a save replacing his chosen readers keeps them;
// empty when he sees every door. `joiner` comes before the condition.
SqlFilter VisibleReaderRows(const QString &table, const QString &joiner = QStringLiteral(" and "));

struct ChosenReader {
    QString macId;
    int readerId = 0;
};

class ReaderChooser : public QWidget {
    Q_OBJECT
public:
    // `section`: the language section of the headers (MacNo, ReaderId, ReaderImpact, DoorName),
    // the list titles (PlaceUnSele, PlaceSele) and the buttons (SeleAll, SeleOne, DelelOne, DeleAll);
    // `oneToKey` names the key of the one-reader move back.
    explicit ReaderChooser(const QString &section, QWidget *parent = nullptr, const char *oneToKey = "DelelOne");

    // Empties both lists and sets their four headers.
    void Clear();
    // Appends every reader on the operator's doors to ListView1.
    void LoadUnchosen();
    // Appends to ListView2 the rows of `sql` (controller code, reader number, direction, door name).
    void AppendChosen(const QString &sql, const QVariantList &params);
    // The chosen readers in list order.
    QVector<ChosenReader> Chosen() const;

    void cmdOneFrom1_Click();
    void cmdAllFrom1_Click();
    void cmdOneTo1_Click();
    void cmdAllTo1_Click();

    QTreeWidget *ListView1, *ListView2;
    QLabel *Label2, *Label3;
    QPushButton *cmdOneFrom1, *cmdAllFrom1, *cmdOneTo1, *cmdAllTo1;

private:
    static void Append(QTreeWidget *list, const QString &sql, const QVariantList &params);
    static void MoveOne(QTreeWidget *from, QTreeWidget *to);
    static void MoveAll(QTreeWidget *from, QTreeWidget *to);

    QString m_section;
    Qt::SortOrder m_order1 = Qt::DescendingOrder, m_order2 = Qt::DescendingOrder;
};
