/*
 * Lists the operation log for a range of days and lets ticked entries be deleted, printed or
 * exported. Find builds the query and keeps its text and values in m_sql and m_params, which
 * loading and printing then reuse. Until a first Find both are empty, and loading, deleting and
 * printing return without doing anything. A deletion goes to the database as one batch with a log
 * entry about itself, after which Find runs again to refresh the list.
 */
#include "maintenance/frmViewLog.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/Rights.h"
#include "reports/ACRptEngine.h"
#include "platform/Ui.h"
#include "shell/RecordListPrint.h"
#include "shell/WindowRegistry.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kViewLogFunction = 60;
// Grid columns: the fixed column, the tick, then the entry.
enum Column { Fixed, Tick, LogId, Text, Time, Count };

} // namespace

frmViewLog::frmViewLog(QWidget *parent) : ListWindow(QStringLiteral("frmViewLog"), kViewLogFunction, parent)
{
    ACRptEngine1 = new ACRptEngine(this);
    ACRptEngine1->setObjectName(QStringLiteral("ACRptEngine1"));
    SetCountAfterFirstScreen(true);
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), RightKind::Open, [this] { cmdFind_Click(); });
    AddCommand(QStringLiteral("cmdClear"), QStringLiteral("Dele"), RightKind::Delete, [this] { cmdClear_Click(); });
    AddCommand(QStringLiteral("cmdExport"), QStringLiteral("Export"), RightKind::Export, [this] { cmdExport_Click(); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { cmdPrint_Click(); });
    AddCommand(QStringLiteral("cmdSeleAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdDeleAll"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // The range starts out as the current month so far, from its first day to today.
    const QDate today = QDate::currentDate();
    dtpBegin = new QDateEdit(QDate(today.year(), today.month(), 1), Frame1);
    dtpBegin->setObjectName(QStringLiteral("dtpBegin"));
    dtpEnd = new QDateEdit(today, Frame1);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    auto *frameLayout = new QHBoxLayout(Frame1);
    frameLayout->addWidget(new QLabel(ListWindow::Text(QStringLiteral("BeginDate")), Frame1));
    frameLayout->addWidget(dtpBegin);
    frameLayout->addWidget(new QLabel(ListWindow::Text(QStringLiteral("EndDate")), Frame1));
    frameLayout->addWidget(dtpEnd);
    frameLayout->addStretch(1);
    for (QDateEdit *d : {dtpBegin, dtpEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    // Index 1 puts the date frame below the first item of the window's layout; the grid goes to
    // the end and takes the remaining height.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->insertWidget(1, Frame1);
        box->addWidget(Grid(), 1);
    }
    // While the ListWindow constructor runs, a virtual call would not reach this override, so the
    // grid is formatted here.
    FormatGrid();
    setWindowTitle(ListWindow::Text(QStringLiteral("Caption")));
}

// Count is the last enumerator and so gives the number of columns, five. The widths follow the
// order of the enum; a new column needs its place in both, and in the query.
void frmViewLog::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetCols(Count);
    grid->SetFormatString(ListWindow::Text(QStringLiteral("FormatString")));
    const int widths[Count] = {300, 500, 1500, 6000, 3000};
    for (int c = 0; c < Count; ++c)
        grid->SetColWidth(c, widths[c]);
    grid->SetColBoolean(Tick);
    // Ticks can be changed by the user; the log entries themselves stay read-only.
    grid->SetEditableCols({Tick});
}

// The same day in both fields is a valid range of one day; a reversed range is refused and the
// previous query stays in force.
void frmViewLog::cmdFind_Click()
{
    const QDate first = dtpBegin->date(), last = dtpEnd->date();
    if (first > last) {
        Ui::MsgBox(ListWindow::Text(QStringLiteral("ValidDateNeed")), PublicText(QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    // Both days whole: from the first day's midnight to the midnight after the last. A range
    // on the stored time itself, so the time index serves it on both engines.
    m_sql = QStringLiteral("select '',iLogId,LogText,") + Dialect::DateTimeText(QStringLiteral("dTime"))
            + QStringLiteral(" as dTime from Log where dTime>=? and dTime<? order by dTime desc,iLogId desc");
    // The values stand in the order of the query's marks. For 1 to 31 March they are 1 March 00:00
    // and 1 April 00:00; the second is excluded, so an entry of 31 March 23:59 is still found.
    m_params = {QDateTime(first, QTime(0, 0)), QDateTime(last.addDays(1), QTime(0, 0))};
    LoadData();
}

void frmViewLog::LoadData()
{
    if (m_sql.isEmpty())
        return;
    // The shared gListSql receives the text with its marks; the values go separately to
    // LoadDataWith.
    gListSql = m_sql;
    LoadDataWith(m_params);
}

void frmViewLog::cmdClear_Click()
{
    CoolGrid *grid = Grid();
    // Without a query, or with no rows beyond the fixed ones, there is nothing to tick.
    if (m_sql.isEmpty() || grid->Rows() <= grid->FixedRows())
        return;
    // Comes before the ticks are read, so that TickedRows and the ids taken from its rows refer to
    // the whole list.
    grid->FetchAll();
    const QVector<int> ticked = grid->TickedRows();
    if (ticked.isEmpty()) {
        Ui::MsgBox(ListWindow::Text(QStringLiteral("LogSeleFirst")), PublicText(QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    if (Ui::MsgBox(ListWindow::Text(QStringLiteral("DeleAsk")), PublicText(QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::YesNo, this) != Ui::Answer::Yes)
        return;
    // The deletion is one transaction, and leaves an entry of its own: the log is an audit trail.
    QList<SqlStatement> statements;
    // Entries are deleted by their id and not by their position, so rows added to the log since
    // the search do not matter.
    for (int row : ticked)
        statements.append({QStringLiteral("delete from Log where iLogId=?"), {grid->TextMatrix(row, LogId).toLongLong()}});
    // The number of entries fills the first mark; the two dates are then put in together by one
    // call.
    const QString entry = ListWindow::Text(QStringLiteral("LogDeleted"))
                              .arg(ticked.size())
                              .arg(dtpBegin->date().toString(QStringLiteral("yyyy-MM-dd")),
                                   dtpEnd->date().toString(QStringLiteral("yyyy-MM-dd")));
    // Being in the same batch, the entry and the deletions are stored together or not at all.
    statements.append(LogStatement(entry));
    // On failure the grid is not reloaded, so the ticks remain for another try.
    if (!ExecuteBatch(statements))
        return;
    ReopenConnection();
    // Searches again with the dates now in the fields; if the range includes today, the entry just
    // written appears in the list.
    cmdFind_Click();
}

void frmViewLog::cmdExport_Click() { RunExportWindow(this, QStringLiteral("frmViewLog")); }

void frmViewLog::cmdPrint_Click()
{
    // Only this window's own list is printed, never another window's query.
    if (m_sql.isEmpty())
        return;
    // Prints the range last searched, even if the date fields have been changed since.
    PrintRecordList(this, ACRptEngine1, QStringLiteral("SysLog"), m_sql, m_params);
}
