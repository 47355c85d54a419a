/*
 * Lists the registered controllers and runs the commands that edit, delete, query and configure
 * them. The constructor registers each button under a key, with its right and its handler; other
 * code reaches the same commands through RunCommand. Commands sent to a controller take their
 * address from the current row, while deletion works on the ticked rows. They go through
 * RunExchange, whose outcome selects the message and whose reply stays in m_exchange for the
 * caller to read. A reading of run information passes through m_runInfo from cmdView_Click to
 * ShowRunInformation.
 */
#include "controllers/frmMacInfo.h"

#include "controllers/DoorParameters.h"

#include "controllers/ControllerRegister.h"
#include "controllers/frmMacAdd.h"
#include "controllers/frmMacFindNet.h"
#include "controllers/frmMacReadInfo.h"
#include "core/Codes.h"
#include "core/ControllerSettings.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/SchemaInfo.h"
#include "core/TextRules.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "reports/ACRptEngine.h"
#include "platform/Ui.h"
#include "shell/DeviceResultLines.h"
#include "shell/WindowRegistry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSqlDatabase>

namespace {
constexpr int kMacInfoFunction = 4;

// The deletion of one controller: door-level statements (by door id), then controller-level ones
// (by controller id), each with the message of its failure.
struct DeleteStep {
    // All three are text literals: the table and column are placed into the SQL, and errorKey is
    // looked up in the language texts when the step fails.
    const char *table;
    const char *column;
    const char *errorKey;
};
// The column is kept with each table because CardTempPower calls it vDoorId where the others use
// cDoorId.
const DeleteStep kDoorSteps[] = {
    {"MJ_MacPower", "cDoorId", "DeleErr1"},       {"CardTempPower", "vDoorId", "DeleErr12"},
    {"MJ_MacFirstOpenDoor", "cDoorId", "DeleErr2"}, {"MJ_MacPassword", "cDoorId", "DeleErr3"},
    {"MJ_MacMapDoor", "cDoorId", "DeleErr4"},
};
// MJ_MacInfo stands last, so the controller's own row goes after the rows kept under its id. A new
// table with a cMacId column belongs before it, with an error key of its own.
const DeleteStep kControllerSteps[] = {
    {"MJ_ReadInfo", "cMacId", "DeleErr5"},  {"MJ_DoorInfo", "cMacId", "DeleErr6"},
    {"MJ_MoreTool", "cMacId", "DeleErr7"},  {"MJ_MacExtensionBoard", "cMacId", "DeleErr8"},
    {"PatrolReader", "cMacId", "DeleErr9"}, {"MessageAddr", "cMacId", "DeleErr10"},
    {"MealReader", "cMacId", "DeleErr11"},  {"MJ_LiftPowerInfo", "cMacId", "DeleErr13"},
    {"MJ_MacInfo", "cMacId", "DeleErr15"},
};

// A stored number as the upload sends it; RuntimeError (TypeMismatch) when it is none.
qint64 StoredNumber(const QString &text, const char *what)
{
    qint64 n = 0;
    if (!ReadWholeNumber(text, &n))
        throw RuntimeError(ErrNo::TypeMismatch, QStringLiteral("Type mismatch: %1 \"%2\"").arg(QLatin1String(what), text));
    return n;
}

// A command's message names the controller it went to: with several controllers listed, the
// operator sees which one answered.
QString Reached(const ControllerAddress &target, const QString &text)
{
    return DeviceOutcomeLine(text, target.macId, target.serial, LogBracket::BeforeSpaced);
}
} // namespace

frmMacInfo::frmMacInfo(QWidget *parent) : ListWindow(QStringLiteral("frmMacInfo"), kMacInfoFunction, parent)
{
    using R = int;
    // R(0) stands where a command is given no right of its own. For the network search this is
    // enough, because that window checks the rights at its own buttons.
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), RightKind::Open, [this] { LoadData(); });
    AddCommand(QStringLiteral("cmdInsert"), QStringLiteral("Add"), RightKind::Add, [this] { NewController(); });
    AddCommand(QStringLiteral("cmdUpdate"), QStringLiteral("Update"), RightKind::Change, [this] { EditController(); });
    AddCommand(QStringLiteral("cmdDelete"), QStringLiteral("Dele"), RightKind::Delete, [this] { DeleteController(); });
    AddCommand(QStringLiteral("cmdView"), QStringLiteral("ReadInfo"), R(0), [this] { cmdView_Click(); });
    // Commands that change what a controller holds need the change or delete right.
    AddCommand(QStringLiteral("cmdSetTime"), QStringLiteral("SetTime"), RightKind::Change, [this] { cmdSetTime_Click(); });
    AddCommand(QStringLiteral("cmdUpMacInfo"), QStringLiteral("Upload"), RightKind::Change, [this] { cmdUpMacInfo_Click(); });
    AddCommand(QStringLiteral("cmdClearPower"), QStringLiteral("Clear"), RightKind::Delete, [this] { cmdClearPower_Click(); });
    AddCommand(QStringLiteral("cmdFindNetMac"), QStringLiteral("FindNet"), R(0), [this] { OpenNetworkSearch(); });
    AddCommand(QStringLiteral("cmdExport"), QStringLiteral("Export"), RightKind::Export, [this] { ExportControllerList(); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { cmdPrint_Click(); });
    AddCommand(QStringLiteral("cmdAll"), QStringLiteral("SeleAll"), R(0), [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdDsappear"), QStringLiteral("DeleAll"), R(0), [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), R(0), [this] { CloseWindow(); });
    // The order of the columns is relied on throughout: the empty first one becomes the tick
    // column 1, followed by id 2, serial 3, connection type 4, address 5, port 6 and description
    // 7. The query has to be set before LoadData runs.
    gListSql = QStringLiteral("select '',cMacId,cMacSn,vConnType,vIP,vCom,vExposition from MJ_MacInfo");
    LoadData();
}

// Goes through the command key and does not call LoadData directly, so a refresh asked for by
// another window takes the same way as the button.
void frmMacInfo::cmdFind_Click() { RunCommand(QStringLiteral("cmdFind")); }

void frmMacInfo::LoadData()
{
    // The controller that was current stays current through a reload (after an edit, say), so
    // that the next command reaches the row the operator chose; otherwise the last row is current,
    // as the list's record pointer is after a load.
    const int before = Grid()->Row();
    const QString current = before >= 1 && before < Grid()->Rows() ? Grid()->TextMatrix(before, 2).trimmed() : QString();
    ListWindow::LoadData();
    // The last row is the fallback. With only the heading row this gives 0, and the test at the
    // end then leaves the current row alone.
    int row = Grid()->Rows() - 1;
    // The row is found again by controller id and not by its number, since rows added or deleted
    // in between shift the numbers.
    for (int r = 1; !current.isEmpty() && r < Grid()->Rows(); ++r)
        if (Grid()->TextMatrix(r, 2).trimmed() == current) {
            row = r;
            break;
        }
    if (row >= 1)
        Grid()->SetRow(row);
}

void frmMacInfo::FormatGrid()
{
    CoolGrid *grid = Grid();
    // Seven query columns plus column 0 in front of them make eight.
    grid->SetCols(8);
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    grid->SetRowHeightMin(300);
    grid->SetColWidth(1, 500);
    for (int c = 2; c <= 6; ++c)
        grid->SetColWidth(c, 2000);
    grid->SetColWidth(7, 4000);
    grid->SetColAlignment(7, CoolGrid::LeftCenter);
    // Column 1 is filled from the empty text in the query and shown as a tick box;
    // DeleteController reads it through IsTicked.
    grid->SetColBoolean(1, true);
}

void frmMacInfo::GridDoubleClicked(int) { RunCommand(QStringLiteral("cmdUpdate")); }

void frmMacInfo::closeEvent(QCloseEvent *event)
{
    // An exchange or a deletion that is still running uses this window's members, so the close
    // waits until its Scope has ended.
    if (m_deferral.Defer(event))
        return;
    ListWindow::closeEvent(event);
}

bool frmMacInfo::HasRows() const { return Grid()->Rows() > 1; }

// Row 0 is the heading, so without a current data row the result is an empty address. The 2 is the
// column of the controller id, where the address columns begin.
ControllerAddress frmMacInfo::CurrentTarget() const
{
    const int row = Grid()->Row();
    return row >= 1 ? TargetOfRow(Grid(), row, 2) : ControllerAddress();
}

void frmMacInfo::SetCommandEnabled(const QString &key, bool enabled)
{
    // A key without an action is passed over quietly.
    if (QAction *action = Command(key))
        action->setEnabled(enabled);
}

// Every command to a controller goes through here, so closing is deferred for each of them. The
// Scope ends on an exception too, which the callers catch and report.
ExchangeOutcome frmMacInfo::RunExchange(const ControllerAddress &target, const QString &command)
{
    CloseDeferral::Scope wait(m_deferral);
    return m_exchange.ExchangeWithController(target, command);
}

void frmMacInfo::NewController()
{
    QString code;
    try {
        // The code is fetched before the editor is built; if that fails, the error is shown and no
        // editor opens with an empty id.
        code = GetNextCode(QStringLiteral("prcMacId"));
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("NewController"), e);
        return;
    }
    m_lastNewCode = code;
    frmMacAdd editor(this);
    editor.txtId->setText(code);
    Ui::RunModal(&editor);
}

void frmMacInfo::EditController()
{
    if (!HasRows() || Grid()->Row() < 1)
        return;
    const int row = Grid()->Row();
    frmMacAdd editor(this);
    editor.txtId->setText(Grid()->TextMatrix(row, 2));
    editor.txtSN->setText(Grid()->TextMatrix(row, 3));
    const QString conn = Grid()->TextMatrix(row, 4).trimmed();
    const QString address = Grid()->TextMatrix(row, 5).trimmed();
    const QString port = Grid()->TextMatrix(row, 6).trimmed();
    // The stored text decides which fields are filled. For RS232/485 the port column holds the
    // name of a serial port and the address is not used; for the other two it holds a port number
    // beside an address or host name. Any other text leaves the editor's connection as it starts.
    if (conn == QLatin1String("RS232/485")) {
        editor.SelectConnection(frmMacAdd::Connection::SerialLine);
        editor.SetPortCell(port);
    } else if (conn == QLatin1String("TCP/IP")) {
        editor.SelectConnection(frmMacAdd::Connection::Tcp);
        editor.txtIp->setText(address);
        editor.txtIpCom->setText(port);
    } else if (conn == QLatin1String("NET")) {
        editor.SelectConnection(frmMacAdd::Connection::Net);
        editor.txtNetIp->setText(address);
        editor.txtNetCom->setText(port);
    }
    editor.txtExposition->setText(Grid()->TextMatrix(row, 7));
    Ui::RunModal(&editor);
}

void frmMacInfo::OpenNetworkSearch()
{
    frmMacFindNet search(this);
    Ui::RunModal(&search);
}

void frmMacInfo::ExportControllerList()
{
    RunExportWindow(this, QStringLiteral("frmMacInfo"));
}

void frmMacInfo::cmdPrint_Click()
{
    // The report is fed from the list's own data, so there must be a query and at least one row.
    if (gListSql.isEmpty() || !HasRows())
        return;
    try {
        ACRptEngine engine;
        engine.Init();
        engine.AddDataSet(QStringLiteral("MacInfo"), Data());
        engine.SetReportFile(gAppPath + QStringLiteral("Reports/") + gLanguage + QStringLiteral("/MacInfo.apt"));
        engine.Preview(this);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdPrint_Click"), e);
    }
}

void frmMacInfo::cmdClearPower_Click()
{
    if (!HasRows())
        return;
    // The target is read before the question is asked, so the controller named in the question is
    // the one that gets the command, even if the current row changes meanwhile.
    const ControllerAddress target = CurrentTarget();
    if (!AskYesNo(Reached(target, Text(QStringLiteral("ClearAsk")))))
        return;
    try {
        switch (RunExchange(target, QStringLiteral("2A"))) {
        case ExchangeOutcome::DeviceError: ShowError(Reached(target, Text(QStringLiteral("ClearErr2")))); break;
        case ExchangeOutcome::Ok: ShowSuccess(Reached(target, Text(QStringLiteral("ClearOk")))); break;
        case ExchangeOutcome::NoAnswer: ShowError(Reached(target, Text(QStringLiteral("ClearErr1")))); break;
        }
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdClearPower_Click"), e);
    }
}

// Deletes every ticked controller, each in a transaction of its own. The first failure ends the
// run with that step's message; controllers deleted before it stay deleted, while the failed one
// is rolled back.
void frmMacInfo::DeleteController()
{
    if (!HasRows())
        return;
    if (!AskYesNo(Text(QStringLiteral("DeleAsk"))))
        return;
    // The loop below processes events, so a close request can arrive in the middle of it; this
    // holds the request until the deletion has ended.
    CloseDeferral::Scope wait(m_deferral);
    // The tables of later parts of the program are emptied only where they exist.
    QSet<QString> tables;
    // Which tables exist is asked once for the whole run, not again for each door and controller.
    for (const DeleteStep &s : kDoorSteps)
        if (TableExists(QString::fromLatin1(s.table)))
            tables.insert(QString::fromLatin1(s.table));
    for (const DeleteStep &s : kControllerSteps)
        if (TableExists(QString::fromLatin1(s.table)))
            tables.insert(QString::fromLatin1(s.table));
    bool anyTicked = false;
    const int rows = Grid()->Rows();
    for (int row = 1; row < rows; ++row) {
        // Lets the window repaint between controllers. It runs outside the transactions, which
        // begin and end inside DeleteOneController.
        QCoreApplication::processEvents();
        if (!Grid()->IsTicked(row))
            continue;
        anyTicked = true;
        const QString failed = DeleteOneController(Grid()->TextMatrix(row, 2), tables);
        if (!failed.isEmpty()) {
            ShowError(Text(failed));
            return;
        }
    }
    if (!anyTicked) {
        ShowError(Text(QStringLiteral("MacSele")));
        return;
    }
    ShowSuccess(Text(QStringLiteral("DeleOK")));
    // The connection is reopened before the reload, so the list is read after the deletions and
    // through the renewed connection.
    ReopenConnection();
    LoadData();
}

// Returns an empty string when the controller is gone, or else the language key of the failure.
// After a failed step everything done for this controller is rolled back, so it is removed
// completely or not at all.
QString frmMacInfo::DeleteOneController(const QString &macId, const QSet<QString> &tables)
{
    QSqlDatabase db = SharedDb();
    if (!db.transaction())
        return QStringLiteral("DeleErr14");
    // Each exit after the transaction has begun must go through here, or the transaction would
    // stay open and take in later statements.
    const auto fail = [&db](const char *key) {
        db.rollback();
        return QString::fromLatin1(key);
    };
    Recordset doors = ExecuteSql(QStringLiteral("select cDoorId from MJ_DoorInfo where cMacId=?"), {macId});
    if (!doors.IsOpen())
        return fail("DeleErr14");
    // The door ids are copied out first, because MJ_DoorInfo itself is emptied below and the
    // door-level deletes need the ids.
    QStringList doorIds;
    for (; !doors.Eof(); doors.MoveNext())
        doorIds << doors.Text(0).trimmed();
    for (const QString &door : doorIds) {
        for (const DeleteStep &s : kDoorSteps) {
            if (!tables.contains(QString::fromLatin1(s.table)))
                continue;
            // Table and column names cannot be bound as values, so they are put in from the
            // constant steps; the id is bound.
            ExecuteSql(QStringLiteral("delete from %1 where %2=?").arg(QLatin1String(s.table), QLatin1String(s.column)), {door});
            if (!gLastSqlOk)
                return fail(s.errorKey);
        }
    }
    for (const DeleteStep &s : kControllerSteps) {
        if (!tables.contains(QString::fromLatin1(s.table)))
            continue;
        ExecuteSql(QStringLiteral("delete from %1 where %2=?").arg(QLatin1String(s.table), QLatin1String(s.column)), {macId});
        if (!gLastSqlOk)
            return fail(s.errorKey);
    }
    // A refused commit counts as a failure like any other and shares its key with the last delete
    // step.
    if (!db.commit())
        return fail("DeleErr15");
    return QString();
}

void frmMacInfo::cmdSetTime_Click()
{
    // The button stays off while the exchange runs, so a second click cannot start another one.
    SetCommandEnabled(QStringLiteral("cmdSetTime"), false);
    try {
        if (HasRows()) {
            const ControllerAddress target = CurrentTarget();
            // The workstation's clock is read just before sending, so the time in the command is
            // as fresh as possible.
            const QString command = QStringLiteral("19") + ClockCommandData(WorkstationNow());
            switch (RunExchange(target, command)) {
            case ExchangeOutcome::DeviceError: ShowError(Reached(target, Text(QStringLiteral("SetTimeErr2")))); break;
            case ExchangeOutcome::Ok: {
                // Read again after the answer: the message shows the time at which the controller
                // confirmed, which can be slightly later than the time sent.
                const QDateTime now = WorkstationNow();
                ShowSuccess(Reached(target, Text(QStringLiteral("SetTimeOk"))) + QStringLiteral("\r\n") + DateToText(now.date())
                            + QLatin1Char(' ') + TimeToText(now.time()));
                break;
            }
            case ExchangeOutcome::NoAnswer: ShowError(Reached(target, Text(QStringLiteral("SetTimeErr1")))); break;
            }
        }
    } catch (const RuntimeError &e) {
        // Turned on before the message is shown, so the button is not left off while the message
        // is open; the same call at the end covers the ways without an exception.
        SetCommandEnabled(QStringLiteral("cmdSetTime"), true);
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdSetTime_Click"), e);
    }
    SetCommandEnabled(QStringLiteral("cmdSetTime"), true);
}

void frmMacInfo::cmdView_Click()
{
    if (!HasRows())
        return;
    SetCommandEnabled(QStringLiteral("cmdView"), false);
    try {
        const ControllerAddress target = CurrentTarget();
        // Cleared before asking, so that a failed reading leaves only the id and serial here and
        // nothing from the controller read before.
        m_runInfo = RunInfo();
        m_runInfo.macId = target.macId;
        m_runInfo.serial = target.serial;
        switch (RunExchange(target, QStringLiteral("18"))) {
        case ExchangeOutcome::DeviceError:
            ShowError(Reached(target, Text(QStringLiteral("ReadErr2"))));
            SetCommandEnabled(QStringLiteral("cmdView"), true);
            return;
        case ExchangeOutcome::NoAnswer:
            ShowError(Reached(target, Text(QStringLiteral("ReadErr1"))));
            SetCommandEnabled(QStringLiteral("cmdView"), true);
            return;
        case ExchangeOutcome::Ok:
            break;
        }
        pubOpterDerviceMJ &device = m_exchange.Device();
        // The reply must be read before another exchange is run, because m_exchange keeps only the
        // last one.
        const QString reply = m_exchange.LastReply();
        // The fields are collected in a copy that replaces m_runInfo only after all of them have
        // been checked, so an exception on the way leaves no half-filled reading.
        RunInfo info = m_runInfo;
        info.clock = device.MJGetTimeFromRunInfo(reply);
        info.records = device.MJGetCountRecordsFromRunInfo(reply);
        info.rights = device.MJGetPowersFromRunInfo(reply);
        info.modes = device.MJGetDoorCommRunInfo(reply);
        info.delays = device.MJGetDoorDlayRunInfo(reply);
        info.protocol = device.MJGetCardProtocolRunInfo(reply);
        // Our parsers give "" for a reply too short for them: that is an error, not a reading.
        for (const QString *field : {&info.clock, &info.records, &info.rights, &info.modes, &info.delays, &info.protocol})
            if (field->isEmpty())
                throw RuntimeError(ErrNo::InvalidProcedureCall,
                                   QStringLiteral("The controller's reply is too short: ") + reply);
        const QDateTime clock = QDateTime::fromString(info.clock, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The weekday is added only to a clock that can be read as a date, with Monday as 1 and
        // Sunday as 7. Any other text is shown as the controller gave it.
        if (clock.isValid())
            info.clock += QStringLiteral("  ") + GetWeekdayText(clock.date().dayOfWeek());
        // Turns the count into a plain number; text that is not a whole number throws and is
        // reported below.
        info.records = QString::number(StoredNumber(info.records, "record count"));
        m_runInfo = info;
        SetCommandEnabled(QStringLiteral("cmdView"), true);
        ShowRunInformation();
    } catch (const RuntimeError &e) {
        SetCommandEnabled(QStringLiteral("cmdView"), true);
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdView_Click"), e);
    }
}

void frmMacInfo::ShowRunInformation()
{
    // Every text is made before the window is filled, so a bad field never shows half a reading.
    const int type = ControllerType(m_runInfo.serial);
    QString modes, delays;
    const QString second = Text(QStringLiteral("Second"));
    if (DoorCount(type) > 0) {
        for (int door = 1; door <= DoorCount(type); ++door) {
            // The helpers find a door's field by an id ending in its number, so "-1" to "-n" are
            // enough here and no stored door id is needed.
            const QString id = QStringLiteral("-%1").arg(door);
            const QString doorText = Text(QStringLiteral("Door%1").arg(door));
            modes += doorText + QLatin1Char(':') + GetDoorOpenTypeText(id, m_runInfo.modes);
            delays += doorText + QLatin1Char(':') + GetDoorHexField(id, m_runInfo.delays) + second + QLatin1Char(';');
        }
    } else if (type == 6) {
        // Type 6 is a lift and has no doors to go through, so its mode is a fixed one and its
        // delay is read from the first door's field.
        modes = GetOpenTypeText(3);
        delays = GetDoorHexField(QStringLiteral("-1"), m_runInfo.delays) + second + QLatin1Char(';');
    }
    frmMacReadInfo window(this);
    window.lblMacId->setText(m_runInfo.macId);
    window.lblMacSn->setText(m_runInfo.serial);
    window.lblRecordCount->setText(m_runInfo.records);
    window.lblPowers->setText(m_runInfo.rights);
    window.lblDateTime->setText(m_runInfo.clock);
    window.lblCardProtocol->setText(QStringLiteral("WG") + m_runInfo.protocol);
    window.lblDoorComm->setText(modes);
    window.lblDoorDlay->setText(delays);
    Ui::RunModal(&window);
}

void frmMacInfo::cmdUpMacInfo_Click()
{
    SetCommandEnabled(QStringLiteral("cmdUpMacInfo"), false);
    try {
        UploadControllerParameters();
    } catch (const RuntimeError &e) {
        SetCommandEnabled(QStringLiteral("cmdUpMacInfo"), true);
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdUpMacInfo_Click"), e);
    }
    SetCommandEnabled(QStringLiteral("cmdUpMacInfo"), true);
}

// Sends the stored settings to the current controller. A lift gets one "22" command; other types
// get one command for each door in MJ_DoorInfo. The success message comes once, after the last
// command has been confirmed.
void frmMacInfo::UploadControllerParameters()
{
    if (!HasRows())
        return;
    // The connection is read once: a row changed meanwhile cannot send the rest elsewhere.
    const ControllerAddress target = CurrentTarget();
    const QString id = target.macId;
    const QString serial = target.serial;
    // Shows the message for a failed exchange and returns true only for Ok, so the callers need
    // only stop on false.
    const auto report = [this, &target](ExchangeOutcome outcome) {
        if (outcome == ExchangeOutcome::DeviceError)
            ShowError(Reached(target, Text(QStringLiteral("UploadErr2"))));
        else if (outcome == ExchangeOutcome::NoAnswer)
            ShowError(Reached(target, Text(QStringLiteral("UploadErr1"))));
        return outcome == ExchangeOutcome::Ok;
    };
    pubOpterDerviceMJ &device = m_exchange.Device();
    if (serial.left(2) == QLatin1String("06")) {
        // Delay 6 and password "00" are sent when nothing is stored for the lift. The password
        // byte becomes "01" only when the stored value is exactly "1".
        QString delay = QStringLiteral("6");
        QString password = QStringLiteral("00");
        const QString stored = GetLiftInfoValue(id, QStringLiteral("iLiftDelay"));
        if (!stored.isEmpty())
            delay = stored;
        if (GetLiftInfoValue(id, QStringLiteral("bLiftPassword")) == QLatin1String("1"))
            password = QStringLiteral("01");
        const qint64 value = StoredNumber(delay, "lift delay");
        // "22" carries the delay in two bytes.
        if (value < 0 || value > 65535)
            throw RuntimeError(ErrNo::Overflow, QStringLiteral("Overflow: lift delay %1").arg(delay));
        // The command is ten bytes long: three at the start, two for the delay, two zero bytes,
        // one for the password and two more zero bytes. The delay must therefore fill exactly two
        // bytes, or the password byte would move.
        const QString command = QStringLiteral("220000") + device.NumToStrHex(qint32(value), 2) + QStringLiteral("0000")
                                + password + QStringLiteral("0000");
        if (report(RunExchange(target, command)))
            ShowSuccess(Reached(target, Text(QStringLiteral("UploadOK"))));
        return;
    }
    Recordset doors = ExecuteSql(QStringLiteral("select cDoorId,CommandWay,Delay,bChnShow,bReaderBuzzer from MJ_DoorInfo where cMacId=?"),
                                 {id});
    // The serial fixes the type once for all doors, and the type helps to decide how each door's
    // command is built.
    const int type = ControllerType(serial);
    for (; !doors.Eof(); doors.MoveNext()) {
        const DoorParameters door{doors.Text(QStringLiteral("cDoorId")).trimmed(), doors.Text(QStringLiteral("CommandWay")),
                                  doors.Text(QStringLiteral("Delay")), doors.Text(QStringLiteral("bChnShow")),
                                  doors.Text(QStringLiteral("bReaderBuzzer"))};
        const QString command = DoorParameterCommand(device, type, door);
        // The first door that fails ends the upload after its message. Doors sent before it keep
        // their new settings, and the upload can be run again from the start.
        if (!report(RunExchange(target, command)))
            return;
    }
    ShowSuccess(Reached(target, Text(QStringLiteral("UploadOK"))));
}
