// The quick-find dialog: a two-column list of employees, documents, temporary-card holders or
// doors chosen by the mode in CallerName, an exact search, and OK handing back the first column
// of the confirmed row in ReturnValue.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class frmQFind : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString CallerName MEMBER CallerName)
    Q_PROPERTY(QString ReturnValue MEMBER ReturnValue)
public:
    explicit frmQFind(QWidget *parent = nullptr);

    QString CallerName;
    QString ReturnValue; // "" unless a row was confirmed in this opening

    // Columns, the mode's first list and the captions; run once per opening, before showing.
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void cmd_Search_Click();
    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdCancel_Click();
    // A click on the header of column `column` (0 or 1): reverses the direction and sorts by it.
    Q_INVOKABLE void ListView_ColumnClick(int column);

    QTreeWidget *ListView;
    QLineEdit *txtFind;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InitColumns();
    void LoadCaption();
    void Fill(const QString &sql, const QVariantList &params, bool swap);
    QString Text(const QString &key) const;

    QLabel *Label1;
    QPushButton *cmd_Search;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    Qt::SortOrder m_order = Qt::DescendingOrder; // the first click sorts ascending
};

// Opens the quick-find in `mode`, modally, and gives back what the operator confirmed ("" when
// nothing was).
QString QuickFind(const QString &mode, QWidget *parent = nullptr);
