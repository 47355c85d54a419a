/*
 * Collects employees in CoolGrid1, which holds the current choice, and hands them to the calling
 * window on OK. Two paths fill it: cmdAddDE_Click walks a department and its sub-departments and
 * appends what the database returns, while a tick in CoolGrid0 appends or removes one employee
 * through CoolGrid_AfterEdit. Both ask ChosenRowOf first, so an id is not listed twice. In both
 * grids row 0 is the header and columns 1 to 4 hold tick, id, name and department. CallerName must
 * be set before OK, because cmdOK_Click uses it to find the grid to fill.
 */
#include "personnel/frmChooseEmployee.h"
#include "core/Rights.h"
#include "shell/WindowRegistry.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "shell/PersonnelUi.h"
#include "platform/NamedControl.h"
#include "shell/CoolGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <limits>

using namespace Personnel;

namespace {
// Widths of columns 0 to 4 for both grids. FormatGrids indexes this array by column, so it needs
// an entry for each column that SetCols creates.
const int kChooseEmployeeColumnTwips[] = {250, 350, 1200, 1500, 1500};

// Removes data row `row` of a five-column list, the rows below moving up.
void RemoveRow(CoolGrid *grid, int row)
{
    // With Rows() 4 and row 2, row 3 is copied into row 2 and SetRows(3) then drops the old row 3.
    // For the last row the loop does not run and the shrink alone removes it.
    for (int r = row; r + 1 < grid->Rows(); ++r)
        for (int c = 1; c <= 4; ++c)
            grid->SetTextMatrix(r, c, grid->TextMatrix(r + 1, c));
    grid->SetRows(grid->Rows() - 1);
}
} // namespace

frmChooseEmployee::frmChooseEmployee(QWidget *parent) : QDialog(parent), m_tree(nullptr, true)
{
    setObjectName(QStringLiteral("frmChooseEmployee"));
    tbDepart = NamedControl<QTabWidget>("tbDepart", this);
    auto *byDepart = new QWidget(tbDepart);
    TV = NamedControl<QTreeWidget>("TV", byDepart);
    TV->setHeaderHidden(true);
    // The builder starts without a tree because TV does not exist yet in the initializer list. It
    // has to be replaced here, before Form_Load builds through it.
    m_tree = DepartTreeBuilder(TV, true);
    cmdAddDE = NamedControl<QPushButton>("cmdAddDE", byDepart);
    auto *departLayout = new QVBoxLayout(byDepart);
    departLayout->addWidget(TV, 1);
    departLayout->addWidget(cmdAddDE);
    CoolGrid0 = new CoolGrid(tbDepart);
    CoolGrid0->setObjectName(QStringLiteral("CoolGrid"));
    tbDepart->addTab(byDepart, QString());
    tbDepart->addTab(CoolGrid0, QString());
    Label2 = NamedControl<QLabel>("Label2", this);
    CoolGrid1 = new CoolGrid(this);
    CoolGrid1->setObjectName(QStringLiteral("CoolGrid1"));
    cmdDelete = NamedControl<QPushButton>("cmdDelete", this);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    cmdOK->setDefault(true);
    auto *chosen = new QVBoxLayout;
    chosen->addWidget(Label2);
    chosen->addWidget(CoolGrid1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    chosen->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(tbDepart, 1);
    layout->addLayout(chosen, 1);

    connect(cmdAddDE, &QPushButton::clicked, this, [this] { cmdAddDE_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The signal counts data rows from 0 while TextMatrix has the header as row 0, hence row + 1:
    // a tick on the first employee arrives as 0 and is handled as 1. m_loading keeps the fill in
    // LoadEmployeeList from being taken for the operator's ticks.
    connect(CoolGrid0, &CoolGrid::cellChanged, this, [this](int row, int col) {
        if (!m_loading && col == 1)
            CoolGrid_AfterEdit(row + 1);
    });
    Form_Load();
}

QString frmChooseEmployee::Text(const QString &key) const { return LangText(QStringLiteral("frmChooseEmployee"), key); }

// FormatGrids must come before LoadEmployeeList, since it creates the five columns the rows are
// written into.
void frmChooseEmployee::Form_Load()
{
    BuildDepartTree();
    FormatGrids();
    LoadEmployeeList();
    LoadCaption();
}

void frmChooseEmployee::BuildDepartTree()
{
    m_tree.BuildDepartTree();
    // The count test keeps an empty tree from asking for item -1, which would give a null pointer.
    if (TV->topLevelItemCount() > 0)
        TV->topLevelItem(TV->topLevelItemCount() - 1)->setExpanded(true);
}

void frmChooseEmployee::AddDir(QTreeWidgetItem *node, int level, int lastLevel) { m_tree.AddDir(node, level, lastLevel); }
void frmChooseEmployee::AddNodeForOne(QTreeWidgetItem *node) { m_tree.AddNodeForOne(node); }

void frmChooseEmployee::FormatGrids()
{
    const struct {
        CoolGrid *grid;
        const char *key;
    } grids[] = {{CoolGrid1, "FormatString1"}, {CoolGrid0, "FormatString2"}};
    for (const auto &g : grids) {
        g.grid->SetCols(5);
        g.grid->SetFormatString(Text(QLatin1String(g.key)));
        for (int c = 0; c < 5; ++c)
            g.grid->SetColWidth(c, kChooseEmployeeColumnTwips[c]);
        // Column 1 is the tick column. A ticked cell reads "-1" as text, the value
        // CoolGrid_AfterEdit and cmdDelete_Click compare with.
        g.grid->SetColBoolean(1);
    }
    // The chosen employees are shown with every column, the department too, without a side bar.
    CoolGrid1->setMinimumWidth(CoolGrid1->horizontalHeader()->length() + CoolGrid1->verticalHeader()->sizeHint().width()
                               + 2 * CoolGrid1->frameWidth() + CoolGrid1->verticalScrollBar()->sizeHint().width());
}

void frmChooseEmployee::LoadEmployeeList()
{
    m_loading = true;
    CoolGrid0->SetRows(2); // the header and one empty row
    // The operator's departments limit the list (an access right).
    const SqlFilter limit = DepartCondition(QStringLiteral("E.vDepart"));
    // The join leaves out employees whose department has no row in Depart.
    Recordset rs = ExecuteSql(QStringLiteral("select E.vEmp_id,E.vEmp_name,E.vDepart from Employee E,Depart D where D.vDepart=E.vDepart")
                                  + limit.sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("E.vEmp_id")),
                              limit.params);
    if (rs.IsOpen()) {
        const QVector<QVector<QVariant>> rows = rs.Rows();
        // One row below the header is kept even without employees: none gives qMax(2, 1) = 2 rows,
        // three give 4. A blank row has no id, so CoolGrid_AfterEdit ignores a tick on it.
        CoolGrid0->SetRows(qMax(2, int(rows.size()) + 1));
        // Query column c goes to grid column c + 2: id to 2, name to 3, department to 4.
        for (int k = 0; k < rows.size(); ++k)
            for (int c = 0; c < 3; ++c)
                CoolGrid0->SetTextMatrix(k + 1, c + 2, rows[k][c].toString().trimmed());
    }
    m_loading = false;
}

void frmChooseEmployee::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    tbDepart->setTabText(0, Text(QStringLiteral("ByDepart")));
    tbDepart->setTabText(1, Text(QStringLiteral("ByEmployee")));
    cmdAddDE->setText(Text(QStringLiteral("Tip1")));
    cmdDelete->setText(Text(QStringLiteral("Dele")));
    cmdOK->setText(Text(QStringLiteral("OK")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
    Label2->setText(Text(QStringLiteral("Tip2")));
}

// The search starts below the header, so 0 can stand for "not chosen" and callers test the result
// like a bool. The comparison is exact, which works because ids are trimmed before they enter
// either grid.
int frmChooseEmployee::ChosenRowOf(const QString &id) const
{
    for (int r = 1; r < CoolGrid1->Rows(); ++r)
        if (CoolGrid1->TextMatrix(r, 2) == id)
            return r;
    return 0;
}

// Makes no duplicate test itself; callers ask ChosenRowOf first. The old row count is the index of
// the new row: with only the header present, Rows() is 1 and the employee lands in row 1.
void frmChooseEmployee::AppendChosen(const QString &id, const QString &name, const QString &depart)
{
    const int row = CoolGrid1->Rows();
    CoolGrid1->SetRows(row + 1);
    CoolGrid1->SetTextMatrix(row, 2, id);
    CoolGrid1->SetTextMatrix(row, 3, name);
    CoolGrid1->SetTextMatrix(row, 4, depart);
}

// Makes CoolGrid1 follow the tick. Unticking also removes an employee who came in through a
// department, because the match is by id alone.
void frmChooseEmployee::CoolGrid_AfterEdit(int row)
{
    const QString id = CoolGrid0->TextMatrix(row, 2);
    if (id.isEmpty())
        return;
    const int chosen = ChosenRowOf(id);
    if (CoolGrid0->TextMatrix(row, 1) == QLatin1String("-1")) {
        if (!chosen)
            AppendChosen(id, CoolGrid0->TextMatrix(row, 3), CoolGrid0->TextMatrix(row, 4));
    } else if (chosen) {
        RemoveRow(CoolGrid1, chosen);
    }
}

void frmChooseEmployee::AddNodeForOneE(QTreeWidgetItem *node)
{
    const QString depart = DepartTreeBuilder::DepartOf(node);
    const SqlFilter limit = DepartCondition(QStringLiteral("E.vDepart"));
    // The department's placeholder stands before limit.sql in the text, so its value must come
    // before limit.params in the list.
    Recordset rs = ExecuteSql(QStringLiteral("select E.vEmp_id,E.vEmp_name,E.vDepart from Employee E,Depart D where D.vDepart=E.vDepart"
                                             " and D.vDepart=?")
                                  + limit.sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("E.vEmp_id")),
                              QVariantList{depart} + limit.params);
    // The exception also ends the walk of AddDirE, so no further department is read. Employees
    // appended so far stay chosen, and cmdAddDE_Click shows the error.
    if (!rs.IsOpen())
        throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("AddNodeForOneE"));
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString id = rs.Text(0).trimmed();
        if (!ChosenRowOf(id))
            AppendChosen(id, rs.Text(1).trimmed(), rs.Text(2).trimmed());
    }
}

void frmChooseEmployee::AddDirE(QTreeWidgetItem *node, int level, int lastLevel)
{
    DepartTreeBuilder::WalkLevel(node, level, lastLevel, [this](QTreeWidgetItem *n) { AddNodeForOneE(n); });
}

void frmChooseEmployee::cmdAddDE_Click()
{
    QTreeWidgetItem *node = DepartTreeBuilder::SelectedNode(TV);
    if (!node) {
        ErrorBox(Text(QStringLiteral("ErrTip1")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    try {
        // The selected department needs its own call because the walk starts at its first child. A
        // leaf has no child(0), hence the count test; the largest int as last level sets no
        // practical limit on the depth.
        AddNodeForOneE(node);
        if (node->childCount() > 0)
            AddDirE(node->child(0), 1, std::numeric_limits<int>::max());
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), cmdAddDE->text(), e);
    }
    FormatGrids();
}

void frmChooseEmployee::cmdDelete_Click()
{
    // After a removal r stays put, because the next row has moved up into it. With rows 2 and 3
    // ticked, removing row 2 brings the old row 3 to index 2, where it is tested next.
    for (int r = 1; r < CoolGrid1->Rows();) {
        if (CoolGrid1->TextMatrix(r, 1) == QLatin1String("-1"))
            RemoveRow(CoolGrid1, r);
        else
            ++r;
    }
}

// Replaces the rows of the caller's grid with the chosen employees. With another CallerName, or
// when the window or its grid is not found, nothing is written and the dialog still closes as
// accepted.
void frmChooseEmployee::cmdOK_Click()
{
    if (CallerName == QLatin1String("frmRegleaveInfo") || CallerName == QLatin1String("frmSignCardInfo")) {
        QWidget *caller = FindOpenWindow(CallerName);
        CoolGrid *target = caller ? caller->findChild<CoolGrid *>(QStringLiteral("CoolGrid")) : nullptr;
        auto *own = caller ? caller->findChild<QLineEdit *>(QStringLiteral("txtEmpId")) : nullptr;
        if (target) {
            target->SetRows(1);
            const QString ownId = own ? own->text().trimmed() : QString();
            for (int r = 1; r < CoolGrid1->Rows(); ++r) {
                const QString id = CoolGrid1->TextMatrix(r, 2);
                // The employee already entered in the caller's txtEmpId is left out, so that
                // person does not appear a second time in the grid.
                if (id.isEmpty() || id.trimmed() == ownId)
                    continue;
                // A row is added when only the header exists or the last row is in use. After
                // SetRows(1), last is 0, so the first employee gets row 1; then row 1 has an id
                // and the second gets row 2.
                const int last = target->Rows() - 1;
                if (last == 0 || !target->TextMatrix(last, 2).isEmpty())
                    target->SetRows(target->Rows() + 1);
                const int row = target->Rows() - 1;
                for (int c = 2; c <= 4; ++c)
                    target->SetTextMatrix(row, c, CoolGrid1->TextMatrix(r, c));
            }
        }
    }
    CallerName.clear();
    accept();
}

void frmChooseEmployee::cmdCancel_Click() { reject(); }
