/*
 * Shows the stored meetings and opens the windows that work on them: the editor, the live view and
 * the statistics. The current row supplies the meeting for these windows, while deleting goes by
 * the ticked rows. A new meeting starts from a free number and preset times; a change is filled
 * from the database by meeting number instead of from the grid. When the editor closes with GoOn
 * set, another new meeting follows, also after a change. The list is read again after each edit.
 */
#include "meeting/frmMeetingMain.h"

#include "core/WorkstationClock.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "meeting/MeetingText.h"
#include "meeting/frmMeetingAdd.h"
#include "meeting/frmMeetingReal.h"
#include "meeting/frmMeetingStatistics.h"
#include "platform/Ui.h"
#include "shell/TimeTextBox.h"
#include "shell/WindowRegistry.h"
#include "shell/frmMessage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
constexpr int kMeetingMainFunction = 38;
const QString kMeetingMainSection = QStringLiteral("frmMeetingMain");
// The empty first value feeds the tick column, which puts the number in grid column 2, the start
// in 4 and the place in 5, as the calls of CurrentMeeting expect. Numbers in the form
// yyyyMMdd_HHmmss sort as text in order of time.
const QString kListSql = QStringLiteral(
    "select '',MeetingNO,MeetingName,MeetingDateTime,MeetingAddress,MeetingContent,MeetingMemo from Meeting order by MeetingNO");
} // namespace

frmMeetingMain::frmMeetingMain(QWidget *parent) : BoundListWindow(kMeetingMainSection, kMeetingMainFunction, parent)
{
    AddCommand(QStringLiteral("cmdNew"), QStringLiteral("Add"), RightKind::Add, [this] { cmdNew_Click(); });
    AddCommand(QStringLiteral("cmdUpdate"), QStringLiteral("Update"), RightKind::Change, [this] { cmdUpdate_Click(); });
    AddCommand(QStringLiteral("cmdDelete"), QStringLiteral("Dele"), RightKind::Delete, [this] { cmdDelete_Click(); });
    AddCommand(QStringLiteral("cmdReal"), QStringLiteral("MeetingReal"), RightKind::Add, [this] { cmdReal_Click(); });
    AddCommand(QStringLiteral("cmdViewStatics"), QStringLiteral("StatisticReport"), 0, [this] { cmdViewStatics_Click(); });
    AddCommand(QStringLiteral("cmdExport"), QStringLiteral("Export"), RightKind::Export, [this] { cmdExport_Click(); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { cmdPrint_Click(); });
    AddCommand(QStringLiteral("cmdSeleAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdDeleAll"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
    setWindowTitle(Text(QStringLiteral("Caption")));
    FormatGrid();
    SetList(kListSql, {});
}

void frmMeetingMain::LoadData() { BoundListWindow::LoadData(); }

void frmMeetingMain::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetCols(8);
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    grid->SetRowHeightMin(300);
    grid->SetColBoolean(1, true);
    grid->SetEditableCols({1});
    const int widths[] = {0, 300, 2000, 2000, 2000, 3000, 3000, 3000};
    for (int c = 1; c < 8; ++c)
        grid->SetColWidth(c, widths[c]);
}

bool frmMeetingMain::Empty() const { return Grid()->Rows() <= Grid()->FixedRows(); }

// Gives an empty string when the list has no meetings. A current row up in the headings is raised
// to the first data row: with one fixed row, row 0 becomes row 1.
QString frmMeetingMain::CurrentMeeting(int col) const
{
    return Empty() ? QString() : Grid()->TextMatrix(qMax(Grid()->Row(), Grid()->FixedRows()), col).trimmed();
}

void frmMeetingMain::GridDoubleClicked(int) { RunCommand(QStringLiteral("cmdUpdate")); }

// Each round builds a fresh editor, so nothing typed for one meeting carries over to the next, and
// goes on as long as the editor was closed with GoOn set. The right to add is tested here in every
// round because cmdUpdate_Click calls this method directly: an operator who may change meetings
// but not add them is stopped at this point.
void frmMeetingMain::cmdNew_Click()
{
    for (bool next = true; next;) {
        if (!HasRight(gUserRights, kMeetingMainFunction, RightKind::Add)) {
            ShowNoRight(RightKind::Add, QString::number(kMeetingMainFunction));
            return;
        }
        frmMeetingAdd editor(this);
        // At 09:15:00 on 5 March 2024 this gives 20240305_091500, or 20240305_091501 if a stored
        // meeting already has that number.
        editor.txtMeetingNO->setText(FreeMeetingNumber(WorkstationNow()));
        editor.EditMode = QStringLiteral("new");
        editor.dtpSignTime->SetText(QStringLiteral("09:00:00"));
        editor.dtpBeginTime->SetText(QStringLiteral("08:00:00"));
        editor.dtpEndTime->SetText(QStringLiteral("17:30:00"));
        Ui::RunModal(&editor);
        next = editor.GoOn;
        LoadData();
    }
}

void frmMeetingMain::cmdUpdate_Click()
{
    if (Empty())
        return;
    // The inner block destroys the update editor and its recordset before the list is reloaded and
    // a further editor may open.
    bool next = false;
    {
        frmMeetingAdd editor(this);
        Recordset rs = ExecuteSql(QStringLiteral("select MeetingNO,MeetingName,MeetingAddress,MeetingDateTime,SignBeginTime,SignEndTime,"
                                                 "MeetingContent,MeetingMemo from Meeting where MeetingNO=?"),
                                  {CurrentMeeting()});
        // The meeting may have been deleted elsewhere since the list was read; then no editor is
        // shown.
        if (!rs.IsOpen() || rs.Eof())
            return;
        // The text is cut by position: "2024-03-05 09:00:00" gives the date from its first ten
        // characters and the time from its last eight. The sign-in times below are taken from the
        // end in the same way, so their date part is dropped.
        const QString when = ValueToText(rs.Value(3));
        editor.txtMeetingNO->setText(rs.Text(0).trimmed());
        editor.txtMeetingName->setText(rs.Text(1).trimmed());
        editor.cmdMeetingAddr->setEditText(rs.Text(2).trimmed());
        editor.dtpSignDate->setDate(TextToDate(when.left(10)));
        editor.dtpSignTime->SetText(when.right(8));
        editor.dtpBeginTime->SetText(ValueToText(rs.Value(4)).right(8));
        editor.dtpEndTime->SetText(ValueToText(rs.Value(5)).right(8));
        editor.txtMeetingContent->setPlainText(rs.Text(6).trimmed());
        editor.txtMeetingMemo->setPlainText(rs.Text(7).trimmed());
        editor.setWindowTitle(Text(QStringLiteral("UpdateMeetingInfo")));
        editor.EditMode = QStringLiteral("update");
        editor.LoadLV1();
        editor.LoadLV2();
        Ui::RunModal(&editor);
        next = editor.GoOn;
    }
    LoadData();
    if (next)
        cmdNew_Click();
}

void frmMeetingMain::cmdDelete_Click()
{
    if (Empty())
        return;
    if (!MeetingAsk(this, kMeetingMainSection, "DeleAsk")) {
        LoadData();
        return;
    }
    // The sign and analysis rows refer to the meeting by its number, so they go in the same batch;
    // left behind, they would belong to no meeting.
    QList<SqlStatement> batch;
    for (int row : Grid()->TickedRows()) {
        const QString no = Grid()->TextMatrix(row, 2).trimmed();
        batch.append({QStringLiteral("delete from Meeting where MeetingNO=?"), {no}});
        batch.append({QStringLiteral("delete from MeetingSign where vMeetingNO=?"), {no}});
        batch.append({QStringLiteral("delete from MeetingAnalysis where vMeetingNO=?"), {no}});
    }
    if (batch.isEmpty()) {
        MeetingWarn(this, kMeetingMainSection, "MeetingSele");
        return;
    }
    ExecuteBatch(batch);
    LoadData();
}

void frmMeetingMain::cmdReal_Click()
{
    if (Empty())
        return;
    // The window takes the meeting's number and place from columns 2 and 5. As a child of the list
    // it would live until the list itself is destroyed, hence the delete once it closes.
    auto *live = new frmMeetingReal(CurrentMeeting(2), CurrentMeeting(5), this);
    live->lblMeetingName->setText(CurrentMeeting(2));
    live->lblMeetingTime->setText(Text(QStringLiteral("MeetingTimeBegin")) + QLatin1Char(':') + CurrentMeeting(4));
    Ui::RunModal(live);
    delete live;
}

void frmMeetingMain::cmdViewStatics_Click()
{
    if (Empty())
        return;
    // The wait notice goes up before the statistics window is built and is taken down after that
    // window is gone. The test for an empty list has to come first, or its early return would
    // leave the notice standing.
    frmMessage::ShowWait(Text(QStringLiteral("Assay")));
    auto *statistics = new frmMeetingStatistics(CurrentMeeting(2), this);
    Ui::RunModal(statistics);
    delete statistics;
    frmMessage::CloseWait();
}

void frmMeetingMain::cmdExport_Click() { RunExportWindow(this, kMeetingMainSection); }

void frmMeetingMain::cmdPrint_Click()
{
    if (!Empty())
        PrintList(kMeetingMainSection);
}
