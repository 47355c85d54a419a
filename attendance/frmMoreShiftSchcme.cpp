/*
 * Shows and edits the shift schedule of one month, with a grid row per employee and a column per
 * day. QuerySchedule reads the month and fills the grid; SetScheduleGrid runs before each fill and
 * loads the shift names that GetShiftName needs to turn ids into cell text. A changed day cell
 * goes through CoolGrid_AfterEdit straight to the database, so there is no save step.
 * DeleteMonthSchedules clears the months of the ticked rows and then runs the search again.
 */
#include "attendance/frmMoreShiftSchcme.h"

#include "attendance/ShiftCodes.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "shell/frmQFind.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/CoolGridLists.h"
#include "shell/VisibleLists.h"
#include "shell/WindowRegistry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kMoreShiftSchcmeFunction = 30;
const QString kMoreShiftSchcmeSection = QStringLiteral("frmMoreShiftSchcme");
// Columns: 1 tick, 2 employee number, 3 name, 4 month yyyy-MM, 5 to 35 days 1 to 31.
constexpr int kColEmp = 2, kMoreShiftSchcmeColName = 3, kColMonth = 4, kColDay1 = 5, kMoreShiftSchcmeCols = 36;
} // namespace

frmMoreShiftSchcme::frmMoreShiftSchcme(QWidget *parent) : ListWindow(kMoreShiftSchcmeSection, kMoreShiftSchcmeFunction, parent)
{
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), RightKind::Open, [this] { QuerySchedule(); });
    AddCommand(QStringLiteral("cmdMoreShiftEmp"), QStringLiteral("ShiftScheduleSeeting"), RightKind::Add, [this] {
        // The cast gives null when the created window is not a QDialog, and the button then does
        // nothing. Calling setParent without flags would turn the dialog into a plain child
        // widget, so its flags are passed along with Qt::Dialog.
        if (auto *window = qobject_cast<QDialog *>(CreateRegisteredWindow(QStringLiteral("frmMoreShiftEmp")))) {
            window->setParent(this, window->windowFlags() | Qt::Dialog);
            Ui::RunModal(window);
            delete window;
        }
    });
    AddCommand(QStringLiteral("cmdDelete"), QStringLiteral("Dele"), RightKind::Delete, [this] { DeleteMonthSchedules(); });
    AddCommand(QStringLiteral("cmdImport"), QStringLiteral("Import"), RightKind::Export, [this] {
        if (auto *window = qobject_cast<QDialog *>(CreateRegisteredWindow(QStringLiteral("frmEmployeeImport")))) {
            window->setParent(this, window->windowFlags() | Qt::Dialog);
            window->setProperty("ImportType", QStringLiteral("ShiftScheme"));
            // Closing this window while the import reads deletes the import window with it.
            const QPointer<QDialog> alive(window);
            Ui::RunModal(window);
            // The pointer turns null when the window has already been destroyed, and deleting null
            // does nothing, so it is freed once on either path.
            delete alive.data();
        }
    });
    AddCommand(QStringLiteral("cmdExport"), QStringLiteral("Export"), RightKind::Export,
               [this] { RunExportWindow(this, kMoreShiftSchcmeSection); });
    AddCommand(QStringLiteral("cmdSeleAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdDeleAll"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
    SetCountKey(QStringLiteral("Tip2"));

    Frame1 = NamedControl<QFrame>("Frame1", this);
    Label1 = NamedControl<QLabel>("Label1", Frame1);
    Label2 = NamedControl<QLabel>("Label2", Frame1);
    Label3 = NamedControl<QLabel>("Label3", Frame1);
    Label4 = NamedControl<QLabel>("Label4", Frame1);
    dtpYearMonth = NamedControl<QDateEdit>("dtpYearMonth", Frame1);
    dtpYearMonth->setDisplayFormat(QStringLiteral("yyyy-MM"));
    dtpYearMonth->setDate(QDate::currentDate());
    cmbDepart = NamedControl<QComboBox>("cmbDepart", Frame1);
    txtEmpId = NamedControl<QLineEdit>("txtEmpId", Frame1);
    CmdBrowse = NamedControl<QPushButton>("CmdBrowse", Frame1);
    CmdBrowse->setText(QStringLiteral("..."));
    auto *filters = new QGridLayout(Frame1);
    filters->addWidget(Label2, 0, 0);
    filters->addWidget(dtpYearMonth, 0, 1);
    filters->addWidget(Label3, 0, 2);
    filters->addWidget(cmbDepart, 0, 3);
    filters->addWidget(Label4, 0, 4);
    filters->addWidget(txtEmpId, 0, 5);
    filters->addWidget(CmdBrowse, 0, 6);
    filters->addWidget(Label1, 1, 0, 1, 7);
    filters->setColumnStretch(3, 1);
    filters->setColumnStretch(5, 1);
    Label1->setWordWrap(true);
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, Frame1);
    FillDepartBox(cmbDepart, Text(QStringLiteral("All")));
    Label1->setText(Text(QStringLiteral("Tip1")));
    Label2->setText(Text(QStringLiteral("YM")));
    Label3->setText(Text(QStringLiteral("Depart")));
    Label4->setText(Text(QStringLiteral("Employee")));
    connect(CmdBrowse, &QPushButton::clicked, this, &frmMoreShiftSchcme::CmdBrowse_Click);
    // cellChanged counts data rows from 0, while the grid's text calls have the header in row 0,
    // so signal row 0 becomes grid row 1.
    connect(Grid(), &CoolGrid::cellChanged, this, [this](int row, int col) { CoolGrid_AfterEdit(row + 1, col); });
    SetScheduleGrid();
}

QString frmMoreShiftSchcme::GetShiftName(int shiftId) const
{
    return ShiftCode(shiftId, m_shiftNames.value(shiftId), Text(QStringLiteral("Rest")));
}

void frmMoreShiftSchcme::SetScheduleGrid()
{
    m_shiftNames.clear();
    // The rest day is id 0 and heads the list; the loop skips id 0 so that it does not appear
    // twice. Each entry ends with a bar, the separator of the drop-down list.
    QString list = GetShiftName(0) + QLatin1Char('|');
    Recordset rs = ExecuteSql(QStringLiteral("select MoreShiftID,MoreShiftName from MoreShift order by MoreShiftID"), QVariantList(), true);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        const int id = rs.Value(0).toInt();
        m_shiftNames.insert(id, rs.Text(1));
        if (id != 0)
            list += GetShiftName(id) + QLatin1Char('|');
    }
    CoolGrid *grid = Grid();
    QString format = Text(QStringLiteral("FormatString"));
    // The captions 1 to 31 follow those in the translated text, which has to cover columns 0 to 4
    // for day 1 to land in column 5.
    for (int day = 1; day <= 31; ++day)
        format += QStringLiteral("|^") + QString::number(day);
    grid->SetCols(kMoreShiftSchcmeCols);
    grid->SetFormatString(format);
    grid->SetColBoolean(1, true);
    grid->SetColWidth(1, 500);
    // Ticks and days can be edited. Employee and month stay locked because the edit and delete
    // statements take their keys from those cells.
    QVector<int> editable{1};
    for (int c = kColEmp; c < kMoreShiftSchcmeCols; ++c)
        grid->SetColWidth(c, 1500);
    for (int c = kColDay1; c < kMoreShiftSchcmeCols; ++c) {
        SetColComboList(grid, c, list);
        editable << c;
    }
    grid->SetEditableCols(editable);
}

void frmMoreShiftSchcme::QuerySchedule()
{
    CoolGrid *grid = Grid();
    grid->ClearRows();
    SetScheduleGrid();
    const QDate picked = dtpYearMonth->date();
    // A pick of 2024-02-15 gives 2024-02-01 to 2024-02-29: one month on from the first, then one
    // day back, whatever the month's length.
    const QDate first(picked.year(), picked.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    // The whole month in one query, the month a range of dates.
    QString sql = QStringLiteral("select S.vEmp_ID,E.vEmp_name,S.EmpShiftDate,S.MoreShiftID from MoreShiftSchcme S "
                                 "join Employee E on S.vEmp_ID=E.vEmp_id where S.EmpShiftDate>=? and S.EmpShiftDate<=?");
    QVariantList params{first, last};
    // A typed employee number takes precedence, and the department box is then ignored. Index 0 of
    // that box stands for all departments and adds no condition.
    if (!txtEmpId->text().trimmed().isEmpty()) {
        sql += QStringLiteral(" and E.vEmp_id=?");
        params << txtEmpId->text();
    } else if (cmbDepart->currentIndex() > 0) {
        sql += QStringLiteral(" and E.vDepart=?");
        params << cmbDepart->currentText().trimmed();
    }
    // The user's own department limit is added on top of either choice. Its parameters are
    // appended here because the values must follow the order of the placeholders.
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and E.vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    // The loop below starts a row when the employee changes, so an employee's records must stand
    // together; without this order one person could get several rows.
    sql += QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("S.vEmp_ID")) + QStringLiteral(",S.EmpShiftDate");
    Recordset rs = ExecuteSql(sql, params, false);
    const QString month = first.toString(QStringLiteral("yyyy-MM"));
    QString current;
    // A separate flag is needed because an empty employee number would equal the initial value of
    // current and open no row.
    bool firstRow = true;
    int rows = 0;
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        const QString employee = rs.Text(0);
        if (firstRow || employee != current) {
            firstRow = false;
            current = employee;
            grid->SetRows(grid->Rows() + 1);
            const int row = grid->Rows() - 1;
            grid->SetTextMatrix(row, kColEmp, employee);
            grid->SetTextMatrix(row, kMoreShiftSchcmeColName, rs.Text(1));
            grid->SetTextMatrix(row, kColMonth, month);
            ++rows;
        }
        // Day 15 goes to column 5 + 15 - 1 = 19. Days without a record stay blank, and an
        // unreadable date is skipped.
        const QDate day = TextToDate(rs.Text(2));
        if (day.isValid())
            grid->SetTextMatrix(grid->Rows() - 1, kColDay1 + day.day() - 1, GetShiftName(rs.Value(3).toInt()));
    }
    ShowCount(rows);
}

void frmMoreShiftSchcme::CoolGrid_AfterEdit(int row, int col)
{
    CoolGrid *grid = Grid();
    if (col < kColDay1 || row < 1 || row >= grid->Rows())
        return;
    const QString text = grid->TextMatrix(row, col).trimmed();
    // Clearing a cell writes nothing to the database. This also ends the round that the clearing
    // below may start through cellChanged.
    if (text.isEmpty())
        return;
    // Column 35 in a row of 2024-02 means day 31, which makes an invalid date.
    const QDate month = TextToDate(grid->TextMatrix(row, kColMonth) + QStringLiteral("-01"));
    const QDate day = month.isValid() ? QDate(month.year(), month.month(), col - kColDay1 + 1) : QDate();
    // A day the month does not have holds nothing.
    if (!day.isValid()) {
        grid->SetTextMatrix(row, col, QString());
        return;
    }
    const QString employee = grid->TextMatrix(row, kColEmp);
    // Delete and insert go together so that the day ends with one record whether or not it had one
    // before. The cell holds a code, which is turned back into the shift id.
    ExecuteBatch(QList<SqlStatement>{
        {QStringLiteral("delete from MoreShiftSchcme where vEmp_ID=? and EmpShiftDate=?"), {employee, day}},
        {QStringLiteral("insert into MoreShiftSchcme(vEmp_ID,EmpShiftDate,MoreShiftID) values(?,?,?)"), {employee, day, ShiftIdFromCode(text)}}});
}

void frmMoreShiftSchcme::DeleteMonthSchedules()
{
    CoolGrid *grid = Grid();
    const QString error = LangText(QStringLiteral("Public"), QStringLiteral("Error"));
    if (Ui::MsgBox(Text(QStringLiteral("DeleAsk")), error, Ui::Icon::Exclamation, Ui::Buttons::YesNo, this) != Ui::Answer::Yes)
        return;
    const QVector<int> ticked = grid->TickedRows();
    if (ticked.isEmpty()) {
        Ui::MsgBox(Text(QStringLiteral("ShiftScheduleSele")), error, Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    // The month comes from the row, not from the date box, which may have been changed since the
    // search.
    for (int row : ticked) {
        const QDate first = TextToDate(grid->TextMatrix(row, kColMonth) + QStringLiteral("-01"));
        if (!first.isValid())
            continue;
        ExecuteSql(QStringLiteral("delete from MoreShiftSchcme where vEmp_ID=? and EmpShiftDate>=? and EmpShiftDate<=?"),
                   {grid->TextMatrix(row, kColEmp), first, first.addMonths(1).addDays(-1)});
    }
    RunCommand(QStringLiteral("cmdFind"));
}

void frmMoreShiftSchcme::CmdBrowse_Click()
{
    // An empty result leaves the number already in the box.
    const QString chosen = QuickFind(QStringLiteral("frmRegleaveInfo"), this);
    if (!chosen.isEmpty())
        txtEmpId->setText(chosen);
}
