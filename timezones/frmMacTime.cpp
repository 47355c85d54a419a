/*
 * Shows the time groups and time zones in three grids and opens the editors, deletion, export and
 * upload for them. The model setting, read once in the constructor, decides which of two tab
 * widgets is shown; from then on AdvancedLayout reads the choice back from the widgets, and
 * VisibleGrid turns it into the grid a command works on. All three grids are loaded whichever is
 * shown, and again after every edit. An editor can ask for another one to follow through
 * m_goOnRequested, which is read and cleared here once it has closed.
 */
#include "timezones/frmMacTime.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Recordset.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "platform/Ui.h"
#include "shell/StatusPanels.h"
#include "shell/WindowRegistry.h"
#include "timezones/TimeRules.h"
#include "timezones/frmMacTimeGroup.h"
#include "timezones/frmMacTimeInfo.h"
#include "timezones/frmMacUpTime.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
constexpr int kMacTimeFunction = 5;
// The empty first field lands in grid column 1, the tick column, and puts the number in column 2,
// where update and delete look for it.
const QString kGroupSql = QStringLiteral(
    "select '',cTimeId,vTimeName,iSunday,iMonday,iTuesday,iWednesday,iThursday,iFriday,iSaturday,vTimeMemo "
    "from MJ_MacTimeHeader order by cTimeId");
// FillZoneGrid reads by position, field c - 1 into column c. The pass types are fields 8 and 15
// and so reach columns 9 and 16; moving a field here means changing the column numbers there.
const QString kSimpleSql = QStringLiteral(
    "select '',cid,cBeginTime1,cEndTime1,cBeginTime2,cEndTime2,cBeginTime3,cEndTime3,iWeekInType,cBeginTime4,"
    "cEndTime4,cBeginTime5,cEndTime5,cBeginTime6,cEndTime6,iHolidayInType from MJ_Mactime order by cid");

// The editor windows run modally over this window and are gone when they return.
template <class Dialog>
int RunEditor(Dialog *dialog)
{
    // The dialog must come from new, and the caller's pointer is dead once this returns, so
    // anything needed from the dialog has to be read before.
    const int result = Ui::RunModal(dialog);
    delete dialog;
    return result;
}
} // namespace

frmMacTime::frmMacTime(QWidget *parent) : ListWindow(QStringLiteral("frmMacTime"), kMacTimeFunction, parent)
{
    const int none = 0;
    AddCommand(QStringLiteral("cmdNew"), QStringLiteral("Add"), RightKind::Add, [this] {
        bool goOn = true;
        // Save-and-continue opens the next editor here, after the right is tested again.
        while (goOn)
            NewOnce(&goOn);
    });
    AddCommand(QStringLiteral("cmdUpdate"), QStringLiteral("Update"), RightKind::Change, [this] { cmdUpdate_Click(); });
    AddCommand(QStringLiteral("cmdDelete"), QStringLiteral("Dele"), RightKind::Delete, [this] { cmdDelete_Click(); });
    AddCommand(QStringLiteral("cmdUpTime"), QStringLiteral("UploadTimeGroup"), RightKind::Add, [this] { cmdUpTime_Click(); });
    AddCommand(QStringLiteral("cmdExport"), QStringLiteral("Export"), RightKind::Export, [this] { cmdExport_Click(); });
    AddCommand(QStringLiteral("cmdSeleAll"), QStringLiteral("SeleAll"), none, [this] { VisibleGrid()->TickAll(true); });
    AddCommand(QStringLiteral("cmdDeleAll"), QStringLiteral("DeleAll"), none, [this] { VisibleGrid()->TickAll(false); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), none, [this] { CloseWindow(); });

    // The list window's own grid is the advanced time-zone list on the second tab of tb.
    layout()->removeWidget(Grid());
    tb = new QTabWidget(this);
    tb->setObjectName(QStringLiteral("tb"));
    tb1 = new QTabWidget(this);
    tb1->setObjectName(QStringLiteral("tb1"));
    CoolGrid1 = new CoolGrid(this);
    CoolGrid1->setObjectName(QStringLiteral("CoolGrid1"));
    CoolGrid2 = new CoolGrid(this);
    CoolGrid2->setObjectName(QStringLiteral("CoolGrid2"));
    tb->addTab(CoolGrid1, Text(QStringLiteral("Tab2")));
    // addTab takes over the inherited grid, which is why it was first removed from the window's
    // own layout.
    tb->addTab(Grid(), Text(QStringLiteral("Tab3")));
    tb1->addTab(CoolGrid2, Text(QStringLiteral("Tab1")));
    // The cast holds only as long as ListWindow builds its layout as a QVBoxLayout.
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->addWidget(tb, 1);
    box->addWidget(tb1, 1);
    // Gives the two added grids the same popup menu and double-click action as the inherited grid,
    // whose double-click arrives through GridDoubleClicked.
    for (CoolGrid *grid : {CoolGrid1, CoolGrid2}) {
        connect(grid, &CoolGrid::popupRequested, this, [this](const QPoint &pos) { PopupMenu()->popup(pos); });
        connect(grid, &CoolGrid::cellDoubleClicked, this, [this](int, int) { RunCommand(QStringLiteral("cmdUpdate")); });
    }

    if (qApp && !qApp->windowIcon().isNull())
        setWindowIcon(qApp->windowIcon());
    // Read once, so a changed setting takes effect the next time the window is made.
    const bool advanced = TimeRules::AdvancedModel();
    tb->setVisible(advanced);
    tb1->setVisible(!advanced);
    tb->setHidden(!advanced);
    tb1->setHidden(advanced);
    LoadAll();
}

// Uses isHidden, not isVisible: isVisible is false for every child until the window itself is on
// screen, whereas isHidden already gives the right answer in the constructor.
bool frmMacTime::AdvancedLayout() const { return !tb->isHidden() && tb1->isHidden(); }

CoolGrid *frmMacTime::VisibleGrid() const
{
    // The simple model has a single grid. In the advanced model, tab 0 holds the groups and the
    // other tab the zones.
    if (!AdvancedLayout())
        return CoolGrid2;
    return tb->currentIndex() == 0 ? CoolGrid1 : Grid();
}

void frmMacTime::LoadAll()
{
    LoadData();
    LoadData1();
    LoadData2();
}

void frmMacTime::WriteCount(int rows) { ShowCount(rows); }

void frmMacTime::FormatZoneGrid(CoolGrid *grid, bool advanced)
{
    // The advanced list has two columns more than the simple one: the name in column 3 and the
    // limit in column 18. The name moves the columns after it one to the right.
    const int cols = advanced ? 19 : 17;
    // Cutting the grid to one row drops the old data before the two heading rows are set up.
    // FillZoneGrid appends below them.
    grid->SetRows(1);
    grid->SetCols(cols);
    grid->SetFixedRows(2);
    grid->SetFormatString(Text(advanced ? QStringLiteral("FormatString1") : QStringLiteral("FormatString3")));
    grid->SetColBoolean(1, true);
    grid->SetRowHeightMin(300);
    grid->SetColWidth(0, 200);
    grid->SetColWidth(1, 300);
    grid->SetTextMatrix(0, 1, QStringLiteral(" "));
    grid->SetTextMatrix(1, 1, QStringLiteral(" "));
    grid->SetTextMatrix(1, 2, Text(QStringLiteral("TimeId")));
    int col = 3;
    if (advanced) {
        grid->SetTextMatrix(1, 3, Text(QStringLiteral("TimeName")));
        grid->SetColWidth(3, 1500);
        col = 4;
    }
    // Both halves have six times and a pass type, and col runs on through them: in the simple list
    // the times take 3 to 8 and 10 to 15 and the pass types 9 and 16; in the advanced list each is
    // one higher.
    static const char *const times[] = {"Start1", "End1", "Start2", "End2", "Start3", "End3"};
    for (int group = 0; group < 2; ++group) {
        for (const char *key : times)
            grid->SetTextMatrix(1, col++, Text(QLatin1String(key)));
        grid->SetTextMatrix(1, col, Text(QStringLiteral("PassType1")));
        grid->SetColWidth(col++, 2000);
    }
    if (advanced) {
        // Both heading rows need the same text for the merged column to show them as one cell; the
        // blanks in column 1 do the same.
        grid->SetTextMatrix(1, 18, grid->TextMatrix(0, 18));
        grid->SetColWidth(18, 2000);
    }
    grid->SetMergeRow(0, true);
    for (int c : {0, 1, 2})
        grid->SetMergeCol(c, true);
    if (advanced) {
        grid->SetMergeCol(3, true);
        grid->SetMergeCol(18, true);
    }
}

void frmMacTime::FillZoneGrid(CoolGrid *grid, const QString &sql, bool advanced)
{
    const QString procedure = advanced ? QStringLiteral("LoadData") : QStringLiteral("LoadData2");
    FormatZoneGrid(grid, advanced);
    Recordset rs = ExecuteSql(sql, QVariantList(), true);
    try {
        // These have to match the columns FormatZoneGrid gives the pass types, and last is the
        // second of them.
        const int typeCols[] = {advanced ? 10 : 9, advanced ? 17 : 16};
        const int last = advanced ? 17 : 16;
        while (!rs.Eof()) {
            const int row = grid->Rows();
            grid->SetRows(row + 1);
            for (int c = 2; c <= last; ++c)
                grid->SetTextMatrix(row, c, rs.Text(c - 1));
            // The loop above has put the raw code into the cell; here it is read back and replaced
            // by its display text.
            for (int c : typeCols)
                grid->SetTextMatrix(row, c, TimeRules::PassTypeListText(grid->TextMatrix(row, c), advanced));
            // Read by name, as the copy by position stops at column 17.
            if (advanced)
                grid->SetTextMatrix(row, 18, TimeRules::LimitText(rs.Text(QStringLiteral("bLimit"))));
            rs.MoveNext();
        }
    } catch (const RuntimeError &e) {
        // Rows read before the error stay in the grid, but neither the current row nor the count
        // is updated.
        ShowErrorMessage(windowTitle(), procedure, e);
        return;
    }
    if (grid->Rows() > 2)
        grid->SetRow(grid->Rows() - 1);
    // The two heading rows are not counted.
    WriteCount(grid->Rows() - 2);
}

void frmMacTime::LoadData() { FillZoneGrid(Grid(), gListSql, true); }

void frmMacTime::LoadData2() { FillZoneGrid(CoolGrid2, kSimpleSql, false); }

void frmMacTime::FormatGroupGrid()
{
    CoolGrid1->SetCols(12);
    CoolGrid1->SetFormatString(Text(QStringLiteral("FormatString2")));
    CoolGrid1->SetColBoolean(1, true);
    CoolGrid1->SetRowHeightMin(300);
    CoolGrid1->SetColWidth(0, 200);
    CoolGrid1->SetColWidth(1, 300);
    CoolGrid1->SetColWidth(2, 2000);
    CoolGrid1->SetColWidth(3, 2000);
    // Columns 4 to 10 are the seven weekdays from Sunday on, in the order of kGroupSql; the memo
    // follows in 11.
    for (int c = 4; c <= 10; ++c)
        CoolGrid1->SetColWidth(c, 1000);
    CoolGrid1->SetColWidth(11, 3000);
}

void frmMacTime::LoadData1()
{
    CoolGrid1->ClearRows();
    Recordset rs = ExecuteSql(kGroupSql, QVariantList(), true);
    if (!rs.IsOpen()) {
        // Formatted on failure too, so the empty grid still gets its headings.
        FormatGroupGrid();
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData1"), RuntimeError(ErrNo::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed.")));
        return;
    }
    if (rs.RecordCount() > 0)
        CoolGrid1->LoadRecordset(rs);
    FormatGroupGrid();
    if (CoolGrid1->Rows() > 1)
        CoolGrid1->SetRow(CoolGrid1->Rows() - 1);
    // This grid has one heading row, so one is taken off here, not two as for the zone grids.
    WriteCount(CoolGrid1->Rows() - 1);
}

// Runs one editor and reports through goOn whether another should follow. The answer is false
// unless the editor asked for it and the Add right still holds.
void frmMacTime::NewOnce(bool *goOn)
{
    *goOn = false;
    if (AdvancedLayout() && tb->currentIndex() == 0) {
        auto *editor = new frmMacTimeGroup(this);
        RunEditor(editor);
    } else {
        auto *editor = new frmMacTimeInfo(this);
        editor->Mode = AdvancedLayout() ? QStringLiteral("New") : QStringLiteral("Old");
        editor->Prepare();
        RunEditor(editor);
    }
    // Loaded before the request is looked at, so the lists behind the next editor already show the
    // new entry.
    LoadAll();
    if (!m_goOnRequested)
        return;
    // Cleared before the right is tested; otherwise a refused request would stay set and act after
    // some later editor.
    m_goOnRequested = false;
    // The next editor opens only when the right still holds.
    if (!HasRight(gUserRights, kMacTimeFunction, RightKind::Add)) {
        ShowNoRight(RightKind::Add, QString::number(kMacTimeFunction));
        return;
    }
    *goOn = true;
}

void frmMacTime::cmdNew_Click() { RunCommand(QStringLiteral("cmdNew")); }

void frmMacTime::cmdUpdate_Click()
{
    CoolGrid *grid = VisibleGrid();
    const bool groups = grid == CoolGrid1;
    // The groups have one heading row and the zones two, so asking the grid lets the same code
    // serve all three.
    const int first = grid->FixedRows();
    if (grid->Rows() <= first)
        return;
    const int row = grid->Row() >= first ? grid->Row() : grid->Rows() - 1;
    const QString number = grid->TextMatrix(row, 2).trimmed();
    // Numbers 0 and 1 are fixed entries and cannot be edited; cmdDelete_Click refuses them as
    // well.
    if (Val(number) == 0 || Val(number) == 1) {
        const QString key = AdvancedLayout() && grid == Grid() ? QStringLiteral("UpdateTimeErr2") : QStringLiteral("UpdateTimeErr1");
        Ui::MsgBox(Text(key), PublicText("Error"), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    if (groups) {
        auto *editor = new frmMacTimeGroup(this);
        editor->TimeGroupId = number;
        // The number and, for zones, the mode must be set before Prepare is called.
        editor->Prepare();
        RunEditor(editor);
    } else {
        auto *editor = new frmMacTimeInfo(this);
        editor->TimeId = number;
        editor->Mode = AdvancedLayout() ? QStringLiteral("New") : QStringLiteral("Old");
        editor->Prepare();
        RunEditor(editor);
    }
    LoadAll();
    if (m_goOnRequested) {
        // The flag is cleared first because NewOnce tests it after its own editor; left set, it
        // would open one more editor than was asked for.
        m_goOnRequested = false;
        cmdNew_Click();
    }
}

void frmMacTime::cmdDelete_Click()
{
    CoolGrid *grid = VisibleGrid();
    const bool groups = grid == CoolGrid1;
    const bool advancedZones = grid == Grid();
    // Both zone grids delete from the same table; only the groups have another.
    const QString statement = groups ? QStringLiteral("delete from MJ_MacTimeHeader where cTimeId=?")
                                     : QStringLiteral("delete from MJ_MacTime where cId=?");
    if (grid->Rows() <= grid->FixedRows())
        return;
    if (Ui::MsgBox(Text(advancedZones ? QStringLiteral("DeleAsk2") : QStringLiteral("DeleAsk1")), PublicText("Error"),
                   Ui::Icon::Exclamation, Ui::Buttons::YesNo, this)
        != Ui::Answer::Yes)
        return;
    const QVector<int> ticked = grid->TickedRows();
    if (ticked.isEmpty()) {
        Ui::MsgBox(Text(advancedZones ? QStringLiteral("TimeSele2") : QStringLiteral("TimeSele1")), PublicText("Error"),
                   advancedZones ? Ui::Icon::Information : Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    // The fixed numbers are refused before anything is deleted; the rest go in one transaction.
    QList<SqlStatement> statements;
    // One fixed number among the ticked rows cancels everything: with 1, 5 and 6 ticked, 5 and 6
    // stay as well.
    for (int row : ticked) {
        const QString number = grid->TextMatrix(row, 2).trimmed();
        const double value = Val(number);
        if (value == 0 || value == 1) {
            Ui::MsgBox(Text(advancedZones ? QStringLiteral("DeleErr3") : QStringLiteral("DeleErr1")), PublicText("Error"),
                       Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
            return;
        }
        // The number is passed as a parameter and not written into the SQL text.
        statements.append({statement, {qint64(value)}});
    }
    // The connection is reopened only after a successful batch, but the lists are loaded again
    // either way, so they show what is really stored.
    if (ExecuteBatch(statements))
        ReopenConnection();
    LoadAll();
}

void frmMacTime::cmdUpTime_Click()
{
    auto *window = new frmMacUpTime(this);
    window->Mode = QStringLiteral("MacTimeGroup");
    // Takes the layout on screen and not the setting, which may have changed since this window was
    // opened.
    window->AdvancedModel = AdvancedLayout();
    window->Prepare();
    RunEditor(window);
}

void frmMacTime::cmdExport_Click()
{
    // Each grid has its own export key, and the simple list is the default. The key has to follow
    // the same choice as VisibleGrid.
    QString key = QStringLiteral("frmMacTimeCoolGrid2");
    if (AdvancedLayout())
        key = tb->currentIndex() == 0 ? QStringLiteral("frmMacTimeCoolGrid1") : QStringLiteral("frmMacTimeCoolGrid");
    RunExportWindow(this, key);
}

// Only the inherited grid arrives here; the other two are connected to the same command in the
// constructor.
void frmMacTime::GridDoubleClicked(int) { RunCommand(QStringLiteral("cmdUpdate")); }
