/*
 * Turns a caller's window name into SQL statements and shows their rows in a two-column list from
 * which one value is picked. QuickFind sets CallerName, runs Form_Load and then the modal loop, so
 * the name must be in place before the load. The first list and each search look the mode up again
 * from CallerName and go through Fill, which preselects the top row. OK leaves column 0 of the
 * selected row in ReturnValue, and QuickFind reads it once the loop has ended.
 */
#include "shell/frmQFind.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/SchemaInfo.h"
#include "shell/PersonnelUi.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A twip is 1/1440 inch, so each column is about 1.39 inches wide.
constexpr int kColumnTwips = 2000;

// The statements of one mode: its first list, its search (text bound once per "?"), the tables it
// reads, and whether list column 1 holds the query's second column.
struct Mode {
    QString firstList;
    QString search;
    // Counts the "?" marks that take the typed text. They stand before the marks of the limit in
    // the statement, so limitParams are bound after them.
    int searchParams = 0;
    QStringList tables;
    bool swap = false;
    QVariantList limitParams; // the values of the operator's list test, which ends both statements
};

// Fills *m and returns true for a known caller. An unknown name leaves *m as it was and returns
// false, and the callers then run no statement.
bool ModeOf(const QString &name, Mode *m)
{
    // The operator's departments limit every list and every search (an access right).
    const SqlFilter limit = DepartCondition(QStringLiteral("vDepart"));
    // Qualified by table because the Regleave and SignCard statements join Employee to a second
    // table.
    const SqlFilter employeeLimit = DepartCondition(QStringLiteral("Employee.vDepart"));
    const SqlFilter visitLimit = DepartCondition(QStringLiteral("VisitDepart"));
    // Every list in the order of its first column's key, the same on both engines.
    const QString byEmployee = QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("vEmp_id"));
    // The constant test gives the statement a where clause, so the limit can be appended as a
    // further condition or be empty without changing the rest.
    const QString employees = QStringLiteral("select vEmp_id,vEmp_name from Employee where 1=1") + limit.sql + byEmployee;
    // The brackets are needed: "and" binds tighter than "or", so without them the limit would
    // apply to the vDepart test alone, and a number, name or card would also find employees
    // outside the operator's departments.
    const QString employeeSearch = QStringLiteral("select vEmp_id,vEmp_name from Employee where (vEmp_id=? or vEmp_name=? or vCardNo=? or vDepart=?)")
                                   + limit.sql + byEmployee;
    if (name == QLatin1String("frmRegleaveInfo") || name == QLatin1String("frmSignCardInfo")) {
        // The sign-card entry window lists employees too, so it searches them the same way.
        *m = {employees, employeeSearch, 4, {QStringLiteral("Employee")}, false, limit.params};
        return true;
    }
    if (name == QLatin1String("frmMacPassword")) {
        // The door statement has no where clause of its own, so this condition has to bring the
        // word along; the other modes append theirs to an existing clause.
        const SqlFilter doors = DoorCondition(QStringLiteral("cDoorId"), QStringLiteral(" where "));
        *m = {QStringLiteral("select cDoorId,vDoorName from MJ_DoorInfo") + doors.sql + QStringLiteral(" order by cDoorId"), QString(), 0,
              {QStringLiteral("MJ_DoorInfo")},
              false, doors.params};
        return true;
    }
    if (name == QLatin1String("frmAllRegleaveInfo")) {
        // The first column is the document's cId, so OK hands back a document number, not an
        // employee number. The join leaves out documents whose emp_id matches no employee.
        const QString base = QStringLiteral("select Regleave.cId,Employee.vEmp_name from Regleave,Employee where Regleave.emp_id=Employee.vEmp_id")
                             + employeeLimit.sql + QStringLiteral(" order by Regleave.cId");
        *m = {base,
              QStringLiteral("select Regleave.cId,Employee.vEmp_name from Regleave,Employee where Regleave.emp_id=Employee.vEmp_id"
                             " and (Regleave.cId=? or Employee.vEmp_name=?)") + employeeLimit.sql + QStringLiteral(" order by Regleave.cId"),
              2,
              {QStringLiteral("Regleave"), QStringLiteral("Employee")}, false, employeeLimit.params};
        return true;
    }
    if (name == QLatin1String("frmAllSignCardInfo")) {
        const QString base = QStringLiteral("select SignCard.cId,Employee.vEmp_name from SignCard,Employee where SignCard.emp_id=Employee.vEmp_id")
                             + employeeLimit.sql + QStringLiteral(" order by SignCard.cId");
        *m = {base,
              QStringLiteral("select SignCard.cId,Employee.vEmp_name from SignCard,Employee where SignCard.emp_id=Employee.vEmp_id"
                             " and (SignCard.cId=? or Employee.vEmp_name=?)") + employeeLimit.sql + QStringLiteral(" order by SignCard.cId"),
              2,
              {QStringLiteral("SignCard"), QStringLiteral("Employee")}, false, employeeLimit.params};
        return true;
    }
    // Same statements as the employee modes, but swapped: a row read as 1001, Anna is listed as
    // Anna, 1001, so OK hands back "Anna".
    if (name == QLatin1String("frmCardTempManageAdd")) {
        *m = {employees, employeeSearch, 4, {QStringLiteral("Employee")}, true, limit.params};
        return true;
    }
    if (name == QLatin1String("frmCardTempManage")) {
        // Id settles ties between rows with the same vEmpId, whose order would otherwise be left
        // to the database engine.
        const QString byHolder = QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("vEmpId")) + QStringLiteral(",Id");
        const QString base = QStringLiteral("select vEmpId,vEmpName from CardTempManage where 1=1") + visitLimit.sql + byHolder;
        *m = {base, QStringLiteral("select vEmpId,vEmpName from CardTempManage where (vEmpId=? or vEmpName=? or vCardNo=? or VisitDepart=?)")
                        + visitLimit.sql + byHolder,
              4, {QStringLiteral("CardTempManage")}, false, visitLimit.params};
        return true;
    }
    return false;
}

// A mode over a table that this installation does not have yet lists nothing, quietly.
bool TablesExist(const Mode &m)
{
    for (const QString &t : m.tables)
        if (!TableExists(t))
            return false;
    return true;
}

} // namespace

frmQFind::frmQFind(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQFind"));
    Label1 = NamedControl<QLabel>("Label1", this);
    txtFind = NamedControl<QLineEdit>("txtFind", this);
    cmd_Search = NamedControl<QPushButton>("cmd_Search", this);
    ListView = NamedControl<QTreeWidget>("ListView", this);
    ListView->setRootIsDecorated(false);
    ListView->setColumnCount(2);
    ListView->header()->setSectionsClickable(true);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    cmdOK->setDefault(true); // Enter in the search box searches instead (its key handler)
    auto *search = new QHBoxLayout;
    search->addWidget(Label1);
    search->addWidget(txtFind, 1);
    search->addWidget(cmd_Search);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(ListView, 1);
    layout->addLayout(buttons);
    txtFind->installEventFilter(this);
    connect(cmd_Search, &QPushButton::clicked, this, [this] { cmd_Search_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOK_Click(); });
    connect(ListView->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListView_ColumnClick(c); });
    // Titled from the start: a list without titles would number its columns.
    InitColumns();
}

QString frmQFind::Text(const QString &key) const { return LangText(QStringLiteral("frmQFind"), key); }

void frmQFind::InitColumns()
{
    ListView->clear();
    // Sorting stays off so that the rows keep the order of the statement; a header click sorts
    // once through sortItems.
    ListView->setSortingEnabled(false);
    ListView->setHeaderLabels({Text(QStringLiteral("ID")), Text(QStringLiteral("Name"))});
    ListView->setColumnWidth(0, CoolGrid::TwipsToPixels(kColumnTwips));
    ListView->setColumnWidth(1, CoolGrid::TwipsToPixels(kColumnTwips));
    // Both columns in view without a horizontal bar.
    ListView->setMinimumWidth(2 * CoolGrid::TwipsToPixels(kColumnTwips) + 2 * ListView->frameWidth()
                              + ListView->verticalScrollBar()->sizeHint().width());
}

void frmQFind::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label1->setText(Text(QStringLiteral("Condition")));
    cmd_Search->setText(Text(QStringLiteral("Find")));
    cmdOK->setText(Text(QStringLiteral("OK")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
}

// Appends to the list without clearing it, so Form_Load and cmd_Search_Click empty it first. The
// values in params must follow the order of the "?" marks in sql.
void frmQFind::Fill(const QString &sql, const QVariantList &params, bool swap)
{
    Recordset rs = ExecuteSql(sql, params);
    if (!rs.IsOpen())
        return;
    // The rows go into the list in one insertion: one at a time, a list of 100,000 takes seconds.
    QList<QTreeWidgetItem *> rows;
    rows.reserve(rs.RecordCount());
    // Trimmed, so that padding in a database column neither shows in the list nor ends up in
    // ReturnValue.
    for (; !rs.Eof(); rs.MoveNext())
        rows << new QTreeWidgetItem(QStringList{rs.Text(swap ? 1 : 0).trimmed(), rs.Text(swap ? 0 : 1).trimmed()});
    ListView->addTopLevelItems(rows);
    // Making the first row current also selects it, so OK can take it at once. With no rows there
    // is no current item and OK gives "".
    if (ListView->topLevelItemCount() > 0)
        ListView->setCurrentItem(ListView->topLevelItem(0));
}

void frmQFind::Form_Load()
{
    // Cleared up front because Esc goes to reject() without passing cmdCancel_Click, and QuickFind
    // reads this value however the dialog ended.
    ReturnValue.clear();
    m_order = Qt::DescendingOrder;
    InitColumns();
    Mode m;
    // The order of the tests matters: m holds its table names only after ModeOf has returned true.
    if (ModeOf(CallerName, &m) && TablesExist(m))
        Fill(m.firstList, m.limitParams, m.swap);
    LoadCaption();
}

void frmQFind::cmd_Search_Click()
{
    ListView->clear();
    Mode m;
    // A mode without a search statement, such as frmMacPassword, stops here, so an empty statement
    // is not sent to the database.
    if (ModeOf(CallerName, &m) && !m.search.isEmpty() && TablesExist(m)) {
        const QString text = txtFind->text(); // as typed: exact match, no wildcard
        QVariantList params;
        // One copy of the text for each "?" of the search: the employee search has searchParams 4,
        // so the text is bound four times as number, name, card and department, followed by the
        // values of the limit.
        for (int i = 0; i < m.searchParams; ++i)
            params << text;
        Fill(m.search, params + m.limitParams, m.swap);
    }
    // With the focus on OK, a first Enter in the box searches and a second one confirms the
    // preselected row.
    cmdOK->setFocus();
}

void frmQFind::cmdOK_Click()
{
    QTreeWidgetItem *row = ListView->currentItem();
    // An item can be current without being selected, for example after Ctrl+click has taken the
    // selection away; that counts as nothing confirmed.
    ReturnValue = row && row->isSelected() ? row->text(0) : QString();
    accept();
}

void frmQFind::cmdCancel_Click()
{
    ReturnValue.clear();
    reject();
}

void frmQFind::ListView_ColumnClick(int column)
{
    // Reversed before the sort and shared by both columns: a first click on column 0 sorts
    // ascending, a click on column 1 after it descending. The items compare as text, so "10" comes
    // before "9".
    m_order = m_order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    ListView->sortItems(column, m_order);
}

bool frmQFind::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtFind && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) { // with Shift or Ctrl as well
            cmd_Search_Click();
            // Returning true ends the key's journey here. Otherwise it would reach the dialog,
            // press the default button OK and close the window before the operator saw the result.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString QuickFind(const QString &mode, QWidget *parent)
{
    frmQFind dialog(parent);
    dialog.CallerName = mode;
    dialog.Form_Load();
    Ui::RunModal(&dialog);
    return dialog.ReturnValue;
}
