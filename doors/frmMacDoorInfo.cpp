/*
 * Dialog that edits the doors and readers of one controller in two grids and stores both together.
 * The controller id drives it: SetMacId keeps the id and runs Form_Load, which sets up the columns
 * and then fills the rows from the database; without an id just the captions are set. The grids
 * then hold the working copy, and nothing is written until cmdOK_Click has ended a running cell
 * edit, checked the rows and gathered the statements into one batch. Both buttons end in done(),
 * which also asks an open controller list to reload.
 */
#include "doors/frmMacDoorInfo.h"

#include "controllers/ControllerRegister.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/ColumnLimit.h"
#include "shell/CoolGridLists.h"
#include "shell/WindowRegistry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kMacDoorInfoSection = QStringLiteral("frmMacDoorInfo");
// Cell text of a ticked check-box column. Loading writes it through Tick and saving compares with
// it exactly, so a cell with other text is stored as 0.
const QString kTicked = QStringLiteral("-1");

// Door grid columns.
enum { DoorIdCol = 1, NameCol, DelayCol, ChnShowCol, BuzzerCol, AreaCol };
// Reader grid columns.
enum { ReaderIdCol = 1, RoleCol, WorkCol, PasswordCol };

QString Tick(bool on) { return on ? kTicked : QString(); }
} // namespace

frmMacDoorInfo::frmMacDoorInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacDoorInfoSection);
    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    Label1 = NamedControl<QLabel>("Label1", Frame1);
    Label2 = NamedControl<QLabel>("Label2", Frame1);
    Label3 = NamedControl<QLabel>("Label3", Frame1);
    Label3->setWordWrap(true);
    m_doors = new CoolGrid(Frame1);
    m_readers = new CoolGrid(Frame1);
    m_readers->setObjectName(QStringLiteral("CoolGrid1"));
    // Takes the focus at the start of a save, so that a cell edit in progress ends.
    Text1 = NamedControl<QLineEdit>("Text1", this);
    // One pixel in size rather than hidden, because Qt gives no focus to a hidden widget and
    // cmdOK_Click has to move the focus here.
    Text1->setFixedSize(1, 1);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);

    auto *frame = new QVBoxLayout(Frame1);
    frame->addWidget(Label1);
    // Spare height goes to the door and reader grids in the ratio 3 to 2.
    frame->addWidget(m_doors, 3);
    frame->addWidget(Label2);
    frame->addWidget(m_readers, 2);
    frame->addWidget(Label3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Text1);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmMacDoorInfo::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMacDoorInfo::cmdCancel_Click);
    resize(CoolGrid::TwipsToPixels(10400), CoolGrid::TwipsToPixels(7600));
    // No controller id is known yet, so this call sets the captions and skips the grids until
    // SetMacId is called.
    Form_Load();
}

QString frmMacDoorInfo::Text(const QString &key) const { return LangText(kMacDoorInfoSection, key); }

// The id must be stored before Form_Load runs, since the load queries and later the save take it
// from m_macId. A second call with another id replaces the rows, as both loaders clear their grid
// first.
void frmMacDoorInfo::SetMacId(const QString &macId)
{
    m_macId = macId;
    Form_Load();
}

void frmMacDoorInfo::Form_Load()
{
    // Columns come before rows: the loaders write cells by column number and need the columns that
    // SetUpGrids has put in place.
    if (!m_macId.isEmpty()) {
        SetUpGrids();
        LoadDoors();
        LoadReaders();
    }
    setWindowTitle(Text(QStringLiteral("Caption")));
    Frame1->setTitle(Text(QStringLiteral("BaseConfig")));
    Label1->setText(Text(QStringLiteral("DoorInfo")));
    Label2->setText(Text(QStringLiteral("ReaderInfo")));
    Label3->setText(Text(QStringLiteral("Tip1")));
    cmdOK->setText(Text(QStringLiteral("OK")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
}

// Builds the choice list for the area column, each area as id, tab, name and closing bar: areas 1
// Main and 2 Yard give 1, tab, Main, bar, 2, tab, Yard, bar. The result is empty when there are no
// areas and also when the query did not open.
QString frmMacDoorInfo::AreaList() const
{
    QString list;
    Recordset rs = ExecuteSql(QStringLiteral("select vLayerId,vLayerName from LayerInfo order by cId"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        list += rs.Text(0) + QLatin1Char('\t') + rs.Text(1) + QLatin1Char('|');
    return list;
}

// Column 0 is not used for data, so each count is one above the last column constant: AreaCol is 6
// and the door grid has 7 columns, PasswordCol is 4 and the reader grid has 5. A new column needs
// its constant, the count, a width and the heading text changed together.
void frmMacDoorInfo::SetUpGrids()
{
    m_doors->SetCols(7);
    m_doors->SetColBoolean(1, false);
    m_doors->SetFormatString(Text(QStringLiteral("FormatString2")));
    m_doors->SetRowHeightMin(300);
    m_doors->SetColBoolean(ChnShowCol);
    m_doors->SetColBoolean(BuzzerCol);
    // The widths start at index 0 and the columns at 1, so column 6 takes doorWidths[5], which is
    // 1500.
    const int doorWidths[] = {1000, 1400, 1200, 1700, 3000, 1500};
    for (int c = 1; c <= 6; ++c)
        m_doors->SetColWidth(c, doorWidths[c - 1]);
    // With no areas stored yet the area is typed, as long as its column takes.
    const QString areas = AreaList();
    SetColComboList(m_doors, AreaCol, areas);
    if (areas.isEmpty())
        LimitToColumn(m_doors, AreaCol, QStringLiteral("LayerDoorInfo"), QStringLiteral("vLayerId"));
    // The door id is never edited; every other column is.
    m_doors->SetEditableCols({NameCol, DelayCol, ChnShowCol, BuzzerCol, AreaCol});
    LimitToColumn(m_doors, NameCol, QStringLiteral("MJ_DoorInfo"), QStringLiteral("vDoorName"));

    m_readers->SetCols(5);
    m_readers->SetColBoolean(1, false);
    m_readers->SetFormatString(Text(QStringLiteral("FormatString3")));
    m_readers->SetRowHeightMin(300);
    m_readers->SetColBoolean(WorkCol);
    m_readers->SetColBoolean(PasswordCol);
    const int readerWidths[] = {1500, 2000, 2000, 2000};
    for (int c = 1; c <= 4; ++c)
        m_readers->SetColWidth(c, readerWidths[c - 1]);
    // The entries come from the language text, and ReaderStatement reads them by their ending: the
    // last character gives the direction and the last two are cut off. An entry must therefore end
    // in a separator and a digit.
    SetColComboList(m_readers, RoleCol, Text(QStringLiteral("FormatString1")));
    m_readers->SetEditableCols({RoleCol, WorkCol, PasswordCol});
}

// Reads the controller's doors in id order, with a second query per door for its area. If the main
// query does not open, the loop does not run and the grid stays empty, so a save then has no door
// rows to write.
void frmMacDoorInfo::LoadDoors()
{
    m_doors->ClearRows();
    Recordset rs = ExecuteSql(QStringLiteral("select cDoorId,vDoorName,Delay,bChnShow,bReaderBuzzer from MJ_DoorInfo"
                                             " where cMacId=? order by cDoorId"),
                              {m_macId});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        // The row count before growing is the index of the new row: with just the heading present
        // it is 1, the grid grows to 2 rows and the door lands in row 1.
        const int row = m_doors->Rows();
        m_doors->SetRows(row + 1);
        m_doors->SetTextMatrix(row, DoorIdCol, rs.Text(0));
        m_doors->SetTextMatrix(row, NameCol, rs.Text(1));
        m_doors->SetTextMatrix(row, DelayCol, rs.Text(2));
        // The flag is compared as trimmed text, so a value other than 1 shows unticked and is
        // stored as 0 at the next save.
        m_doors->SetTextMatrix(row, ChnShowCol, Tick(rs.Text(3).trimmed() == QLatin1String("1")));
        m_doors->SetTextMatrix(row, BuzzerCol, Tick(rs.Text(4).trimmed() == QLatin1String("1")));
        // A door in several areas shows the membership read last.
        Recordset areas = ExecuteSql(QStringLiteral("select vLayerId from LayerDoorInfo where vDoorId=?"), {rs.Text(0)});
        for (; areas.IsOpen() && !areas.Eof(); areas.MoveNext())
            m_doors->SetTextMatrix(row, AreaCol, areas.Text(0));
    }
}

void frmMacDoorInfo::LoadReaders()
{
    m_readers->ClearRows();
    Recordset rs = ExecuteSql(QStringLiteral("select cReadId,vImpact,isApplyWork,isAndPassword,lImpact from MJ_ReadInfo"
                                             " where cMacId=? order by cReadId"),
                              {m_macId});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        const int row = m_readers->Rows();
        m_readers->SetRows(row + 1);
        m_readers->SetTextMatrix(row, ReaderIdCol, rs.Text(0));
        // Name and direction number share one cell: vImpact Entry with lImpact 1 shows as Entry-1.
        // ReaderStatement takes the text apart again, so the two must keep the same form.
        m_readers->SetTextMatrix(row, RoleCol, rs.Text(1) + QLatin1Char('-') + rs.Text(4));
        m_readers->SetTextMatrix(row, WorkCol, Tick(rs.Text(2).trimmed() == QLatin1String("1")));
        m_readers->SetTextMatrix(row, PasswordCol, Tick(rs.Text(3).trimmed() == QLatin1String("1")));
    }
}

// Takes a language key of this window, not the text itself. The checks return false straight after
// it, which leaves the dialog open with the typed values.
void frmMacDoorInfo::Refuse(const QString &key)
{
    Ui::MsgBox(Text(key), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
               Ui::Buttons::Ok, this);
}

// Checks one row, first by itself, then against the database, then against the rest of the grid,
// and reports the first problem it meets. Name and delay are tested before a query is spent on
// them.
bool frmMacDoorInfo::CheckDoorRow(int row)
{
    const QString name = m_doors->TextMatrix(row, NameCol).trimmed();
    // For the delay 256 passes and 257 is refused; 1000 already fails the length test, which also
    // keeps toInt within its range for long input.
    const QString delay = m_doors->TextMatrix(row, DelayCol).trimmed();
    if (name.isEmpty()) {
        Refuse(QStringLiteral("DoorNameNeed"));
        return false;
    }
    // A whole number of seconds that the controller's door-parameter frame can carry; a sign or a
    // point would be stored here and refused only at the upload.
    if (!IsDecimalDigits(delay) || delay.size() > 3 || delay.toInt() > 256) {
        Refuse(QStringLiteral("ValidTimeNeed"));
        return false;
    }
    // Asks about other controllers only. The doors of this one are compared below by what the grid
    // holds and not by what is stored, so two of them can swap names in one save.
    Recordset other = ExecuteSql(QStringLiteral("select cDoorId from MJ_DoorInfo where vDoorName=? and cMacId<>?"),
                                 {name, m_macId});
    if (!other.IsOpen())
        return false; // the failing statement was reported
    if (!other.Eof()) {
        Refuse(QStringLiteral("InValidName"));
        return false;
    }
    // Two rows of the grid with one name: the whole grid is looked at, every time.
    QStringList names;
    for (int r = 1; r < m_doors->Rows(); ++r)
        names << m_doors->TextMatrix(r, NameCol).trimmed();
    // removeDuplicates returns how many entries it dropped: Gate, Hall, Gate gives 1 and is
    // refused.
    if (names.removeDuplicates() > 0) {
        Refuse(QStringLiteral("InValidName"));
        return false;
    }
    return true;
}

// Queues the statements for one door and writes nothing itself, so its lookups see the database as
// it was before the batch. cmdOK_Click calls it after the rows have passed CheckDoorRow, so name
// and delay are taken here without another test.
bool frmMacDoorInfo::AddDoorStatements(int row, QList<SqlStatement> *statements)
{
    const QString doorId = m_doors->TextMatrix(row, DoorIdCol);
    Recordset door = ExecuteSql(QStringLiteral("select vDoorName from MJ_DoorInfo where cMacId=? and cDoorId=?"),
                                {m_macId, doorId});
    if (!door.IsOpen())
        return false;
    if (door.Eof())
        return true; // a door no longer stored gets nothing written
    // The delay is stored as the whole number the typed text stands for.
    const qint64 delay = m_doors->TextMatrix(row, DelayCol).trimmed().toLongLong();
    statements->append(
        {QStringLiteral("update MJ_DoorInfo set vDoorName=?,Delay=?,bChnShow=?,bReaderBuzzer=? where cMacId=? and cDoorId=?"),
         {m_doors->TextMatrix(row, NameCol).trimmed(), delay, m_doors->TextMatrix(row, ChnShowCol) == kTicked ? 1 : 0,
          m_doors->TextMatrix(row, BuzzerCol) == kTicked ? 1 : 0, m_macId, doorId}});
    // An empty cell puts the door in the area that RootAreaId returns; if that is empty too, no
    // membership is queued.
    QString area = m_doors->TextMatrix(row, AreaCol).trimmed();
    if (area.isEmpty())
        area = RootAreaId();
    const QString member = doorId.trimmed();
    // Memberships are only added: the door keeps the areas it was in.
    if (!area.isEmpty()) {
        // Looks for the link first, so saving a door again with the same area adds no second row.
        Recordset link = ExecuteSql(QStringLiteral("select vLayerId from LayerDoorInfo where vLayerId=? and vDoorId=?"),
                                    {area, member});
        if (!link.IsOpen())
            return false;
        if (link.Eof())
            statements->append({QStringLiteral("insert into LayerDoorInfo(vLayerId,vDoorId) values(?,?)"), {area, member}});
    }
    return true;
}

bool frmMacDoorInfo::CheckReaderRow(int row)
{
    if (m_readers->TextMatrix(row, RoleCol).trimmed().isEmpty()) {
        Refuse(QStringLiteral("ErrTip1"));
        return false;
    }
    return true;
}

// Splits the role cell. Entry-1 ends in 1, which gives direction 1 and, with the last two
// characters cut, the name Entry; Entry-2 gives direction 2, as does any ending other than 1. qMax
// matters for a one-character text: QString::left with a negative length would return the whole
// text instead of nothing.
SqlStatement frmMacDoorInfo::ReaderStatement(int row) const
{
    const QString role = m_readers->TextMatrix(row, RoleCol).trimmed();
    const int direction = role.endsWith(QLatin1Char('1')) ? 1 : 2;
    const QString impact = role.left(qMax(0, int(role.size()) - 2)).trimmed();
    return {QStringLiteral("update MJ_ReadInfo set vImpact=?,isApplyWork=?,isAndPassword=?,lImpact=? where cMacId=? and cReadId=?"),
            {impact, m_readers->TextMatrix(row, WorkCol) == kTicked ? 1 : 0, m_readers->TextMatrix(row, PasswordCol) == kTicked ? 1 : 0,
             direction, m_macId, m_readers->TextMatrix(row, ReaderIdCol).trimmed().toInt()}};
}

void frmMacDoorInfo::cmdOK_Click()
{
    // The focus change and the two commits must come before the first read of a cell, otherwise a
    // half-typed value would be missing from both the checks and the save.
    Text1->setFocus();
    CommitGridEdit(m_doors);
    CommitGridEdit(m_readers);
    // Every row is checked before anything is written, then doors and readers are saved in one
    // transaction: a refused row or a failing statement (its report was shown) leaves every row as
    // stored, and the window stays open.
    for (int row = 1; row < m_doors->Rows(); ++row)
        if (!CheckDoorRow(row))
            return;
    for (int row = 1; row < m_readers->Rows(); ++row)
        if (!CheckReaderRow(row))
            return;
    QList<SqlStatement> statements;
    for (int row = 1; row < m_doors->Rows(); ++row)
        if (!AddDoorStatements(row, &statements))
            return;
    for (int row = 1; row < m_readers->Rows(); ++row)
        statements.append(ReaderStatement(row));
    if (!ExecuteBatch(statements))
        return;
    accept();
}

void frmMacDoorInfo::cmdCancel_Click() { reject(); }

// accept() and reject() both pass through here, so the button handlers need no reload call of
// their own. LoadData is found by its name at run time, so it must stay a slot or invokable method
// of the list window. The base call comes first, so this dialog is already hidden when the list
// reloads.
void frmMacDoorInfo::done(int result)
{
    QDialog::done(result);
    // However the window closes, the open controller list shows the current rows.
    if (QWidget *list = FindOpenWindow(QStringLiteral("frmMacInfo")))
        QMetaObject::invokeMethod(list, "LoadData");
}
