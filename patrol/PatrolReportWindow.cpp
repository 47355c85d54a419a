/*
 * Builds one window in two shapes, picked by m_monthly: rows of a date range, or one month's
 * counts. The constructor registers the commands, then builds the filter controls and formats the
 * grid. A search runs Query(), which lets DetailQuery or MonthQuery write the SQL and hands the
 * text and its values to the base list. Text and values grow side by side, so a condition and its
 * value must be added at the same point. The result boxes start the same search as the Find
 * button.
 */
#include "patrol/PatrolReportWindow.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "core/WorkstationClock.h"
#include "patrol/PatrolCalculation.h"
#include "patrol/frmPatrolData.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "records/ReportControls.h"
#include "shell/ColumnLimit.h"
#include "shell/VisibleLists.h"
#include "shell/WindowRegistry.h"
#include "shell/frmMessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The analysis run has its own function number, separate from the 49 and 50 of the two reports, so
// its right is tested on its own.
constexpr int kRunFunction = 48;
// The result-type boxes in order: caption key and the result type (detail) or count column.
struct TypeBox {
    // Also serves as the language key of the box's caption, looked up in the window's section.
    const char *key;
    int type;
    const char *countColumn;
};
// The position in this table is the index into chkMoreCon, and the loops below run to 4, so a new
// entry needs the array and those loops widened too. The pairings are not obvious from the names:
// "Leave" goes with Early, and "MissInspect" with Missed and iAbsentTotal.
const TypeBox kBoxes[4] = {{"Late", PatrolResult::Late, "iLateTotal"},
                           {"Leave", PatrolResult::Early, "iLeaveTotal"},
                           {"MissInspect", PatrolResult::Missed, "iAbsentTotal"},
                           {"Normal", PatrolResult::Normal, "iNormalTotal"}};
} // namespace

// Query() reads the filter controls, so BuildFilters() has to run before any search can start.
PatrolReportWindow::PatrolReportWindow(const QString &section, int functionId, bool monthly, QWidget *parent)
    : BoundListWindow(section, functionId, parent), m_monthly(monthly)
{
    // The check boxes start this command by its name, so a rename here must be repeated in
    // BuildFilters().
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), RightKind::Open, [this] { Query(); });
    // No right kind is given here, because the right belongs to another function number;
    // cmdWork_Click tests it.
    AddCommand(QStringLiteral("cmdWork"), QStringLiteral("PatrolData"), 0, [this] { cmdWork_Click(); });
    AddCommand(QStringLiteral("cmdExport"), QStringLiteral("Export"), RightKind::Export, [this] { RunExportWindow(this, Section()); });
    // Printing does nothing while m_sql is empty. Each mode has its own print layout name.
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] {
        if (!m_sql.isEmpty())
            PrintList(m_monthly ? QStringLiteral("PatrolTotal") : QStringLiteral("PatrolDetail"));
    });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
    SetCountKey(QStringLiteral("Tip2"));
    // A year of detail rows is counted after its first screen is shown.
    SetCountAfterFirstScreen(!monthly);
    setWindowTitle(Text(QStringLiteral("Caption")));
    BuildFilters();
    // A virtual call inside a constructor reaches this class's FormatGrid(), not an override in a
    // derived class.
    FormatGrid();
}

// Creates the date controls of one mode only: the monthly window leaves txtBeginDate and
// txtEndDate null, the detail window leaves dtpYearMonth null. Code that reads a date must
// therefore follow m_monthly.
void PatrolReportWindow::BuildFilters()
{
    auto *Frame1 = NamedControl<QFrame>("Frame1", this);
    auto *Label3 = NamedControl<QLabel>("Label3", Frame1);
    auto *Label4 = NamedControl<QLabel>("Label4", Frame1);
    Label3->setText(Text(QStringLiteral("Depart")));
    Label4->setText(Text(QStringLiteral("Employee")));
    cmbDepart = NamedControl<QComboBox>("cmbDepart", Frame1);
    // ChoiceCondition treats index 0 as "no department", so the entry for all departments has to
    // stay first.
    FillDepartBox(cmbDepart, Text(QStringLiteral("All")));
    txtEmpId = NamedControl<QLineEdit>("txtEmpId", Frame1);
    LimitToColumn(txtEmpId, QStringLiteral("Employee"), QStringLiteral("vEmp_id"));
    cmdBrowse = NamedControl<QPushButton>("cmdBrowse", Frame1);
    cmdBrowse->setText(QStringLiteral("..."));
    auto *grid = new QGridLayout(Frame1);
    // Both modes start on the workstation's current date, so an unchanged detail search covers
    // just today.
    const QDate today = WorkstationToday();
    if (m_monthly) {
        auto *Label2 = NamedControl<QLabel>("Label2", Frame1);
        Label2->setText(Text(QStringLiteral("YM")));
        dtpYearMonth = NamedControl<QDateEdit>("dtpYearMonth", Frame1);
        dtpYearMonth->setDisplayFormat(QStringLiteral("yyyy-MM"));
        // The day stays in the control unseen; MonthQuery uses only the year and the month.
        dtpYearMonth->setDate(today);
        grid->addWidget(Label2, 0, 0);
        grid->addWidget(dtpYearMonth, 0, 1);
    } else {
        auto *Label1 = NamedControl<QLabel>("Label1", Frame1);
        auto *Label2 = NamedControl<QLabel>("Label2", Frame1);
        Label1->setText(Text(QStringLiteral("DateBegin")));
        Label2->setText(Text(QStringLiteral("DateEnd")));
        txtBeginDate = NamedControl<QDateEdit>("txtBeginDate", Frame1);
        txtEndDate = NamedControl<QDateEdit>("txtEndDate", Frame1);
        for (QDateEdit *d : {txtBeginDate, txtEndDate}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            d->setDate(today);
        }
        auto *dates = new QHBoxLayout;
        dates->addWidget(txtBeginDate);
        dates->addWidget(Label2);
        dates->addWidget(txtEndDate);
        grid->addWidget(Label1, 0, 0);
        grid->addLayout(dates, 0, 1);
    }
    grid->addWidget(Label3, 0, 2);
    grid->addWidget(cmbDepart, 0, 3);
    grid->addWidget(Label4, 0, 4);
    auto *employee = new QHBoxLayout;
    employee->addWidget(txtEmpId);
    employee->addWidget(cmdBrowse);
    grid->addLayout(employee, 0, 5);
    chkWork = NamedControl<QCheckBox>("chkWork", Frame1);
    chkWork->setText(Text(QStringLiteral("Work")));
    frameMoreCon = NamedControl<QGroupBox>("frameMoreCon", Frame1);
    frameMoreCon->setTitle(Text(QStringLiteral("Tip1")));
    // Starts disabled to match the unticked chkWork. Boxes keep their ticks while disabled, which
    // is why both queries test chkWork before they look at them.
    frameMoreCon->setEnabled(false);
    auto *boxes = new QHBoxLayout(frameMoreCon);
    for (int i = 0; i < 4; ++i) {
        // Names run from chkMoreCon_0 to chkMoreCon_3. The temporary byte array behind constData()
        // lives until the end of this statement, long enough for the call.
        chkMoreCon[i] = NamedControl<QCheckBox>(QStringLiteral("chkMoreCon_%1").arg(i).toLatin1().constData(), frameMoreCon);
        chkMoreCon[i]->setText(Text(QLatin1String(kBoxes[i].key)));
        boxes->addWidget(chkMoreCon[i]);
        // clicked comes from the user's action and not from setChecked(), so code can set a box
        // without starting a search.
        connect(chkMoreCon[i], &QCheckBox::clicked, this, [this] { RunCommand(QStringLiteral("cmdFind")); });
    }
    boxes->addStretch();
    grid->addWidget(chkWork, 1, 0);
    grid->addWidget(frameMoreCon, 1, 1, 1, 5);
    grid->setColumnStretch(5, 1);
    // Switching the extra conditions on or off changes the result even when no type is touched, so
    // the search runs again at once.
    connect(chkWork, &QCheckBox::clicked, this, [this] {
        frameMoreCon->setEnabled(chkWork->isChecked());
        RunCommand(QStringLiteral("cmdFind"));
    });
    connect(cmdBrowse, &QPushButton::clicked, this, &PatrolReportWindow::cmdBrowse_Click);
    // Position 1 puts the filters directly after the first item of the layout the base class made.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertWidget(1, Frame1);
}

// Both queries select nine columns; the grid has ten because column 0 is the narrow one in front
// of them. A column added to a query needs the count, the widths and the format text changed
// together.
void PatrolReportWindow::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetCols(10);
    grid->SetColBoolean(1, false);
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    grid->SetRowHeightMin(300);
    grid->SetEditableCols({});
    const int detail[] = {300, 1500, 2000, 1000, 2000, 2000, 2000, 2000, 1500, 1500};
    // In the monthly window column 3 is the department and gets 3000, column 0 gets 300 and the
    // others 1400. The detail window takes its widths from the table, so its column 3, the date,
    // gets 1000.
    for (int c = 0; c < 10; ++c)
        grid->SetColWidth(c, m_monthly ? (c == 0 ? 300 : c == 3 ? 3000 : 1400) : detail[c]);
    // Name, department and date repeat from row to row in the detail list, so they may merge; its
    // sort order brings equal values together. The monthly list merges none of them.
    for (int c = 1; c <= 3; ++c)
        grid->SetMergeCells(c, !m_monthly);
}

// Appends at most one value to params, matching the one placeholder in the returned text, so the
// caller must add that text before it appends further values.
QString PatrolReportWindow::ChoiceCondition(QVariantList *params) const
{
    // A typed number wins over a chosen department, and a number of blanks only counts as not
    // typed.
    const QString employee = txtEmpId->text().trimmed();
    if (!employee.isEmpty()) {
        *params << employee;
        return QStringLiteral(" and E.vEmp_id=?");
    }
    if (cmbDepart->currentIndex() > 0) {
        *params << cmbDepart->currentText().trimmed();
        return QStringLiteral(" and E.vDepart=?");
    }
    return {};
}

// The values go in as department filter, begin date, end date, then the operator's choice, in the
// order their placeholders stand in the text.
QString PatrolReportWindow::DetailQuery(QVariantList *params) const
{
    // The joins drop a result whose route, reader or door is gone, or whose employee is no longer
    // in PatrolMan. coalesce keeps the place readable without a door name: reader 3 then shows as
    // "(3)", where a null would blank the whole text.
    QString sql = QStringLiteral("select E.vEmp_name,E.vDepart,PRD.YMD,PRD.dPatrolTime,PRD.dPatrolSignTime,PR.RouteName,"
                                 "(coalesce(D.vDoorName,'') || '(' || PRD.cReaderId || ')') as vDoorName,PR.RouteDescription,"
                                 "PRD.vMemo from PatrolReportDetail as PRD,PatrolRoute as PR,Employee as E,PatrolMan as PM,"
                                 "MJ_DoorInfo as D,MJ_ReadInfo as R where PRD.cMacId=R.cMacId and PRD.cReaderId=R.cReadId and "
                                 "R.cDoorId=D.cDoorId and PR.cRouteId=PRD.cPatrolId and E.vEmp_id=PM.vEmp_Id and "
                                 "PM.vEmp_Id=PRD.vEmp_Id");
    // An empty gUserDeparts means no limit by department. The filter text follows the column name
    // directly, so it has to begin with its own operator.
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and E.vDepart") + gDepartFilter.sql;
        *params += gDepartFilter.params;
    }
    if (chkWork->isChecked()) {
        QStringList types;
        // Ticked types are alternatives here: Late and Normal together list rows of either type.
        // With no box ticked no condition is added, since an empty "in ()" would not be a useful
        // filter.
        for (int i = 0; i < 4; ++i)
            if (chkMoreCon[i]->isChecked())
                types << QString::number(kBoxes[i].type);
        if (!types.isEmpty())
            sql += QStringLiteral(" and PRD.iResultType in (") + types.join(QLatin1Char(',')) + QStringLiteral(")");
    }
    // Both ends are included, so equal dates give that one day.
    sql += QStringLiteral(" and PRD.YMD>=? and PRD.YMD<=?");
    *params << DateToText(txtBeginDate->date()) << DateToText(txtEndDate->date());
    sql += ChoiceCondition(params);
    return sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("PRD.vEmp_Id")) + QStringLiteral(",PRD.YMD,PRD.dPatrolTime");
}

QString PatrolReportWindow::MonthQuery(QVariantList *params) const
{
    // The month is written without a leading zero: March 2024 becomes "2024-3", and only rows
    // whose YM has that form are found.
    const QDate month = dtpYearMonth->date();
    QString sql = QStringLiteral("select PRM.vEmp_Id,E.vEmp_name,E.vDepart,PRM.YM,PRM.iMonthDay,PRM.iNormalTotal,PRM.iLeaveTotal,"
                                 "PRM.iLateTotal,PRM.iAbsentTotal from PatrolReportMonth as PRM,Employee as E where "
                                 "PRM.vEmp_Id=E.vEmp_id and PRM.YM=?");
    *params << QStringLiteral("%1-%2").arg(month.year()).arg(month.month());
    // The choice comes before the department filter here, the reverse of DetailQuery. Either order
    // works because each text is added together with its value.
    sql += ChoiceCondition(params);
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and E.vDepart") + gDepartFilter.sql;
        *params += gDepartFilter.params;
    }
    // Unlike in the detail query, each ticked box narrows further: Late and MissInspect together
    // list only employees with both iLateTotal and iAbsentTotal above zero.
    if (chkWork->isChecked())
        for (int i = 0; i < 4; ++i)
            if (chkMoreCon[i]->isChecked())
                sql += QStringLiteral(" and PRM.") + QLatin1String(kBoxes[i].countColumn) + QStringLiteral(">0");
    return sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("PRM.vEmp_Id"));
}

// The mode decides which query is built, and with it which date controls are read. The wait
// message stays up until SetList returns.
void PatrolReportWindow::Query()
{
    frmMessage::ShowWait(Text(QStringLiteral("Reading")));
    QVariantList params;
    const QString sql = m_monthly ? MonthQuery(&params) : DetailQuery(&params);
    SetList(sql, params);
    frmMessage::CloseWait();
}

void PatrolReportWindow::cmdBrowse_Click() { BrowseInto(txtEmpId, QStringLiteral("frmRegleaveInfo"), this); }

// Without the Open right of function 48 the operator gets a message and no run window. The list is
// not queried again here, so new results show at the next search.
void PatrolReportWindow::cmdWork_Click()
{
    if (!HasRight(gUserRights, kRunFunction, RightKind::Open)) {
        ShowNoRight(RightKind::Open, QString::number(kRunFunction));
        return;
    }
    // The run window lives on the stack, so it is destroyed on return, before its parent.
    frmPatrolData run(this);
    Ui::RunModal(&run);
}

// The section name selects the window's texts and is also what the export uses; false selects the
// date range mode.
frmPatrolReport::frmPatrolReport(QWidget *parent) : PatrolReportWindow(QStringLiteral("frmPatrolReport"), 49, false, parent) {}

frmPatrolStatistics::frmPatrolStatistics(QWidget *parent)
    : PatrolReportWindow(QStringLiteral("frmPatrolStatistics"), 50, true, parent)
{
}
