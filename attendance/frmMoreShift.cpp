/*
 * Lists the MoreShift table in a grid and lets the user add, change, delete, print and export
 * shifts. The constructor ties the toolbar commands to the handlers; an edit or a completed delete
 * ends by running cmdFind, which loads the list again. The field order of the SQL, the column
 * constants and the headers built in FormatGrid describe one 30-column layout and must change
 * together. The recordset of the last load is kept, and it is what the report prints.
 */
#include "attendance/frmMoreShift.h"

#include "attendance/frmMoreShiftInfo.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "reports/ACRptEngine.h"
#include "platform/Ui.h"
#include "shell/WindowRegistry.h"

namespace {
constexpr int kMoreShiftFunction = 27;
const QString kMoreShiftSection = QStringLiteral("frmMoreShift");
// Grid column c shows field c - 1, so MoreShiftID, field 1, lands in column 2. The empty Tick
// field stands in for the tick column and keeps that offset.
const QString kListSql = QStringLiteral(
    "select '' as Tick,MoreShiftID,MoreShiftName,CardType,beginTime1,endTime1,bSignIn1,bSignOut1,IsOverTime1,"
    "beginTime2,endTime2,bSignIn2,bSignOut2,IsOverTime2,beginTime3,endTime3,bSignIn3,bSignOut3,IsOverTime3,"
    "beginTime4,endTime4,bSignIn4,bSignOut4,IsOverTime4,LateIgnore,LeaveIgnore,AheadAndDelay,DeferMins,OverTimeMins "
    "from MoreShift order by MoreShiftID");
// Columns: 1 tick, 2 id, 3 name, 4 swipes, 5 to 24 four periods of five, 25 to 29 the minutes.
constexpr int kMoreShiftColId = 2, kColPeriods = 5, kColMinutes = 25, kMoreShiftCols = 30;
// Within a period's five columns, offsets 2 and 3 are sign-in and sign-out. The second period
// starts at column 10, so columns 12 and 13 qualify: (12 - 5) % 5 is 2 and (13 - 5) % 5 is 3.
bool IsSignCol(int col) { return col >= kColPeriods && col < kColMinutes && ((col - kColPeriods) % 5 == 2 || (col - kColPeriods) % 5 == 3); }
} // namespace

frmMoreShift::frmMoreShift(QWidget *parent) : ListWindow(kMoreShiftSection, kMoreShiftFunction, parent)
{
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), RightKind::Open, [this] { LoadData(); });
    // Registered with 0 in place of a right; cmdNew_Click checks the add right itself.
    AddCommand(QStringLiteral("cmdNew"), QStringLiteral("Add"), 0, [this] { cmdNew_Click(); });
    AddCommand(QStringLiteral("cmdUpdate"), QStringLiteral("Update"), RightKind::Change, [this] { cmdUpdate_Click(); });
    AddCommand(QStringLiteral("cmdDelete"), QStringLiteral("Dele"), RightKind::Delete, [this] { cmdDelete_Click(); });
    AddCommand(QStringLiteral("cmdExport"), QStringLiteral("Export"), RightKind::Export, [this] { cmdExport_Click(); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { cmdPrint_Click(); });
    AddCommand(QStringLiteral("cmdSeleAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdDeleAll"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
    setWindowTitle(Text(QStringLiteral("Caption")));
    LoadData();
}

void frmMoreShift::LoadData()
{
    CoolGrid *grid = Grid();
    // Clearing and formatting come before the query, so a failed load leaves the headers over an
    // empty grid.
    grid->ClearRows();
    FormatGrid();
    m_list = ExecuteSql(kListSql, QVariantList(), true);
    if (!m_list.IsOpen())
        return;
    const QVector<QVector<QVariant>> rows = m_list.Rows();
    // FormatGrid has just set two fixed rows, so three shifts need five rows and the first one
    // sits in row 2. The loop below starts at the id column, leaving the tick cells blank.
    grid->SetRows(grid->FixedRows() + rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const int row = grid->FixedRows() + r;
        for (int c = kMoreShiftColId; c < kMoreShiftCols; ++c) {
            QString text = ValueToText(rows[r][c - 1]);
            // A flag may arrive as a number or as the word true, which toInt turns into 0, hence
            // the second test. Both 1 and True become "-1", and 0 or False becomes an empty cell.
            if (IsSignCol(c))
                text = text.toInt() != 0 || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? QStringLiteral("-1") : QString();
            grid->SetTextMatrix(row, c, text);
        }
    }
    ShowCount(rows.size());
}

void frmMoreShift::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetCols(kMoreShiftCols);
    grid->SetFixedRows(2);
    // Each "|^" opens one more column after column 0: 4 here, 20 for the periods and 5 for the
    // minutes make 29, and with column 0 the 30 of kMoreShiftCols.
    QString format = QStringLiteral("|^|^|^|^");
    for (int n = 1; n <= 4; ++n)
        for (int i = 0; i < 5; ++i)
            format += QStringLiteral("|^") + Text(QStringLiteral("TimeField")) + QString::number(n);
    format += QStringLiteral("|^|^|^|^|^");
    grid->SetFormatString(format);
    // The five columns of a period carry the same text in row 0, so merging that row makes them
    // one heading. The columns outside the periods merge downwards instead, as their two header
    // rows hold equal text.
    grid->SetMergeRow(0, true);
    for (int c = 0; c <= 4; ++c)
        grid->SetMergeCol(c, true);
    for (int c = kColMinutes; c < kMoreShiftCols; ++c)
        grid->SetMergeCol(c, true);
    grid->SetColBoolean(1, true);
    // Only the sign columns become Boolean; the times and the overtime field of each period stay
    // text.
    for (int c = kColPeriods; c < kColMinutes; ++c)
        grid->SetColBoolean(c, IsSignCol(c));
    grid->SetEditableCols({1});
    grid->SetColWidth(0, 200);
    grid->SetColWidth(1, 500);
    for (int c = 2; c <= 4; ++c)
        grid->SetColWidth(c, 1000);
    for (int c = kColPeriods; c < kColMinutes; ++c)
        grid->SetColWidth(c, 800);
    for (int c = kColMinutes; c < kMoreShiftCols; ++c)
        grid->SetColWidth(c, 3000);
    const char *heads[] = {"ShiftNo", "ShiftName", "CardsCount"};
    for (int c = 2; c <= 4; ++c) {
        grid->SetTextMatrix(0, c, Text(QLatin1String(heads[c - 2])));
        grid->SetTextMatrix(1, c, Text(QLatin1String(heads[c - 2])));
    }
    grid->SetTextMatrix(0, 1, QStringLiteral(" "));
    grid->SetTextMatrix(1, 1, QStringLiteral(" "));
    for (int n = 1; n <= 4; ++n) {
        // The periods start at columns 5, 10, 15 and 20, and the offsets below follow the field
        // order in kListSql.
        const int first = kColPeriods + (n - 1) * 5;
        const QString p = QString::number(n);
        grid->SetTextMatrix(1, first, Text(QStringLiteral("TimeBegin") + p));
        grid->SetTextMatrix(1, first + 1, Text(QStringLiteral("TimeEnd") + p));
        grid->SetTextMatrix(1, first + 2, Text(QStringLiteral("SignIn")));
        grid->SetTextMatrix(1, first + 3, Text(QStringLiteral("SignOut")));
        grid->SetTextMatrix(1, first + 4, Text(QStringLiteral("IsOverTime")));
    }
    for (int c = kColMinutes; c < kMoreShiftCols; ++c) {
        // Columns 25 to 29 take the keys Tip2 to Tip6, for example 25 - 25 + 2 = 2.
        const QString head = Text(QStringLiteral("Tip%1").arg(c - kColMinutes + 2));
        grid->SetTextMatrix(0, c, head);
        grid->SetTextMatrix(1, c, head);
    }
}

// cmdUpdate_Click checks no right itself, so a double click goes through the command registered
// with the change right.
void frmMoreShift::GridDoubleClicked(int) { RunCommand(QStringLiteral("cmdUpdate")); }

void frmMoreShift::OpenEditor(const QString &shiftId)
{
    auto *editor = new frmMoreShiftInfo(this);
    // ShiftId and List are set before Form_Load, and Form_Load runs before the dialog is shown. An
    // empty ShiftId comes from cmdNew_Click and means there is no existing shift.
    editor->ShiftId = shiftId;
    editor->List = this;
    editor->Form_Load();
    Ui::RunModal(editor);
    delete editor;
    RunCommand(QStringLiteral("cmdFind"));
}

void frmMoreShift::cmdNew_Click()
{
    if (!HasRight(gUserRights, kMoreShiftFunction, RightKind::Add)) {
        ShowNoRight(RightKind::Add, QString::number(kMoreShiftFunction));
        return;
    }
    OpenEditor(QString());
}

void frmMoreShift::cmdUpdate_Click()
{
    CoolGrid *grid = Grid();
    if (grid->Rows() <= grid->FixedRows())
        return;
    // With the current cell in the header rows, the first shift is opened instead.
    const int row = grid->Row() >= grid->FixedRows() ? grid->Row() : grid->FixedRows();
    OpenEditor(grid->TextMatrix(row, kMoreShiftColId).trimmed());
}

void frmMoreShift::cmdDelete_Click()
{
    CoolGrid *grid = Grid();
    if (grid->Rows() <= grid->FixedRows())
        return;
    const QString error = LangText(QStringLiteral("Public"), QStringLiteral("Error"));
    if (Ui::MsgBox(Text(QStringLiteral("DeleAsk")), error, Ui::Icon::Exclamation, Ui::Buttons::YesNo, this) != Ui::Answer::Yes)
        return;
    // The ticks decide what is deleted, not the current row.
    const QVector<int> ticked = grid->TickedRows();
    if (ticked.isEmpty()) {
        Ui::MsgBox(Text(QStringLiteral("ShiftSele")), error, Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    // Each shift is a batch of its own: if the third of five fails, the first two stay deleted and
    // the last two are not tried.
    for (int row : ticked) {
        const QVariantList id{grid->TextMatrix(row, kMoreShiftColId).trimmed().toInt()};
        // A shift goes with its schedule days and rule days, or not at all.
        const QList<SqlStatement> deletes{{QStringLiteral("delete from MoreShift where MoreShiftID=?"), id},
                                          {QStringLiteral("delete from MoreShiftSchcme where MoreShiftID=?"), id},
                                          {QStringLiteral("delete from MoreShiftRuleBody where MoreShiftID=?"), id}};
        if (!ExecuteBatch(deletes)) {
            Ui::MsgBox(Text(QStringLiteral("DeleErr")), error, Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
            return;
        }
    }
    ReopenConnection();
    RunCommand(QStringLiteral("cmdFind"));
}

bool frmMoreShift::PrepareReport(ACRptEngine &engine) const
{
    if (!m_list.IsOpen() || m_list.RecordCount() == 0)
        return false;
    engine.Init();
    // The report gets the recordset of the last load, not the grid's cells, so ticks do not appear
    // in it.
    engine.AddDataSet(kMoreShiftSection, m_list);
    // The path is joined without a separator after gAppPath, so that value must end with one. Each
    // language has its own template folder.
    engine.SetReportFile(gAppPath + QStringLiteral("Reports/") + gLanguage + QStringLiteral("/frmMoreShift.apt"));
    return true;
}

void frmMoreShift::cmdPrint_Click()
{
    // Only RuntimeError is swallowed; any other exception leaves the handler.
    try {
        ACRptEngine engine;
        if (PrepareReport(engine))
            engine.Preview(this);
    } catch (const RuntimeError &) {
        // A print that fails ends without a message.
    }
}

void frmMoreShift::cmdExport_Click()
{
    if (Grid()->Rows() <= Grid()->FixedRows())
        return;
    RunExportWindow(this, kMoreShiftSection);
}
