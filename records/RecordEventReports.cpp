/*
 * Lists, prints and exports the records of one event table; the table and its settings come from a
 * Kind that each of the two window classes hands to the shared base. A Find turns the date boxes,
 * the ticked doors and the operator's door limit into one SQL text with its values, keeps both in
 * m_sql and m_params, and loads the grid from them. Reloading and printing reuse that stored pair,
 * so they follow the last Find and not what the boxes show now.
 */
#include "records/RecordEventReports.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/RuntimeError.h"
#include "reports/ACRptEngine.h"
#include "platform/SplitPanel.h"
#include "shell/RecordListPrint.h"
#include "records/ReportControls.h"
#include "records/TickList.h"
#include "shell/OpeningSize.h"
#include "shell/StatusPanels.h"
#include "shell/VisibleLists.h"
#include "shell/WindowRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <climits>

namespace {
const RecordEventReport::Kind kButtonEvents{"frmViewANReport", 24, "MJ_MacANRecord", "MJANReport", 0, true};
// The alarm export needs the print flag as well as the export flag every other export needs.
const RecordEventReport::Kind kAlarms{"frmViewJBReport", 25, "MJ_MacJBRecord", "MJBJReport", RightKind::Print, false};
} // namespace

RecordEventReport::RecordEventReport(const Kind &kind, QWidget *parent)
    : ListWindow(QString::fromLatin1(kind.section), kind.functionId, parent), m_kind(kind)
{
    ACRptEngine1 = new ACRptEngine(this);
    ACRptEngine1->setObjectName(QStringLiteral("ACRptEngine1"));
    // Record tables reach millions of rows: the first screen does not wait for their count.
    SetCountAfterFirstScreen(true);
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), RightKind::Open, [this] { cmdFind_Click(); });
    AddCommand(QStringLiteral("cmdTO"), QStringLiteral("Export"), RightKind::Export, [this] { cmdTO_Click(); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { cmdPrint_Click(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    txtBeginDate = new QDateEdit(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1), Frame1);
    txtBeginDate->setObjectName(QStringLiteral("txtBeginDate"));
    txtEndDate = new QDateEdit(QDate::currentDate(), Frame1);
    txtEndDate->setObjectName(QStringLiteral("txtEndDate"));
    for (QDateEdit *d : {txtBeginDate, txtEndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    auto *frameLayout = new QHBoxLayout(Frame1);
    frameLayout->addWidget(new QLabel(Text(QStringLiteral("Begin")), Frame1));
    frameLayout->addWidget(txtBeginDate);
    frameLayout->addWidget(new QLabel(Text(QStringLiteral("End")), Frame1));
    frameLayout->addWidget(txtEndDate);
    frameLayout->addStretch(1);

    const ReportPanes panes = PlaceReportPanes(this, Frame1, 80);
    listAllReader = panes.listAllReader;
    SplitPanel1 = panes.SplitPanel1;
    // Called from a constructor, so this class's own FormatGrid runs even if a derived class
    // overrides it.
    FormatGrid();
    AddTickItem(listAllReader, QLatin1Char('<') + Text(QStringLiteral("All")) + QLatin1Char('>'));
    for (Recordset rs = VisibleDoors(QStringLiteral("cDoorId,vDoorName")); rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        AddDoorTickItem(listAllReader, rs.Text(0), rs.Text(1));
    FitListsToEntries({listAllReader});
    // Connected only once the list is filled, so that adding the door entries starts no query.
    connect(listAllReader, &QListWidget::itemChanged, this, &RecordEventReport::ItemChanged);
    setWindowTitle(Text(QStringLiteral("Caption")));
}

void RecordEventReport::FormatGrid()
{
    CoolGrid *grid = Grid();
    // One leading column plus the five fields selected in cmdFind_Click; a field added there needs
    // a column and a width here.
    grid->SetCols(6);
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    const int widths[] = {300, 1500, 1500, 2000, 2000, 4000};
    for (int c = 0; c < 6; ++c)
        grid->SetColWidth(c, widths[c]);
    grid->SetEditableCols({});
    grid->SetColBoolean(1, false);  // the first data column is text, not a tick
}

void RecordEventReport::ItemChanged(QListWidgetItem *item)
{
    KeepAllApart(listAllReader, item);
    // The name must match the one given to AddCommand in the constructor. A changed tick thus
    // queries at once, while a changed date waits for the next Find or tick.
    RunCommand(QStringLiteral("cmdFind"));
}

QString RecordEventReport::GetReaderFilter(QVariantList *params) const
{
    // The alias R is the record table's in the query of cmdFind_Click; the doors' values are
    // appended to params.
    return TickedCondition(listAllReader, QStringLiteral("R.cDoorId"), params);
}

void RecordEventReport::cmdFind_Click()
{
    IsQueried = true;
    // Both bounds inclusive: the end is the next day's midnight.
    const QDateTime begin(txtBeginDate->date(), QTime(0, 0));
    const QDateTime end(txtEndDate->date().addDays(1), QTime(0, 0));
    // The marks are positional, so values are appended in the order their conditions join the
    // text: with doors 3 and 5 ticked, begin, end, 3, 5, then those of gDoorFilter.
    QVariantList params{begin, end};
    // The inner join drops records whose door has no row in MJ_DoorInfo.
    QString sql = QStringLiteral("select D.cMacId,D.vDoorName,") + Dialect::DateTimeText(QStringLiteral("R.dTime"))
                  + QStringLiteral(" as dTime,R.iStatus,R.vMemo from MJ_DoorInfo D inner join ") + QLatin1String(m_kind.table)
                  + QStringLiteral(" R on D.cDoorId=R.cDoorId where D.cDoorId<>'' and R.dTime>=? and R.dTime<=?");
    sql += GetReaderFilter(&params);
    // Joined by "and" to the ticks, so ticking a door outside the operator's own cannot widen the
    // list; an empty gUserDoors adds no limit.
    if (!gUserDoors.isEmpty()) {
        sql += QStringLiteral(" and D.cDoorId") + gDoorFilter.sql;
        params += gDoorFilter.params;
    }
    m_sql = sql;
    m_params = params;
    LoadData();
}

void RecordEventReport::LoadData()
{
    // No Find has run yet, so there is nothing to reload.
    if (m_sql.isEmpty())
        return;
    gListSql = m_sql;
    LoadDataWith(m_params);
    // Row 0 is not a record: with three records Rows() is 4, and the current row becomes 3 for
    // button events and 1 for alarms. An empty result leaves the current row alone.
    if (Grid()->Rows() > 1)
        Grid()->SetRow(m_kind.lastRowCurrent ? Grid()->Rows() - 1 : 1);
}

void RecordEventReport::cmdTO_Click()
{
    const int also = m_kind.exportAlsoNeeds;
    if (also != 0 && !HasRight(gUserRights, m_kind.functionId, also)) {
        ShowNoRight(also, QString::number(m_kind.functionId));
        return;
    }
    RunExportWindow(this, QString::fromLatin1(m_kind.section));
}

void RecordEventReport::cmdPrint_Click()
{
    // Does nothing before the first Find, as m_sql is still empty then.
    if (IsQueried)
        PrintRecordList(this, ACRptEngine1, QString::fromLatin1(m_kind.dataSet), m_sql, m_params);
}

frmViewANReport::frmViewANReport(QWidget *parent) : RecordEventReport(kButtonEvents, parent) {}
frmViewJBReport::frmViewJBReport(QWidget *parent) : RecordEventReport(kAlarms, parent) {}
