/*
 * Lists meeting places by reader and opens the place editor on them. Loading builds the query with
 * the operator's door condition and keeps its text and parameters, so that printing uses the same
 * query as the list. A change works on the whole place the current row belongs to, whereas a
 * delete works on the ticked reader rows alone. The list is read again after the editor closes and
 * after a delete.
 */
#include "meeting/frmMeetingAddrAdd.h"

#include "core/Database.h"
#include "core/Rights.h"
#include "meeting/MeetingText.h"
#include "meeting/frmMeetingAddr.h"
#include "reports/ACRptEngine.h"
#include "platform/Ui.h"
#include "shell/RecordListPrint.h"
#include "shell/WindowRegistry.h"

#include <QLineEdit>

namespace {
constexpr int kMeetingAddrAddFunction = 37;
const QString kMeetingAddrAddSection = QStringLiteral("frmMeetingAddrAdd");
} // namespace

frmMeetingAddrAdd::frmMeetingAddrAdd(QWidget *parent) : ListWindow(kMeetingAddrAddSection, kMeetingAddrAddFunction, parent)
{
    ACRptEngine1 = new ACRptEngine(this);
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), RightKind::Open, [this] { LoadPlaceList(); });
    AddCommand(QStringLiteral("cmdNew"), QStringLiteral("Add"), RightKind::Add, [this] { cmdNew_Click(); });
    AddCommand(QStringLiteral("cmdUpdate"), QStringLiteral("Update"), RightKind::Change, [this] { cmdUpdate_Click(); });
    AddCommand(QStringLiteral("cmdDel"), QStringLiteral("Dele"), RightKind::Delete, [this] { cmdDel_Click(); });
    AddCommand(QStringLiteral("cmdExport"), QStringLiteral("Export"), RightKind::Export, [this] { cmdExport_Click(); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { cmdPrint_Click(); });
    AddCommand(QStringLiteral("cmdSeleAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdDeleAll"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
    setWindowTitle(Text(QStringLiteral("Caption")));
    FormatGrid();
    // Fills the list through the find command, which therefore has to be registered first; the
    // grid is formatted before the first rows arrive.
    RunCommand(QStringLiteral("cmdFind"));
    resize(900, 500);
}

void frmMeetingAddrAdd::LoadPlaceList()
{
    const SqlFilter doors = DoorCondition(QStringLiteral("D.cDoorId"));
    // The empty first value fills the tick column, so the six values land in grid columns 1 to 6:
    // name in 2, cMacId in 3, cReaderId in 4. OpenEditor and cmdDel_Click read those columns by
    // number, so a change of order here must be carried over to them.
    m_sql = QStringLiteral("select '',M.vMeetingAddrName,M.cMacId,M.cReaderId,R.vImpact,D.vDoorName "
                           "from MessageAddr M,MJ_DoorInfo D,MJ_ReadInfo R "
                           "where M.cReaderId=R.cReadId and R.cMacId=M.cMacId and D.cDoorId=R.cDoorId")
        + doors.sql + QStringLiteral(" order by M.vMeetingAddrName,M.cMacId,M.cReaderId");
    m_params = doors.params;
    LoadQuery(m_sql, m_params);
}

void frmMeetingAddrAdd::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetCols(7);
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    grid->SetRowHeightMin(300);
    grid->SetColBoolean(1, true);
    grid->SetEditableCols({1});
    // Indexed by grid column; the entry for column 0 is a placeholder the loop skips.
    const int widths[] = {0, 500, 1500, 2000, 2000, 2000, 3000};
    for (int c = 1; c < 7; ++c)
        grid->SetColWidth(c, widths[c]);
}

// The fixed heading rows count in Rows(), so a grid without data still has as many rows as
// FixedRows().
bool frmMeetingAddrAdd::Empty() const { return Grid()->Rows() <= Grid()->FixedRows(); }

void frmMeetingAddrAdd::GridDoubleClicked(int) { RunCommand(QStringLiteral("cmdUpdate")); }

// For a change, OldName has to be in place before frmMeetngLoadData2, which looks the readers up
// by it. Any row of a place will do, as the name alone picks it. The list is reloaded even when
// the editor was cancelled.
void frmMeetingAddrAdd::OpenEditor(bool change)
{
    auto *editor = new frmMeetingAddr(this);
    if (change) {
        editor->OldName = Grid()->TextMatrix(Grid()->Row(), 2).trimmed();
        editor->txtMeetingAddrName->setText(editor->OldName);
        editor->setWindowTitle(Text(QStringLiteral("UpdateMeetingAddr")));
        editor->EditMode = QStringLiteral("update");
        editor->frmMeetngLoadData1();
        editor->frmMeetngLoadData2();
    } else {
        editor->setWindowTitle(Text(QStringLiteral("MeetingAddrAdd")));
        editor->EditMode = QStringLiteral("new");
        editor->frmMeetngLoadData1();
    }
    Ui::RunModal(editor);
    delete editor;
    LoadPlaceList();
}

void frmMeetingAddrAdd::cmdNew_Click() { OpenEditor(false); }

void frmMeetingAddrAdd::cmdUpdate_Click()
{
    if (!Empty())
        OpenEditor(true);
}

void frmMeetingAddrAdd::cmdDel_Click()
{
    if (Empty())
        return;
    if (!MeetingAsk(this, kMeetingAddrAddSection, "DeleAsk"))
        return;
    CoolGrid *grid = Grid();
    QList<SqlStatement> batch;
    // Name, cMacId and cReaderId together pick out the row, so ticking two of a place's three
    // readers leaves the place with the third. A place has no row of its own here: it leaves the
    // list with its last reader. Meetings that name it are not touched.
    for (int row : grid->TickedRows())
        batch.append({QStringLiteral("delete from MessageAddr where vMeetingAddrName=? and cMacId=? and cReaderId=?"),
                      {grid->TextMatrix(row, 2).trimmed(), grid->TextMatrix(row, 3).trimmed(), grid->TextMatrix(row, 4).trimmed().toInt()}});
    if (batch.isEmpty()) {
        MeetingWarn(this, kMeetingAddrAddSection, "MeetingAddrSele");
        return;
    }
    ExecuteBatch(batch);
    LoadPlaceList();
}

void frmMeetingAddrAdd::cmdExport_Click()
{
    if (!Empty())
        RunExportWindow(this, kMeetingAddrAddSection);
}

void frmMeetingAddrAdd::cmdPrint_Click()
{
    if (!Empty())
        PrintRecordList(this, ACRptEngine1, kMeetingAddrAddSection, m_sql, m_params);
}
