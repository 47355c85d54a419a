/*
 * Shows one month's meal totals on two tabs: by place in the inherited Grid() and by employee in
 * CoolGrid1. Query fixes the month and builds two statements with separate value lists, then
 * LoadData fills the employee grid and LoadData1 the place grid. The people filter narrows the
 * employee list alone, the reader ticks the place list alone. Print uses the stored statements and
 * month, so later changes to the controls do not affect it.
 */
#include "meals/frmMealTotal.h"

#include "core/Globals.h"
#include "core/Database.h"
#include "core/Rights.h"
#include "core/WorkstationClock.h"
#include "platform/NamedControl.h"
#include "platform/SplitPanel.h"
#include "shell/RecordListPrint.h"
#include "shell/CoolGrid.h"
#include "shell/WindowRegistry.h"
#include "shell/frmMessage.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Widths in twips of the place list (10 columns) and the employee list (12 columns), column 0 first.
const int kPlaceWidths[] = {300, 2500, 1500, 1000, 2000, 1500, 1500, 2000, 2000, 2000};
// Eleven selected fields plus the fixed column make 12 entries; the place list has nine plus one.
// Each count must match the number passed in FormatGrid.
const int kEmployeeWidths[] = {300, 1500, 1500, 2000, 1000, 1500, 1500, 1000, 1000, 1000, 1000, 2000};
enum Tab { PlacesTab = 0, EmployeesTab = 1 };

// The widths arrive as a bare pointer, so cols must not exceed the length of the array.
void FormatTotals(CoolGrid *grid, const QString &format, const int *widths, int cols)
{
    grid->SetCols(cols);
    grid->SetFormatString(format);
    grid->SetRowHeightMin(300);
    grid->SetEditableCols({});
    grid->SetColBoolean(1, false);
    for (int c = 0; c < cols; ++c)
        grid->SetColWidth(c, widths[c]);
}
} // namespace

frmMealTotal::frmMealTotal(QWidget *parent)
    : MealReportWindow(QStringLiteral("frmMealTotal"), 42, QStringLiteral("MealData"), QStringLiteral("Emplyee"),
                       RecordFilterPanel::Rows::PeopleOnly,
                       parent)
{
    Label2 = NamedControl<QLabel>("Label2", this);
    Label2->setText(Text(QStringLiteral("YM")));
    dtpYearMonth = NamedControl<QDateEdit>("dtpYearMonth", this);
    dtpYearMonth->setDisplayFormat(QStringLiteral("yyyy-MM"));
    dtpYearMonth->setCalendarPopup(true);
    dtpYearMonth->setDate(WorkstationToday());
    auto *month = new QVBoxLayout;
    month->addWidget(Label2);
    month->addWidget(dtpYearMonth);
    month->addStretch(1);
    // Index 0 puts the month box before Frame1, which the base constructor has already added to
    // the row.
    FilterRow()->insertLayout(0, month);

    tb = NamedControl<QTabWidget>("tb", this);
    CoolGrid1 = new CoolGrid(tb);
    CoolGrid1->setObjectName(QStringLiteral("CoolGrid1"));
    // The pages must be added in the order of the Tab enum, since Export, Print and
    // ReadersRequeried go by the index.
    tb->addTab(Grid(), Text(QStringLiteral("ByMealPlace")));
    tb->addTab(CoolGrid1, Text(QStringLiteral("ByEmployee")));
    SplitPanel1->setControl1(tb);
    FormatGrid();
    setWindowTitle(Text(QStringLiteral("Caption")));
}

void frmMealTotal::FormatGrid()
{
    FormatTotals(Grid(), Text(QStringLiteral("FormatString2")), kPlaceWidths, 10);
    FormatTotals(CoolGrid1, Text(QStringLiteral("FormatString1")), kEmployeeWidths, 12);
}

// The month has no leading zero: March 2024 gives "2024-3". The text is compared with YM for
// equality, so a padded month would be a different key.
QString frmMealTotal::MonthKey() const
{
    const QDate month = dtpYearMonth->date();
    return QStringLiteral("%1-%2").arg(month.year()).arg(month.month());
}

void frmMealTotal::Query()
{
    IsQueried = true;
    const QString month = MonthKey();
    m_month = month;
    QVariantList params{month};
    QString sql = QStringLiteral("select M.vEmp_id,E.vEmp_name,E.vDepart,M.YM,M.iMonthDay,M.Breakfast,M.Lunch,M.Supper,"
                                 "M.NightSnack,(M.Breakfast+M.Lunch+M.Supper+M.NightSnack) as TotalMealCount,M.TotalPrice"
                                 " from MealTotal M,Employee E where M.vEmp_id=E.vEmp_id and M.YM=?");
    sql += Frame1->PersonCondition(QStringLiteral("E.vEmp_id"), QStringLiteral("E.vDepart"), &params);
    // The inherited gListSql and m_params carry the employee list here, although the inherited
    // grid shows the places. Print relies on this pairing.
    gListSql = sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("E.vEmp_id"));
    m_params = params;

    // A place is listed while its reader is a canteen reader, and only at the operator's doors.
    m_placeParams.clear();
    // In standard SQL a null door name would make the whole joined text null; with coalesce,
    // reader 1 then appears as "(1)".
    PlaceSql = QStringLiteral("select (coalesce(D.vDoorName,'') || '(' || M.cReaderId || ')') as vDoorName,M.YM,M.iMonthDay,"
                              "M.Breakfast,M.Lunch,M.Supper,M.NightSnack,"
                              "(M.Breakfast+M.Lunch+M.Supper+M.NightSnack) as TotalMealCount,M.TotalPrice"
                              " from MealPlaceTotal M,MealReader MR,MJ_DoorInfo D,MJ_ReadInfo R where M.cMacId=R.cMacId");
    // The reader placeholders stand before the month in the text, so their values must go in
    // first. With one reader ticked the order is controller, reader, month, then the door values.
    PlaceSql += ReaderCondition(QStringLiteral("M.cMacId"), QStringLiteral("M.cReaderId"), &m_placeParams);
    PlaceSql += QStringLiteral(" and M.cReaderId=R.cReadId and R.cDoorId=D.cDoorId and MR.cMacId=M.cMacId"
                               " and MR.cReaderId=M.cReaderId and M.YM=?");
    m_placeParams << month;
    const SqlFilter doors = DoorCondition(QStringLiteral("D.cDoorId"));
    PlaceSql += doors.sql + QStringLiteral(" order by D.cDoorId,M.cReaderId");
    m_placeParams += doors.params;

    LoadData();
    LoadData1();
}

void frmMealTotal::LoadData()
{
    frmMessage::ShowWait(Text(QStringLiteral("Reading")));
    // The count is shown after a successful load and leaves out the heading rows: 21 rows with one
    // fixed row count as 20.
    if (LoadGrid(CoolGrid1, gListSql, m_params))
        ShowCount(CoolGrid1->Rows() - CoolGrid1->FixedRows());
    FormatGrid();
    frmMessage::CloseWait();
}

void frmMealTotal::LoadData1()
{
    frmMessage::ShowWait(Text(QStringLiteral("Reading")));
    LoadQuery(PlaceSql, m_placeParams);
    frmMessage::CloseWait();
}

// Brings the place list forward, as it is the one the reader ticks change.
void frmMealTotal::ReadersRequeried() { tb->setCurrentIndex(PlacesTab); }

void frmMealTotal::Export()
{
    // Each tab has its own export name, so the visible tab decides which list is exported.
    if (IsQueried)
        RunExportWindow(this, tb->currentIndex() == EmployeesTab ? QStringLiteral("frmMealTotalCoolGrid1")
                                                                 : QStringLiteral("frmMealTotalCoolGrid"));
}

void frmMealTotal::Print()
{
    if (!IsQueried)
        return;
    // Uses the month of the last query, not the date box, so the printed heading matches the rows.
    const QList<ReportVariable> month{{QStringLiteral("YM"), m_month}};
    if (tb->currentIndex() == EmployeesTab)
        PrintRecordList(this, ACRptEngine1, QStringLiteral("MealTotalByEmp"), gListSql, m_params, QString(), month);
    else
        PrintRecordList(this, ACRptEngine1, QStringLiteral("MealTotalByPlace"), PlaceSql, m_placeParams, QString(), month);
}
