/*
 * Shows the stored month rows of one month and prepares the matching print. BuildQuery makes two
 * statements with the same conditions, order and parameters: the grid's has as many leave columns
 * as there are leave slot names, the print's has 19. FormatGrid lays out the grid for the same
 * sequence, fixed columns first and leave columns after them, so a change to the fixed columns
 * also concerns its header text, column counts and widths.
 */
#include "attendance/frmWorkReport.h"

#include "core/Database.h"
#include "core/Rights.h"
#include "core/WorkstationClock.h"
#include "shell/WindowRegistry.h"

#include <QDateEdit>
#include <QLabel>

namespace {
// Ten columns, selected ahead of the leave columns; FormatGrid counts on that number.
const QString kFixedColumns = QStringLiteral("W.vEmp_id,E.vEmp_name,E.vDepart,W.YM,W.iMonthDay,W.fRegType20,W.iLateCe,W.iLeaveCe,W.fAbsent,W.fOverTime");
}

frmWorkReport::frmWorkReport(QWidget *parent) : WorkReportWindow(QStringLiteral("frmWorkReport"), 36, parent)
{
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), RightKind::Open, [this] { BuildQuery(); });
    AddCommand(QStringLiteral("cmdReport"), QStringLiteral("WorkData"), 0, [this] { OpenWorkData(); });
    AddCommand(QStringLiteral("cmdTO"), QStringLiteral("Export"), RightKind::Export,
               [this] { RunExportWindow(this, QStringLiteral("frmWorkReport")); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { PrintShown(QStringLiteral("WorkReportTotal")); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
    dtpYearMonth = new QDateEdit(WorkstationToday(), Frame1);
    dtpYearMonth->setObjectName(QStringLiteral("dtpYearMonth"));
    // The box shows only year and month. The date behind it still has a day, at first today's,
    // which YearMonth ignores.
    dtpYearMonth->setDisplayFormat(QStringLiteral("yyyy-MM"));
    dtpYearMonth->setMinimumWidth(dtpYearMonth->sizeHint().width());
    PlaceFrame({AddCaption(QStringLiteral("Label2"), QStringLiteral("YM")), dtpYearMonth});
    FormatGrid();
    setWindowTitle(Text(QStringLiteral("Caption")));
}

QString frmWorkReport::YearMonth() const
{
    const QDate d = dtpYearMonth->date();
    // Put together from the numbers and not taken from the box's text, which shows 2024-03 where
    // the stored key is 2024-3.
    return QString::number(d.year()) + QLatin1Char('-') + QString::number(d.month());
}

void frmWorkReport::BuildQuery()
{
    IsQueried = true;
    // The old rows go first, so they do not stand under a newly chosen month.
    Grid()->ClearRows();
    const int types = int(LeaveSlotNames().size());
    // The month comes first because its question mark does: MoreCondition is given no parameter
    // list, and PersonCondition appends its values after the month.
    QVariantList params{YearMonth()};
    QString where = QStringLiteral(" from WorkReportMonth W,Employee E where W.vEmp_id=E.vEmp_id")
                    + MoreCondition({QStringLiteral("iLateCe"), QStringLiteral("iLeaveCe"), QStringLiteral("fOverTime"), QStringLiteral("fAbsent")})
                    + QStringLiteral(" and W.YM=?");
    where += PersonCondition(&params);
    // The grid and the print list the rows in one order, the same on both engines.
    where += QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("W.vEmp_id"));
    // The print has every leave slot: its template names the ones the types use.
    Show(QStringLiteral("select ") + kFixedColumns + LeaveColumns(types) + where,
         QStringLiteral("select ") + kFixedColumns + LeaveColumns(19) + where, params);
}

void frmWorkReport::FormatGrid()
{
    const QStringList names = LeaveSlotNames();
    const int n = int(names.size());
    CoolGrid *grid = Grid();
    // Column 0, the ten fixed columns and one per leave slot: with 5 slots that makes 16, numbered
    // 0 to 15, with the leave columns at 11 to 15.
    grid->SetCols(n + 11);
    // The leave names are appended to the fixed header text, in step with the leave columns that
    // follow the fixed ones in the query.
    grid->SetFormatString(Text(QStringLiteral("FormatString")) + LeaveHeader(names));
    grid->SetColBoolean(1, false);
    grid->SetRowHeightMin(300);
    // The last column is n + 10, 15 in the case of 5 slots.
    for (int c = 1; c <= n + 10; ++c)
        grid->SetColWidth(c, 1300);
    // Column 3 is the department, which gets more room; this has to come after the loop, which
    // would set it back to 1300.
    grid->SetColWidth(3, 2000);
    // Columns 1 to 4 are the employee number, name, department and month.
    for (int c = 1; c <= 4; ++c)
        grid->SetColAlignment(c, CoolGrid::RightCenter);
}
