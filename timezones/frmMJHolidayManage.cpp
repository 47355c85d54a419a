/*
 * Lists the access holidays and lets the user change one at a time, print, export or upload them.
 * LoadData keeps its result in m_list, which both the grid and the printed report take their rows
 * from. For a change, FillEditor copies the current holiday into a modal editor, the editor writes
 * to the database itself when OK is pressed, and the list is loaded again afterwards. Uploading is
 * handed to frmMacUpTime in its holiday mode.
 */
#include "timezones/frmMJHolidayManage.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Recordset.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "reports/ACRptEngine.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/TimeTextBox.h"
#include "shell/WindowRegistry.h"
#include "timezones/frmMacUpTime.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
constexpr int kMJHolidayManageFunction = 73;
// The in-force flag is shown, printed and exported as a word: 0 is off, any other value (none
// included) is on.
const QString kListSql = QStringLiteral("select cHolidayId,case when bWork=0 then cast(? as varchar(50)) else cast(? as varchar(50)) end"
                                        " as bWork,dBeginDate,dEndDate,mMemo from MJ_Holiday");
// Serves both as the editor's object name and as the section its texts are looked up in.
const QString kMJHolidayManageEditorSection = QStringLiteral("frmMJHolidayManageAdd");
QString MJHolidayManageEditorText(const char *key) { return LangText(kMJHolidayManageEditorSection, QLatin1String(key)); }
} // namespace

frmMJHolidayManageAdd::frmMJHolidayManageAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMJHolidayManageEditorSection);
    Label1 = NamedControl<QLabel>("Label1", this);
    txtMJHolidayId = NamedControl<QLineEdit>("txtMJHolidayId", this);
    // The number is the key cmdOK_Click saves under, so typing another one here would write over a
    // different holiday.
    txtMJHolidayId->setReadOnly(true);
    chkApply = NamedControl<QCheckBox>("chkApply", this);
    Label2 = NamedControl<QLabel>("Label2", this);
    dtpBeginD = NamedControl<QDateEdit>("dtpBeginD", this);
    txtBeginT = new TimeTextBox(this);
    txtBeginT->setObjectName(QStringLiteral("txtBeginT"));
    Label3 = NamedControl<QLabel>("Label3", this);
    dtpEndD = NamedControl<QDateEdit>("dtpEndD", this);
    txtEndT = new TimeTextBox(this);
    txtEndT->setObjectName(QStringLiteral("txtEndT"));
    Label4 = NamedControl<QLabel>("Label4", this);
    txtMemo = NamedControl<QPlainTextEdit>("txtMemo", this);
    // cmdOK_Click tests the same box again with FitsItsColumn before it saves.
    LimitToColumn(txtMemo, QStringLiteral("MJ_Holiday"), QStringLiteral("mMemo"));
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdClose = NamedControl<QPushButton>("cmdClose", this);
    for (QDateEdit *d : {dtpBeginD, dtpEndD}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtMJHolidayId, 0, 1);
    grid->addWidget(chkApply, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(dtpBeginD, 1, 1);
    grid->addWidget(txtBeginT, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(dtpEndD, 2, 1);
    grid->addWidget(txtEndT, 2, 2);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(txtMemo, 3, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdClose);
    grid->addLayout(buttons, 4, 0, 1, 3);
    // OK does not close the dialog by itself; cmdOK_Click calls accept only once the record is
    // saved.
    connect(cmdOK, &QPushButton::clicked, this, &frmMJHolidayManageAdd::cmdOK_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    setWindowTitle(MJHolidayManageEditorText("Caption"));
    Label1->setText(MJHolidayManageEditorText("HolidayId"));
    chkApply->setText(MJHolidayManageEditorText("BWork"));
    Label2->setText(MJHolidayManageEditorText("BeginDT"));
    Label3->setText(MJHolidayManageEditorText("EndDT"));
    Label4->setText(MJHolidayManageEditorText("Memo"));
    cmdOK->setText(MJHolidayManageEditorText("OK"));
    cmdClose->setText(MJHolidayManageEditorText("Close"));
}

void frmMJHolidayManageAdd::cmdOK_Click()
{
    // Only shows the message. The caller has to return after it, which leaves the editor open with
    // the input as typed.
    const auto refuse = [this](const char *key) {
        Ui::MsgBox(MJHolidayManageEditorText(key), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
    };
    const QString id = txtMJHolidayId->text().trimmed();
    // The number is still empty when FillEditor found no record, so an editor that was never
    // filled cannot be saved.
    if (id.isEmpty()) {
        refuse("ValidHolidayIdNeed");
        return;
    }
    // Tested before the times are joined to the dates, since the text of both boxes goes into the
    // date-time texts below.
    if (!txtBeginT->IsValid() || !txtEndT->IsValid()) {
        refuse("ValidDTNeed");
        return;
    }
    // Date and time are joined as text and read by the same function that reads the stored values.
    // Equal begin and end pass the test below; only an end before the begin is refused.
    const QDateTime begin = TextToDateTime(DateToText(dtpBeginD->date()) + QLatin1Char(' ') + txtBeginT->Text());
    const QDateTime end = TextToDateTime(DateToText(dtpEndD->date()) + QLatin1Char(' ') + txtEndT->Text());
    // A holiday that ends before it begins would be sent to the controllers as typed.
    if (!begin.isValid() || !end.isValid() || end < begin) {
        refuse("ValidDTNeed");
        return;
    }
    if (!FitsItsColumn(txtMemo))
        return;
    try {
        const qint64 number = id.toLongLong();
        // Update and insert share one path: an existing record is changed in place, and when there
        // is none a new one is added before the fields are set.
        Recordset rs = ExecuteSql(QStringLiteral("select * from MJ_Holiday where cHolidayId=?"), {number});
        // A query that gave no open recordset is turned into an exception, so it ends in the same
        // message as a failing SetValue or Update.
        if (!rs.IsOpen())
            throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
        if (rs.Eof())
            rs.AddNew();
        rs.SetValue(QStringLiteral("cHolidayId"), number);
        rs.SetValue(QStringLiteral("bWork"), chkApply->isChecked() ? 1 : 0);
        rs.SetValue(QStringLiteral("dBeginDate"), begin);
        rs.SetValue(QStringLiteral("dEndDate"), end);
        rs.SetValue(QStringLiteral("mMemo"), txtMemo->toPlainText().trimmed());
        rs.Update();
    } catch (const RuntimeError &e) {
        // The editor stays open after a failure, so nothing typed is lost and OK can be pressed
        // again.
        ShowErrorMessage(windowTitle(), cmdOK->text(), e);
        return;
    }
    // Reached only after Update went through; a failed save returns above without touching the
    // connection.
    ReopenConnection();
    accept();
}

frmMJHolidayManage::frmMJHolidayManage(QWidget *parent)
    : ListWindow(QStringLiteral("frmMJHolidayManage"), kMJHolidayManageFunction, parent)
{
    // Each command is registered with the right it needs. Upload asks for the Add right, and the 0
    // of Close stands for no right.
    AddCommand(QStringLiteral("cmdUpdate"), QStringLiteral("Update"), RightKind::Change, [this] { cmdUpdate_Click(); });
    AddCommand(QStringLiteral("cmdUp"), QStringLiteral("Upload"), RightKind::Add, [this] { cmdUp_Click(); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { cmdPrint_Click(); });
    AddCommand(QStringLiteral("cmdExport"), QStringLiteral("Export"), RightKind::Export, [this] { cmdExport_Click(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
    SetCountOpener(QStringLiteral(":["));
    // Holidays change only through the editor.
    Grid()->SetEditableCols({});
    // Comes last, when the count opener and the read-only columns are already set. Inside a
    // constructor the call runs this class's LoadData, even if a derived class overrides it.
    LoadData();
}

void frmMJHolidayManage::LoadData()
{
    // Column 1 holds the holiday number here, never a tick.
    Grid()->SetColBoolean(1, false);
    Grid()->ClearRows();
    // The two texts fill the placeholders of kListSql in order, so the word for "off" must come
    // first.
    m_list = ExecuteSql(kListSql, {Text(QStringLiteral("NotInForce")), Text(QStringLiteral("InForce"))}, true);
    if (!m_list.IsOpen()) {
        // After a failed query the grid stays empty and m_list stays closed, which makes
        // PrepareReport return false.
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData"),
                         RuntimeError(ErrNo::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed.")));
        return;
    }
    if (m_list.RecordCount() > 0) {
        Grid()->LoadRecordset(m_list);
        // The last row becomes the current one, and so the one an update opens unless the user
        // picks another.
        Grid()->SetRow(Grid()->Rows() - 1);
    }
    // Count and format are also set for an empty list, so the window never keeps those of an
    // earlier load.
    ShowCount(m_list.RecordCount());
    FormatGrid();
}

void frmMJHolidayManage::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetCols(6);
    grid->SetColBoolean(1, false);
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    grid->SetRowHeightMin(300);
    // One width for each of the five fields of kListSql, in its order. Field 0 sits in grid column
    // 1, hence the c - 1.
    const int widths[] = {2000, 2000, 3000, 3000, 5000};
    for (int c = 1; c <= 5; ++c)
        grid->SetColWidth(c, widths[c - 1]);
}

// Goes through the registered command instead of calling cmdUpdate_Click, so a double-click is
// handled like the toolbar button, with the same right.
void frmMJHolidayManage::GridDoubleClicked(int) { RunCommand(QStringLiteral("cmdUpdate")); }

void frmMJHolidayManage::FillEditor(frmMJHolidayManageAdd *editor) const
{
    CoolGrid *grid = Grid();
    // Row 0 is the heading. With no data row current, the last one is taken; cmdUpdate_Click has
    // made sure that there is one.
    const int row = grid->Row() >= 1 ? grid->Row() : grid->Rows() - 1;
    const QString id = grid->TextMatrix(row, 1).trimmed();
    // The record is read again because the list carries bWork as a translated word, from which the
    // flag cannot be taken.
    Recordset rs = ExecuteSql(QStringLiteral("select * from MJ_Holiday where cHolidayId=?"), {id.toLongLong()});
    if (!rs.IsOpen() || rs.Eof())
        return;
    // All fields share one try block, so a field that fails also leaves the controls after it
    // unfilled.
    try {
        editor->txtMJHolidayId->setText(rs.Text(QStringLiteral("cHolidayId")));
        const QString work = rs.Text(QStringLiteral("bWork")).trimmed();
        // Same rule as in the list and in the upload command: only 0 or false is off, and an empty
        // flag shows as ticked.
        editor->chkApply->setChecked(!(work == QLatin1String("0") || work.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0));
        // Today and empty times are set first, so a stored date that is missing or unreadable
        // leaves these defaults in place.
        editor->dtpBeginD->setDate(QDate::currentDate());
        editor->dtpEndD->setDate(QDate::currentDate());
        editor->txtBeginT->SetText(QString());
        editor->txtEndT->SetText(QString());
        const QDateTime begin = TextToDateTime(rs.Text(QStringLiteral("dBeginDate")));
        if (begin.isValid()) {
            editor->dtpBeginD->setDate(begin.date());
            // Seconds are dropped: a stored 08:30:45 shows as 08:30 and is saved without seconds
            // on the next OK.
            editor->txtBeginT->SetText(begin.time().toString(QStringLiteral("HH:mm")));
        }
        const QDateTime end = TextToDateTime(rs.Text(QStringLiteral("dEndDate")));
        if (end.isValid()) {
            editor->dtpEndD->setDate(end.date());
            editor->txtEndT->SetText(end.time().toString(QStringLiteral("HH:mm")));
        }
        editor->txtMemo->setPlainText(rs.Text(QStringLiteral("mMemo")));
    } catch (const RuntimeError &) {
        // A field that cannot be read leaves its control as it is.
    }
}

void frmMJHolidayManage::cmdUpdate_Click()
{
    // With only the heading row there is no holiday to edit.
    if (Grid()->Rows() <= 1)
        return;
    auto *editor = new frmMJHolidayManageAdd(this);
    FillEditor(editor);
    Ui::RunModal(editor);
    delete editor;
    // Loads again however the editor was closed, since its result is not looked at.
    LoadData();
}

void frmMJHolidayManage::cmdUp_Click()
{
    auto *window = new frmMacUpTime(this);
    // Mode is set before Prepare so that it is in place when the window sets itself up.
    window->Mode = QStringLiteral("MJHoliday");
    window->Prepare();
    Ui::RunModal(window);
    delete window;
}

bool frmMJHolidayManage::PrepareReport(ACRptEngine &engine) const
{
    if (!m_list.IsOpen() || m_list.RecordCount() == 0)
        return false;
    engine.Init();
    // The report gets the recordset of the last LoadData, so it prints what the list shows without
    // a new query.
    engine.AddDataSet(QStringLiteral("frmMJHolidayManage"), m_list);
    // There is a template for each language. gAppPath is joined without a separator and therefore
    // has to end with one.
    engine.SetReportFile(gAppPath + QStringLiteral("Reports/") + gLanguage + QStringLiteral("/frmMJHolidayManage.apt"));
    return true;
}

void frmMJHolidayManage::cmdPrint_Click()
{
    try {
        ACRptEngine engine;
        if (PrepareReport(engine))
            engine.Preview(this);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdPrint_Click"), e);
    }
}

void frmMJHolidayManage::cmdExport_Click() { RunExportWindow(this, QStringLiteral("frmMJHolidayManage")); }
