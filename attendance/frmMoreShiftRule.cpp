/*
 * Edits shift rules in a grid, one rule to a row, with a shift chosen for each of up to 100
 * numbered days. LoadData rebuilds the grid from MoreShiftRuleHead, which holds ids and names, and
 * MoreShiftRuleBody, which holds one row for each filled day. Adding a row and editing cells
 * change the grid alone; cmdSave_Click checks every row and then writes them all back, while
 * cmdDelete_Click removes the ticked rules directly. A reload follows a completed save or delete
 * and discards whatever was not stored. Day cells hold the text made by ShiftCode, which
 * ShiftIdFromCode turns back into a shift id on saving.
 */
#include "attendance/frmMoreShiftRule.h"

#include "attendance/ShiftCodes.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/CoolGridLists.h"
#include "shell/WindowRegistry.h"

#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

namespace {
constexpr int kMoreShiftRuleFunction = 29;
const QString kMoreShiftRuleSection = QStringLiteral("frmMoreShiftRule");
// Columns: 1 tick, 2 rule id, 3 name, 4 to 103 days 1 to 100.
constexpr int kMoreShiftRuleColId = 2, kMoreShiftRuleColName = 3, kColFirstDay = 4, kDays = 100,
              kMoreShiftRuleCols = kColFirstDay + kDays;
// Rule ids are whole numbers the generation reads back whole.
bool IsRuleId(const QString &text) { return IsDecimalDigits(text.trimmed()) && text.trimmed().size() <= 9; }
} // namespace

frmMoreShiftRule::frmMoreShiftRule(QWidget *parent) : ListWindow(kMoreShiftRuleSection, kMoreShiftRuleFunction, parent)
{
    AddCommand(QStringLiteral("cmdSearch"), QStringLiteral("Find"), RightKind::Open, [this] { LoadData(); });
    AddCommand(QStringLiteral("cmdInsert"), QStringLiteral("Add"), RightKind::Add, [this] { cmdInsert_Click(); });
    AddCommand(QStringLiteral("cmdDelete"), QStringLiteral("Dele"), RightKind::Delete, [this] { cmdDelete_Click(); });
    AddCommand(QStringLiteral("cmdSave"), QStringLiteral("Save"), RightKind::Add, [this] { cmdSave_Click(); });
    AddCommand(QStringLiteral("cmdExpert"), QStringLiteral("Export"), RightKind::Export, [this] { cmdExpert_Click(); });
    AddCommand(QStringLiteral("cmdSeleAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdDeleAll"), QStringLiteral("DeleAll"), RightKind::Delete, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdCancel"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
    SetCountKey(QStringLiteral("Tip4"));
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *hints = new QVBoxLayout(Frame1);
    for (int i = 0; i < 3; ++i) {
        lblTip[i] = new QLabel(Text(QStringLiteral("Tip%1").arg(i + 1)), Frame1);
        lblTip[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        lblTip[i]->setWordWrap(true);
        hints->addWidget(lblTip[i]);
    }
    // Places the hints second in the window, after the first item of the layout made by the base
    // class. The cast relies on that layout being a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, Frame1);
    // The signal counts data rows from 0, while the text matrix has its heading in row 0, hence
    // the row + 1.
    connect(Grid(), &CoolGrid::cellChanged, this, [this](int row, int col) {
        if (col == kMoreShiftRuleColId)
            CheckIdCell(row + 1);
    });
    // Comes last because the command has to be registered before it can be run; it fills the grid
    // for the first time.
    RunCommand(QStringLiteral("cmdSearch"));
}

// Builds the choices for a day cell, separated by bars: the Tip5 text first, then one code for
// each stored shift. The codes come from the same ShiftCode call that LoadData uses, so a loaded
// cell shows the same text as its choice in the list.
QString frmMoreShiftRule::DayList() const
{
    QString list = Text(QStringLiteral("Tip5")) + QLatin1Char('|');
    Recordset rs = ExecuteSql(QStringLiteral("select MoreShiftID,MoreShiftName from MoreShift order by MoreShiftID"), QVariantList(), true);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        list += ShiftCode(rs.Value(0).toInt(), rs.Text(1), Text(QStringLiteral("Rest"))) + QLatin1Char('|');
    return list;
}

void frmMoreShiftRule::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetCols(kMoreShiftRuleCols);
    QString format = Text(QStringLiteral("FormatString"));
    // Adds the headings 1 to 100 behind those of the language text. That text has to supply
    // columns 0 to 3 for the heading "1" to land on column 4.
    for (int day = 1; day <= kDays; ++day)
        format += QStringLiteral("|^") + QString::number(day);
    grid->SetFormatString(format);
    grid->SetColBoolean(1, true);
    grid->SetColWidth(1, 1000);
    grid->SetColWidth(kMoreShiftRuleColId, 1500);
    grid->SetColWidth(kMoreShiftRuleColName, 1500);
    QVector<int> editable{1, kMoreShiftRuleColId, kMoreShiftRuleColName};
    // Read once and shared by all 100 day columns, which saves a query for each column.
    const QString days = DayList();
    for (int c = kColFirstDay; c < kMoreShiftRuleCols; ++c) {
        grid->SetColWidth(c, 1500);
        SetColComboList(grid, c, days);
        editable << c;
    }
    grid->SetEditableCols(editable);
    LimitToColumn(grid, kMoreShiftRuleColName, QStringLiteral("MoreShiftRuleHead"), QStringLiteral("Name"));
}

void frmMoreShiftRule::LoadData()
{
    CoolGrid *grid = Grid();
    grid->ClearRows();
    // Runs on every reload, not just the first, so that shifts added or renamed in the meantime
    // appear in the day lists.
    FormatGrid();
    const QString rest = Text(QStringLiteral("Rest"));
    // Every rule's days in one read, each with its shift's name.
    QHash<qint64, QVector<QPair<int, QString>>> days;
    // The left join keeps a day even when its shift is no longer in MoreShift; an inner join would
    // drop it from the grid.
    Recordset body = ExecuteSql(QStringLiteral("select B.MoreShiftRuleID,B.MoreShiftRuleRow,B.MoreShiftID,S.MoreShiftName "
                                               "from MoreShiftRuleBody B left join MoreShift S on S.MoreShiftID=B.MoreShiftID"),
                                QVariantList(), false);
    for (; body.IsOpen() && !body.Eof(); body.MoveNext())
        days[body.Value(0).toLongLong()].append({body.Value(1).toInt(), ShiftCode(body.Value(2).toInt(), body.Text(3), rest)});
    Recordset head = ExecuteSql(QStringLiteral("select MoreShiftRuleID,Name from MoreShiftRuleHead order by MoreShiftRuleID"),
                                QVariantList(), false);
    int rules = 0;
    for (; head.IsOpen() && !head.Eof(); head.MoveNext()) {
        const int row = grid->Rows();
        grid->SetRows(row + 1);
        grid->SetTextMatrix(row, kMoreShiftRuleColId, head.Text(0));
        grid->SetTextMatrix(row, kMoreShiftRuleColName, head.Text(1));
        // Day 1 goes to column 4 and day 100 to column 103; a day number outside that range has no
        // column. A rule without stored days gets a row with empty day cells.
        for (const auto &[day, code] : days.value(head.Value(0).toLongLong()))
            if (day >= 1 && day <= kDays)
                grid->SetTextMatrix(row, kColFirstDay + day - 1, code);
        ++rules;
    }
    ShowCount(rules);
}

// Returns nothing, which lets the checks in the void methods stop with "return Tell(...)".
void frmMoreShiftRule::Tell(const char *key)
{
    Ui::MsgBox(Text(QLatin1String(key)), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
               Ui::Buttons::Ok, this);
}

// Clears an unusable id right after it is typed. The emptied cell is then caught by the first
// check in cmdSave_Click if no new id is entered.
void frmMoreShiftRule::CheckIdCell(int row)
{
    if (IsRuleId(Grid()->TextMatrix(row, kMoreShiftRuleColId)))
        return;
    Tell("TipErr5");
    Grid()->SetTextMatrix(row, kMoreShiftRuleColId, QString());
}

// Appends a blank row only; nothing reaches the database until the save, which insists on an id, a
// name and at least one day.
void frmMoreShiftRule::cmdInsert_Click() { Grid()->SetRows(Grid()->Rows() + 1); }

void frmMoreShiftRule::cmdSave_Click()
{
    CoolGrid *grid = Grid();
    // Has to come before the checks, so that text still being typed in a cell is counted.
    CommitGridEdit(grid);
    const int rows = grid->Rows();
    // Starts at 1 because row 0 is the heading. All checks run over the whole grid before the
    // first statement is built, so one bad row stops the save for every rule.
    for (int r = 1; r < rows; ++r)
        if (grid->TextMatrix(r, kMoreShiftRuleColId).trimmed().isEmpty()
            || grid->TextMatrix(r, kMoreShiftRuleColName).trimmed().isEmpty())
            return Tell("TipErr1");
    // Ids compare as the numbers they are stored as: "8" and "008" name one rule.
    const auto repeated = [grid, rows](int col, bool asNumber) {
        QSet<QString> seen;
        for (int r = 1; r < rows; ++r) {
            QString text = grid->TextMatrix(r, col).trimmed();
            if (asNumber && IsRuleId(text))
                text = QString::number(text.toLongLong());
            if (seen.contains(text))
                return true;
            seen.insert(text);
        }
        return false;
    };
    if (repeated(kMoreShiftRuleColId, true))
        return Tell("TipErr2");
    // Names are compared as trimmed text with case kept, so "Early" and "early" count as two
    // names.
    if (repeated(kMoreShiftRuleColName, false))
        return Tell("TipErr3");
    for (int r = 1; r < rows; ++r) {
        bool filled = false;
        // Stops at the first day that is filled; one is enough, and gaps between days are allowed.
        for (int c = kColFirstDay; c < kMoreShiftRuleCols && !filled; ++c)
            filled = !grid->TextMatrix(r, c).trimmed().isEmpty();
        if (!filled)
            return Tell("TipErr4");
    }
    // At most nine digits are accepted, so the largest id, 999999999, still fits a 32-bit integer.
    for (int r = 1; r < rows; ++r)
        if (!IsRuleId(grid->TextMatrix(r, kMoreShiftRuleColId)))
            return Tell("TipErr5");
    // Each rule's stored rows are replaced by what the grid shows, all rules in one transaction.
    QList<SqlStatement> statements;
    for (int r = 1; r < rows; ++r) {
        const qint64 id = grid->TextMatrix(r, kMoreShiftRuleColId).trimmed().toLongLong();
        // Deleting first lets the same statements serve new and existing rules: for a new id the
        // two deletes simply find nothing. It also removes days that were emptied in the grid.
        statements.append({QStringLiteral("delete from MoreShiftRuleBody where MoreShiftRuleID=?"), {id}});
        statements.append({QStringLiteral("delete from MoreShiftRuleHead where MoreShiftRuleID=?"), {id}});
        statements.append({QStringLiteral("insert into MoreShiftRuleHead(MoreShiftRuleID,Name) values(?,?)"),
                           {id, grid->TextMatrix(r, kMoreShiftRuleColName).trimmed()}});
        for (int c = kColFirstDay; c < kMoreShiftRuleCols; ++c) {
            const QString code = grid->TextMatrix(r, c).trimmed();
            // An empty day writes no row, and the day number comes from the column, so gaps
            // survive: column 10 is stored as day 7. A rule with three filled days takes six
            // statements, two deletes and four inserts.
            if (!code.isEmpty())
                statements.append({QStringLiteral("insert into MoreShiftRuleBody(MoreShiftRuleID,MoreShiftRuleRow,MoreShiftID) values(?,?,?)"),
                                   {id, c - kColFirstDay + 1, ShiftIdFromCode(code)}});
        }
    }
    if (!statements.isEmpty())
        ExecuteBatch(statements);
    // Shows what the database now holds, in order of rule id, in place of the edited cells.
    LoadData();
}

void frmMoreShiftRule::cmdDelete_Click()
{
    CoolGrid *grid = Grid();
    if (Ui::MsgBox(Text(QStringLiteral("DeleAsk")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::YesNo, this) != Ui::Answer::Yes)
        return;
    const QVector<int> ticked = grid->TickedRows();
    if (ticked.isEmpty())
        return Tell("ShiftRuleSele");
    // A rule not saved yet (no id or name) makes the delete a reload that drops it.
    bool unsaved = false;
    // Looks at every row, ticked or not, so a single blank new row is enough to skip the deletes.
    for (int r = 1; r < grid->Rows() && !unsaved; ++r)
        unsaved = grid->TextMatrix(r, kMoreShiftRuleColId).trimmed().isEmpty()
                  || grid->TextMatrix(r, kMoreShiftRuleColName).trimmed().isEmpty();
    if (!unsaved) {
        for (int row : ticked) {
            const QVariantList id{grid->TextMatrix(row, kMoreShiftRuleColId).trimmed().toLongLong()};
            // Head and body of a rule go together, but each rule has a batch of its own: if one
            // fails, those deleted before it stay deleted.
            ExecuteBatch(QList<SqlStatement>{{QStringLiteral("delete from MoreShiftRuleHead where MoreShiftRuleID=?"), id},
                                             {QStringLiteral("delete from MoreShiftRuleBody where MoreShiftRuleID=?"), id}});
        }
    }
    RunCommand(QStringLiteral("cmdSearch"));
}

void frmMoreShiftRule::cmdExpert_Click() { RunExportWindow(this, kMoreShiftRuleSection); }
