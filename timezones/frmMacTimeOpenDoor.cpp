/*
 * Shows the timed-opening schedule as a grid of weekdays and lets the user change one weekday at a
 * time or go on to the upload window. A double click or the toolbar leads to a modal editor, which
 * reads its weekday from MJ_MacTimeOpenDoor, checks the six time boxes and writes the row back.
 * The grid is then filled afresh from the table, so edited times reach the list through the
 * database and not directly. The check box is not stored; its state is handed to the upload
 * window.
 */
#include "timezones/frmMacTimeOpenDoor.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Recordset.h"
#include "core/Rights.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/NamedAction.h"
#include "shell/TimeTextBox.h"
#include "shell/WindowClosing.h"
#include "timezones/frmMacUpTimeOpenDoor.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
constexpr int kMacTimeOpenDoorFunction = 11;
const QString kMacTimeOpenDoorSection = QStringLiteral("frmMacTimeOpenDoor");
const QString kMacTimeOpenDoorEditorSection = QStringLiteral("frmMacTimeOpen");
QString L(const char *key) { return LangText(kMacTimeOpenDoorSection, QLatin1String(key)); }
QString MacTimeOpenDoorEditorText(const char *key) { return LangText(kMacTimeOpenDoorEditorSection, QLatin1String(key)); }
// Stands for a recordset that comes back not open. The two load routines show it directly, while
// cmdSave_Click throws it so that its own handler reports it.
const RuntimeError kClosed(ErrNo::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
} // namespace

// Boxes are indexed 0 to 2 while captions and table columns count from 1, so beginTime[0] sits
// beside Field1 and belongs to cBeginTime1. WeekId and the text of lblWeek are not set here; the
// caller fills both before the dialog is used.
frmMacTimeOpen::frmMacTimeOpen(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacTimeOpenDoorEditorSection);
    lblWeek = NamedControl<QLabel>("lblWeek", this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(lblWeek, 0, 0, 1, 3);
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        auto *b = new TimeTextBox(this);
        b->setObjectName(QStringLiteral("beginTime_%1").arg(i));
        auto *e = new TimeTextBox(this);
        e->setObjectName(QStringLiteral("endTime_%1").arg(i));
        Label1 << label;
        beginTime << b;
        endTime << e;
        grid->addWidget(label, 1 + i, 0);
        grid->addWidget(b, 1 + i, 1);
        grid->addWidget(new QLabel(QStringLiteral("----"), this), 1 + i, 2);
        grid->addWidget(e, 1 + i, 3);
    }
    cmdSave = NamedControl<QPushButton>("cmdSave", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 4, 0, 1, 4);
    connect(cmdSave, &QPushButton::clicked, this, &frmMacTimeOpen::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    setWindowTitle(MacTimeOpenDoorEditorText("Caption"));
    static const char *const fields[] = {"Field1", "Field2", "Field3"};
    for (int i = 0; i < 3; ++i)
        Label1[i]->setText(MacTimeOpenDoorEditorText(fields[i]));
    cmdSave->setText(MacTimeOpenDoorEditorText("Save"));
    cmdCancel->setText(MacTimeOpenDoorEditorText("Close"));
}

// A weekday with no row yet, or with a null time, leaves the boxes concerned as they were built
// and still counts as success, so the editor can open and create the row on saving. WeekId must be
// set first; text that is no number becomes 0.
bool frmMacTimeOpen::LoadWeekday()
{
    Recordset rs = ExecuteSql(QStringLiteral("select * from MJ_MacTimeOpenDoor where iWeekId=?"), {WeekId.trimmed().toInt()}, true);
    if (!rs.IsOpen()) {
        ShowErrorMessage(windowTitle(), QStringLiteral("Form_Load"), kClosed);
        return false;
    }
    if (rs.Eof())
        return true;
    for (int i = 0; i < 3; ++i) {
        if (!rs.IsNull(QStringLiteral("cBeginTime%1").arg(i + 1)))
            beginTime[i]->SetText(rs.Text(QStringLiteral("cBeginTime%1").arg(i + 1)));
        if (!rs.IsNull(QStringLiteral("cEndTime%1").arg(i + 1)))
            endTime[i]->SetText(rs.Text(QStringLiteral("cEndTime%1").arg(i + 1)));
    }
    return true;
}

// Checks all three begin boxes before the end boxes, so with begin 3 and end 1 both invalid the
// user is sent to begin 3. Nothing is written until all six pass, and the dialog is accepted only
// after Update has gone through.
void frmMacTimeOpen::cmdSave_Click()
{
    const auto refuse = [this](const char *key, QWidget *focus) {
        Ui::MsgBox(MacTimeOpenDoorEditorText(key), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        focus->setFocus();
    };
    for (TimeTextBox *box : std::as_const(beginTime))
        if (!box->IsValid())
            return refuse("ValidBeginTimeNeed", box);
    for (TimeTextBox *box : std::as_const(endTime))
        if (!box->IsValid())
            return refuse("ValidEndTimeNeed", box);
    try {
        const int week = WeekId.trimmed().toInt();
        Recordset rs = ExecuteSql(QStringLiteral("select * from MJ_MacTimeOpenDoor where iWeekId=?"), {week}, true);
        if (!rs.IsOpen())
            throw kClosed;
        // The same code inserts and updates: an empty result means this weekday has no row, so one
        // is added for the values below; otherwise they overwrite the row found.
        if (rs.Eof())
            rs.AddNew();
        rs.SetValue(QStringLiteral("iWeekIndex"), 127);
        for (int i = 0; i < 3; ++i) {
            rs.SetValue(QStringLiteral("cBeginTime%1").arg(i + 1), beginTime[i]->Text());
            rs.SetValue(QStringLiteral("cEndTime%1").arg(i + 1), endTime[i]->Text());
        }
        rs.SetValue(QStringLiteral("iWeekId"), week);
        rs.SetValue(QStringLiteral("vWeekName"), lblWeek->text());
        rs.Update();
    } catch (const RuntimeError &e) {
        // The editor stays open with what was typed.
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdSave_Click"), e);
        return;
    }
    accept();
}

frmMacTimeOpenDoor::frmMacTimeOpenDoor(QWidget *parent) : QWidget(parent)
{
    setObjectName(kMacTimeOpenDoorSection);
    setAttribute(Qt::WA_DeleteOnClose);
    ToolBarFrm = new QToolBar(this);
    ToolBarFrm->setObjectName(QStringLiteral("ToolBarFrm"));
    ToolBarFrm->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Frame2 = NamedControl<QGroupBox>("Frame2", this);
    chkBWork = NamedControl<QCheckBox>("chkBWork", Frame2);
    auto *top = new QHBoxLayout(Frame2);
    top->addWidget(chkBWork);
    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    Grid = new CoolGrid(Frame1);
    Grid->setObjectName(QStringLiteral("CoolGrid"));
    Grid->SetEditableCols({});
    auto *inner = new QVBoxLayout(Frame1);
    inner->addWidget(Grid);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBarFrm);
    layout->addWidget(Frame2);
    layout->addWidget(Frame1, 1);
    // Clearing the box disables the grid, and with it the double click, but the toolbar lies
    // outside Frame1, so Upload stays within reach to send the empty week.
    connect(chkBWork, &QCheckBox::toggled, Frame1, &QWidget::setEnabled);
    connect(Grid, &CoolGrid::cellDoubleClicked, this, [this](int, int) { EditWeekday(); });

    chkBWork->setChecked(true);
    Frame1->setEnabled(true);
    LoadData();
    const struct {
        const char *key, *caption;
    } buttons[] = {{"cmdUpdate", "Update"}, {"cmdUpload", "Upload"}, {"cmdClose", "Close"}};
    for (const auto &b : buttons) {
        const QString key = QLatin1String(b.key);
        QAction *action = AddNamedAction(ToolBarFrm, key, L(b.caption));
        connect(action, &QAction::triggered, this, [this, key] { RunToolbarKey(key); });
    }
    setWindowTitle(L("Caption"));
    chkBWork->setText(L("BWork"));
}

bool frmMacTimeOpenDoor::TimedOpeningInForce() const { return chkBWork->isChecked(); }

void frmMacTimeOpenDoor::RunToolbarKey(const QString &key)
{
    if (key == QLatin1String("cmdUpdate"))
        EditWeekday();
    else if (key == QLatin1String("cmdUpload"))
        ShowUploadWindow();
    else if (key == QLatin1String("cmdClose"))
        CloseItself(this);
}

// The selected fields fill the columns in order: iWeekId in 1, vWeekName in 2 and the six times in
// 3 to 8. SetGridFormat and EditWeekday depend on that order. A failed read is reported after the
// old rows have been cleared, so no outdated times stay on view.
void frmMacTimeOpenDoor::LoadData()
{
    // Column 1 holds the weekday number, never a tick.
    Grid->SetColBoolean(1, false);
    Grid->ClearRows();
    Recordset rs = ExecuteSql(QStringLiteral("select iWeekId,vWeekName,cBeginTime1,cEndTime1,cBeginTime2,cEndTime2,cBeginTime3,"
                                             "cEndTime3 from MJ_MacTimeOpenDoor order by iWeekId"),
                              QVariantList(), true);
    if (!rs.IsOpen()) {
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData"), kClosed);
        return;
    }
    if (rs.RecordCount() > 0) {
        // The rows sit below the second header row: fields from column 1 on.
        Grid->SetFixedRows(2);
        Grid->LoadRecordset(rs);
    }
    SetGridFormat();
    // Selects the first weekday, row 2 under the two header rows, unless the list is empty.
    if (Grid->Rows() > Grid->FixedRows())
        Grid->SetRow(Grid->FixedRows());
}

void frmMacTimeOpenDoor::SetGridFormat()
{
    Grid->SetCols(9);
    Grid->SetFixedRows(2);
    Grid->SetColBoolean(1, false);
    Grid->SetFormatString(L("FormarString"));
    Grid->SetMergeRow(0, true);
    Grid->SetMergeCol(1, true);
    Grid->SetMergeCol(2, true);
    static const char *const keys[] = {"Id", "Week", "Begin1", "End1", "Begin2", "End2", "Begin3", "End3"};
    // Fills the second header row; keys counts from 0 and columns from 1, so column 3 takes
    // keys[2], Begin1.
    for (int c = 1; c <= 8; ++c)
        Grid->SetTextMatrix(1, c, L(keys[c - 1]));
    Grid->SetColWidth(1, 1000);
    Grid->SetColWidth(2, 2000);
    for (int c = 3; c <= 8; ++c)
        Grid->SetColWidth(c, 1500);
}

// Needs the Change right. The list is reloaded whatever the dialog's outcome, also after a cancel
// or a failed read, and a successful reload puts the selection back on the first weekday.
void frmMacTimeOpenDoor::EditWeekday()
{
    if (!HasRight(gUserRights, kMacTimeOpenDoorFunction, RightKind::Change)) {
        ShowNoRight(RightKind::Change, QString::number(kMacTimeOpenDoorFunction));
        return;
    }
    // An empty list has no weekday to edit.
    if (Grid->Rows() <= Grid->FixedRows())
        return;
    // A selection inside the header falls back to the first weekday: with two fixed rows, Row() 1
    // gives 2 and Row() 5 stays 5.
    const int row = Grid->Row() >= Grid->FixedRows() ? Grid->Row() : Grid->FixedRows();
    auto *editor = new frmMacTimeOpen(this);
    editor->WeekId = Grid->TextMatrix(row, 1);
    editor->lblWeek->setText(Grid->TextMatrix(row, 2));
    // WeekId has to be in place by now, and the dialog is shown only if its row could be read, so
    // a failed read cannot end in saving over times the user never saw.
    if (editor->LoadWeekday())
        Ui::RunModal(editor);
    delete editor;
    LoadData();
}

// Needs the Add right, not Change. The check box state passed here is read again by the upload
// window when a run starts, since this widget is its parent.
void frmMacTimeOpenDoor::ShowUploadWindow()
{
    if (!HasRight(gUserRights, kMacTimeOpenDoorFunction, RightKind::Add)) {
        ShowNoRight(RightKind::Add, QString::number(kMacTimeOpenDoorFunction));
        return;
    }
    auto *window = new frmMacUpTimeOpenDoor(this);
    window->TimedOpening = TimedOpeningInForce();
    Ui::RunModal(window);
    delete window;
}
