/*
 * Lists the daily attendance rows of a date range and fits the grid and the print template to the
 * shift in use. ChooseLayout picks one of three layouts from the settings and the `shifts` table;
 * m_layout keeps the last choice and indexes the column text and the column counts. It has to be
 * set before FormatGrid or the query text uses it, which ApplyGridLayout and BuildQuery see to.
 * PrintTemplate chooses afresh instead of reading m_layout.
 */
#include "attendance/frmWorkReportInfo.h"

#include "core/Database.h"
#include "core/Rights.h"
#include "core/Settings.h"
#include "core/TextRules.h"
#include "core/WorkstationClock.h"
#include "shell/WindowRegistry.h"

#include <QDateEdit>
#include <QLabel>

namespace {
// The day row's columns of each layout, after employee, name, department and date.
const QString kLayoutColumns[] = {
    QStringLiteral("W.cRin1,W.cRout1,W.fLate,W.fLeave,W.fOverTime,W.fAbsent"),
    QStringLiteral("W.cRin1,W.cRout1,W.cRin2,W.cRout2,W.fLate,W.fLeave,W.fOverTime,W.fAbsent"),
    QStringLiteral("W.ShiftID,W.CardCi,W.cRin1,W.cRout1,W.cRin2,W.cRout2,W.cRin3,W.cRout3,W.cRin4,W.cRout4,W.fLate,W.fLeave,W.fOverTime,W.fAbsent"),
};
// The four fixed columns plus those of kLayoutColumns at the same index: 4+6, 4+8 and 4+14. A
// column added there has to be counted here too, or the leave columns start in the wrong place.
const int kLayoutDataColumns[] = {10, 12, 18};
} // namespace

frmWorkReportInfo::frmWorkReportInfo(QWidget *parent) : WorkReportWindow(QStringLiteral("frmWorkReportInfo"), 35, parent)
{
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), RightKind::Open, [this] { BuildQuery(); });
    AddCommand(QStringLiteral("cmdReport"), QStringLiteral("WorkData"), 0, [this] { OpenWorkData(); });
    AddCommand(QStringLiteral("cmdTO"), QStringLiteral("Export"), RightKind::Export,
               [this] { RunExportWindow(this, QStringLiteral("frmWorkReportInfo")); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { PrintShown(PrintTemplate()); });
    AddCommand(QStringLiteral("cmdRefar"), QStringLiteral("Refresh"), 0, [this] { ApplyGridLayout(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
    const QDate today = WorkstationToday();
    // Month to date: opened on 17 May, the range is 1 May to 17 May.
    txtBeginDate = new QDateEdit(QDate(today.year(), today.month(), 1), Frame1);
    txtBeginDate->setObjectName(QStringLiteral("txtBeginDate"));
    txtEndDate = new QDateEdit(today, Frame1);
    txtEndDate->setObjectName(QStringLiteral("txtEndDate"));
    for (QDateEdit *d : {txtBeginDate, txtEndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumWidth(d->sizeHint().width());
    }
    PlaceFrame({AddCaption(QStringLiteral("lblFrom"), QStringLiteral("From")), txtBeginDate,
                AddCaption(QStringLiteral("lblTo"), QStringLiteral("To")), txtEndDate});
    // Called here because a virtual call in a base constructor would not reach this class's
    // FormatGrid.
    ApplyGridLayout();
    setWindowTitle(Text(QStringLiteral("Caption")));
}

int frmWorkReportInfo::ChooseLayout(bool *hasShift) const
{
    if (hasShift)
        *hasShift = true;
    qint64 moreShift = 0;
    // Rotating shifts win before `shifts` is read, so an empty table does not clear hasShift in
    // that case.
    if (ReadWholeNumber(ReadSetting(QStringLiteral("MoreShift"), QStringLiteral("Display")), &moreShift) && moreShift == 1)
        return 3;
    Recordset rs = ExecuteSql(QStringLiteral("select CardType from shifts"));
    if (!rs.IsOpen() || rs.Eof()) {
        if (hasShift)
            *hasShift = false;
        return 1;
    }
    // CardType 2 is one pair of swipes; another value, such as 4 for two periods, gives layout 2.
    return rs.Text(0).trimmed() == QLatin1String("2") ? 1 : 2;
}

void frmWorkReportInfo::ApplyGridLayout()
{
    m_layout = ChooseLayout();
    FormatGrid();
}

QString frmWorkReportInfo::PrintTemplate() const
{
    bool hasShift = true;
    const int layout = ChooseLayout(&hasShift);
    if (layout == 3)
        return QStringLiteral("WorkReportDetail1");
    // Layout 1 alone cannot tell a missing shift from a two-swipe one, and the two print from
    // different templates.
    if (!hasShift)
        return QStringLiteral("WorkReportDetail2");
    return layout == 1 ? QStringLiteral("WorkReportDetail3") : QStringLiteral("WorkReportDetail4");
}

void frmWorkReportInfo::BuildQuery()
{
    IsQueried = true;
    Grid()->ClearRows();
    const int types = int(LeaveSlotNames().size());
    bool hasShift = true;
    m_layout = ChooseLayout(&hasShift);
    // Rotating shifts off and no fixed shift: nothing to show, and nothing left over to print.
    if (!hasShift) {
        ShowNothing();
        return;
    }
    // Values are bound by position: PersonCondition adds its own first, then come the two dates,
    // in the order their marks stand in the text.
    QVariantList params;
    QString where = QStringLiteral(" from WorkReportDay W,Employee E where W.vEmp_id=E.vEmp_id")
                    + MoreCondition({QStringLiteral("fLate"), QStringLiteral("fLeave"), QStringLiteral("fOverTime"), QStringLiteral("fAbsent")});
    where += PersonCondition(&params);
    where += QStringLiteral(" and W.dDate>=? and W.dDate<=? order by ") + Dialect::ByCharacters(QStringLiteral("W.vEmp_id"))
             + QStringLiteral(",W.dDate");
    params << txtBeginDate->date() << txtEndDate->date();
    const QString select = QStringLiteral("select W.vEmp_id,E.vEmp_name,E.vDepart,") + Dialect::DateText(QStringLiteral("W.dDate"))
                           + QStringLiteral(" as dDate,") + kLayoutColumns[m_layout - 1];
    // Both statements share one condition and one parameter list; they differ in the leave
    // columns, as many as there are names in the first and 19 in the second.
    Show(select + LeaveColumns(types) + where, select + LeaveColumns(19) + where, params);
}

void frmWorkReportInfo::FormatGrid()
{
    const QStringList names = LeaveSlotNames();
    const int n = int(names.size());
    const int data = kLayoutDataColumns[m_layout - 1];
    CoolGrid *grid = Grid();
    grid->SetCols(n + data + 1);
    grid->SetFormatString(Text(QStringLiteral("FormatString%1").arg(m_layout)) + LeaveHeader(names));
    grid->SetColBoolean(1, false);
    grid->SetRowHeightMin(300);
    grid->SetColWidth(0, 300);
    // Columns 3 and 4 are department and date in all three layouts, so they get the wider 1500.
    for (int c = 1; c <= data; ++c)
        grid->SetColWidth(c, c == 3 || c == 4 ? 1500 : 1000);
}
