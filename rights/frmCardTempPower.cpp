/*
 * Lists the door rights of temporary cards and loads them onto the controllers. A search keeps its
 * SQL and values so that the list can be read again. An upload goes controller by controller:
 * UploadRun walks the ids from Controllers, UploadController clears one and sends its rights door
 * by door under a running index, and cmdUpPower reads and sends a single right. A deletion clears
 * the controllers, removes the ticked rows from CardTempPower and uploads what is left. m_running
 * keeps these runs from overlapping, while m_stopFlag asks an upload to end before its next
 * controller.
 */
#include "rights/frmCardTempPower.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/RuntimeError.h"
#include "shell/frmQFind.h"
#include "reports/ACRptEngine.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "rights/TempPowerCommands.h"
#include "rights/frmCardTempPowerSet.h"
#include "shell/VisibleLists.h"
#include "shell/WindowRegistry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Serves as the section of the window's texts, the export name, the data set name of the report
// and the report's file name, so a change here reaches all four.
const QString kCardTempPowerSection = QStringLiteral("frmCardTempPower");
constexpr int kCardTempPowerFunction = 75;
// Ten columns of the query in cmdFind_Click plus the leading column 0: the tick box is column 1
// and CTP.cId column 2, which cmdDelePower_Click reads by number.
constexpr int kCols = 11;

ControllerAddress AddressOfCardTempPowerRow(const Recordset &rs)
{
    // Reads its fields by name, so each query whose rows come here must select cMacId, cMacSn,
    // vConnType, vIp and vCom.
    ControllerAddress a;
    a.macId = rs.Text(QStringLiteral("cMacId")).trimmed();
    a.serial = rs.Text(QStringLiteral("cMacSn")).trimmed();
    a.connType = rs.Text(QStringLiteral("vConnType")).trimmed();
    a.address = rs.Text(QStringLiteral("vIp")).trimmed();
    a.port = rs.Text(QStringLiteral("vCom")).trimmed();
    return a;
}

// Shows the refusal itself, so callers just return without a message of their own.
bool TestUploadRight()
{
    if (HasRight(gUserRights, kCardTempPowerFunction, RightKind::Add))
        return true;
    ShowNoRight(RightKind::Add, QString::number(kCardTempPowerFunction));
    return false;
}
} // namespace

frmCardTempPower::frmCardTempPower(QWidget *parent) : ListWindow(kCardTempPowerSection, kCardTempPowerFunction, parent)
{
    SetCountKey(QStringLiteral("Tip2"));
    SetCountOpener(QStringLiteral(":["));
    // The handlers test their own rights, so a call from another action is tested as a click is.
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), 0, [this] { cmdFind_Click(); });
    // cmdPower_Click makes no right test of its own, so this command hands its right to
    // AddCommand, as the export does.
    AddCommand(QStringLiteral("cmdPower"), QStringLiteral("PowerManage"), RightKind::Add, [this] { cmdPower_Click(); });
    AddCommand(QStringLiteral("cmdUpPower"), QStringLiteral("UpPower"), 0, [this] { cmdUpPower_Click(); });
    AddCommand(QStringLiteral("cmdStopPower"), QStringLiteral("StopUp"), 0, [this] { cmdStopPower_Click(); });
    AddCommand(QStringLiteral("cmdDelePower"), QStringLiteral("DelePower"), 0, [this] { cmdDelePower_Click(); });
    AddCommand(QStringLiteral("cmdTo"), QStringLiteral("Export"), RightKind::Export,
               [this] { RunExportWindow(this, kCardTempPowerSection); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), 0, [this] { cmdPrint_Click(); });
    AddCommand(QStringLiteral("cmdAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdAllDel"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });

    Frame1 = NamedControl<QFrame>("Frame1", this);
    Label2 = NamedControl<QLabel>("Label2", Frame1);
    cmbDoor = NamedControl<QComboBox>("cmbDoor", Frame1);
    cmbDoor->setMinimumWidth(CoolGrid::TwipsToPixels(2000));
    Label4 = NamedControl<QLabel>("Label4", Frame1);
    txtEmpId = NamedControl<QLineEdit>("txtEmpId", Frame1);
    txtEmpId->setMaxLength(20);
    CmdBrowse = NamedControl<QPushButton>("CmdBrowse", Frame1);
    CmdBrowse->setText(QStringLiteral("..."));
    auto *filters = new QHBoxLayout(Frame1);
    for (QWidget *w : std::initializer_list<QWidget *>{Label2, cmbDoor, Label4, txtEmpId, CmdBrowse})
        filters->addWidget(w);
    filters->addStretch(1);

    Frame2 = NamedControl<QFrame>("Frame2", this);
    Label6 = NamedControl<QLabel>("Label6", Frame2);
    lblIndex = NamedControl<QLabel>("lblIndex", Frame2);
    Label7 = NamedControl<QLabel>("Label7", Frame2);
    Label7->setText(QStringLiteral("/"));
    lblCount = NamedControl<QLabel>("lblCount", Frame2);
    ProcBar = NamedControl<QProgressBar>("ProcBar", Frame2);
    ProcBar->setRange(0, 100);
    auto *progress = new QHBoxLayout(Frame2);
    for (QWidget *w : std::initializer_list<QWidget *>{Label6, lblIndex, Label7, lblCount})
        progress->addWidget(w);
    progress->addWidget(ProcBar, 1);
    // With a base layout of another kind the two frames would not be placed in it at all.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->insertWidget(1, Frame1);
        box->insertWidget(2, Frame2);
    }
    connect(CmdBrowse, &QPushButton::clicked, this, &frmCardTempPower::CmdBrowse_Click);

    setWindowTitle(Text(QStringLiteral("Caption")));
    Label2->setText(Text(QStringLiteral("DoorName")));
    Label4->setText(Text(QStringLiteral("EmpId")));
    Label6->setText(Text(QStringLiteral("Tip1")));
    FillDoorList();
    FormatGrid();
    // Comes last because it touches both frames, the bar and two commands, which must exist by
    // now; it also gives the window its idle state for the first time.
    LeaveRunning();
}

void frmCardTempPower::FillDoorList()
{
    // The entries keep their door ids: two doors of one name each filter by their own.
    cmbDoor->clear();
    // The blank first entry carries an empty id, which cmdFind_Click takes as no door filter.
    cmbDoor->addItem(QString(), QString());
    Recordset rs = VisibleDoors(QStringLiteral("vDoorName,cDoorId"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        cmbDoor->addItem(rs.Text(0).trimmed(), rs.Text(1).trimmed());
}

void frmCardTempPower::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetCols(kCols);
    grid->SetFormatString(Text(QStringLiteral("FormatString1")));
    const int widths[kCols] = {300, 300, 1300, 1300, 1300, 1300, 1300, 1000, 2000, 2000, 2000};
    for (int c = 0; c < kCols; ++c)
        grid->SetColWidth(c, widths[c]);
    grid->SetColBoolean(1, true);
    grid->SetEditableCols({1});
}

void frmCardTempPower::cmdFind_Click()
{
    txtEmpId->setFocus();
    if (!HasRight(gUserRights, kCardTempPowerFunction, RightKind::Open)) {
        ShowNoRight(RightKind::Open, QString::number(kCardTempPowerFunction));
        return;
    }
    IsQueried = true;
    // Either column comes out under the one alias vCardNo26, so the rest of the query does not
    // depend on the display setting.
    const QString card = gCardShowType == 2 ? QStringLiteral("vCardNoD") : QStringLiteral("vCardNo");
    QString sql = QStringLiteral("select '' as cSele,CTP.cId,CTM.vEmpId,CTM.vEmpName,CTM.") + card
                  + QStringLiteral(" as vCardNo26,CTM.Id,D.cDoorId,D.vDoorName,") + Dialect::DateTimeText(QStringLiteral("CTM.dBeginDate"))
                  + QStringLiteral(" as dBeginDate1,") + Dialect::DateTimeText(QStringLiteral("CTM.dEndDate"))
                  + QStringLiteral(" as dEndDate1 from CardTempPower as CTP,CardTempManage as CTM,MJ_DoorInfo as D "
                                   "where CTP.vCardNo=CTM.vCardNoH and CTP.Id=CTM.Id and D.cDoorId=CTP.vDoorId");
    // The values must stand in the order of the question marks: door, visitor, then those of
    // gDoorFilter. A new condition has to add its text and its value at the same place in that
    // order.
    QVariantList params;
    const QString door = cmbDoor->currentData().toString().trimmed();
    if (!door.isEmpty()) {
        sql += QStringLiteral(" and CTP.vDoorId=?");
        params << door;
    }
    const QString visitor = txtEmpId->text().trimmed();
    if (!visitor.isEmpty()) {
        sql += QStringLiteral(" and CTM.vEmpId=?");
        params << visitor;
    }
    // An operator with a door list sees only rights at those doors; an empty list sets no limit.
    if (!gUserDoors.isEmpty()) {
        sql += QStringLiteral(" and D.cDoorId") + gDoorFilter.sql;
        params += gDoorFilter.params;
    }
    gListSql = sql;
    m_listParams = params;
    LoadData();
}

void frmCardTempPower::LoadData() { LoadDataWith(m_listParams); }

void frmCardTempPower::CmdBrowse_Click()
{
    const QString chosen = QuickFind(QStringLiteral("frmCardTempManage"), this);
    // An empty answer leaves the visitor filter as it was.
    if (!chosen.isEmpty())
        txtEmpId->setText(chosen);
}

void frmCardTempPower::cmdPower_Click()
{
    // The assignment changes the rows a run reads: not while one goes on.
    if (m_running)
        return;
    frmCardTempPowerSet set(this);
    Ui::RunModal(&set);
    // Searches again so that the list shows what was changed in the modal window.
    cmdFind_Click();
}

void frmCardTempPower::cmdPrint_Click()
{
    if (!HasRight(gUserRights, kCardTempPowerFunction, RightKind::Print)) {
        ShowNoRight(RightKind::Print, QString::number(kCardTempPowerFunction));
        return;
    }
    if (!IsQueried)
        return;
    try {
        ACRptEngine engine;
        engine.Init();
        engine.AddDataSet(kCardTempPowerSection, Data());
        // "Reports/" is joined on directly, so gAppPath must end in a separator. The report is
        // chosen by language: the file name stays the same and only the folder differs.
        engine.SetReportFile(gAppPath + QStringLiteral("Reports/") + gLanguage + QLatin1Char('/') + kCardTempPowerSection
                             + QStringLiteral(".apt"));
        engine.Preview(this);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdPrint_Click"), e);
    }
}

bool frmCardTempPower::AskGoOn(const QString &text)
{
    return Ui::MsgBox(text, ErrorTitle(), Ui::Icon::Exclamation, Ui::Buttons::YesNo, this) == Ui::Answer::Yes;
}

void frmCardTempPower::EnterRunning(bool display)
{
    // m_running lasts until the run has really ended, also after Stop, whereas m_stopFlag only
    // carries the request. The handlers refuse a second run by m_running, not by the look of the
    // buttons.
    m_running = true;
    m_stopFlag = 0;
    // A run without display leaves frames and buttons alone; its upload button stays on, but
    // RunUpload turns the click away.
    if (!display)
        return;
    Command(QStringLiteral("cmdStopPower"))->setEnabled(true);
    Command(QStringLiteral("cmdUpPower"))->setEnabled(false);
    Frame1->hide();
    Frame2->show();
    lblCount->setText(QStringLiteral("0"));
    lblIndex->setText(QStringLiteral("0"));
}

void frmCardTempPower::LeaveRunning()
{
    m_running = false;
    m_stopFlag = 1;
    Frame1->show();
    Frame2->hide();
    ProcBar->setValue(0);
    Command(QStringLiteral("cmdStopPower"))->setEnabled(false);
    Command(QStringLiteral("cmdUpPower"))->setEnabled(true);
}

void frmCardTempPower::cmdStopPower_Click()
{
    // The run sees the flag once the controller in hand has all its rights, and then goes idle.
    m_stopFlag = 1;
    Command(QStringLiteral("cmdStopPower"))->setEnabled(false);
}

QStringList frmCardTempPower::Controllers()
{
    // A controller with several doors appears once, and one without temporary-card rights not at
    // all. A recordset that did not open throws, since an empty list would pass for a finished
    // upload.
    QStringList out;
    Recordset rs = ExecuteSql(QStringLiteral("select distinct M.cMacId from CardTempPower as CTP,MJ_MacInfo as M,MJ_DoorInfo as D "
                                             "where D.cDoorId=CTP.vDoorId and D.cMacId=M.cMacId order by M.cMacId"));
    if (!rs.IsOpen())
        throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("MJ_MacInfo"));
    for (; !rs.Eof(); rs.MoveNext())
        out << rs.Text(0).trimmed();
    return out;
}

// Takes a controller id, despite the name, and returns true once the clearing command is
// confirmed. A database error is shown here and comes back as false, so the caller asks whether to
// go on.
bool frmCardTempPower::cmdClearPowerByDoorId(const QString &macId)
{
    if (!TestUploadRight())
        return false;
    try {
        // The join gives one row for each door of the controller, all with the same address. With
        // four doors and four sends a row, a silent controller gets up to sixteen sends before
        // this fails.
        Recordset rs = ExecuteSql(QStringLiteral("select M.cMacId,M.cMacSn,M.vConnType,M.vIp,M.vCom from MJ_DoorInfo as D,MJ_MacInfo as M "
                                                 "where D.cMacId=? and M.cMacId=D.cMacId"),
                                  {macId});
        if (!rs.IsOpen())
            return false;
        QList<ControllerAddress> rows;
        for (; !rs.Eof(); rs.MoveNext())
            rows << AddressOfCardTempPowerRow(rs);
        // Up to four sends for each door row of the controller, until one is confirmed.
        for (const ControllerAddress &address : rows)
            if (m_sender.SendToController(address, ClearTempPowerData(), SendKeyMode::With) == RightSend::Sent)
                return true;
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdClearPowerByDoorId"), e);
    }
    return false;
}

// Reads one right afresh by card record and door and sends it under `index`. False means not
// confirmed, not formed, not permitted or a database error; the caller then asks whether to go on.
bool frmCardTempPower::cmdUpPower(const QString &id, const QString &doorId, int index)
{
    if (!TestUploadRight())
        return false;
    try {
        bool numeric = false;
        const int cardId = id.trimmed().toInt(&numeric);
        // CTP.Id is compared with a number, so an id that is no whole number counts as failed
        // before any query.
        if (!numeric)
            return false;
        Recordset rs = ExecuteSql(
            QStringLiteral("select M.cMacId,M.cMacSn,M.vConnType,M.vIp,M.vCom,CTP.vCardNo,CTP.vDoorId,CTP.Id,CTM.dBeginDate,CTM.dEndDate "
                           "from MJ_DoorInfo as D,MJ_MacInfo as M,CardTempPower as CTP,CardTempManage as CTM "
                           "where CTP.vCardNo=CTM.vCardNoH and CTP.Id=? and CTP.vDoorId=? and CTP.vDoorId=D.cDoorId "
                           "and CTP.Id=CTM.Id and M.cMacId=D.cMacId"),
            {cardId, doorId.trimmed()});
        if (!rs.IsOpen())
            return false;
        if (rs.Eof())
            return true;  // the card's record is gone: nothing to send
        struct Row {
            ControllerAddress address;
            QVariant card, begin, end;
        };
        // The rows are copied out before the first send. Should the join give several, they are
        // further tries at the same right, and the first one confirmed ends the loop.
        QList<Row> rows;
        for (; !rs.Eof(); rs.MoveNext())
            rows << Row{AddressOfCardTempPowerRow(rs), rs.Value(QStringLiteral("vCardNo")),
                        rs.Value(QStringLiteral("dBeginDate")), rs.Value(QStringLiteral("dEndDate"))};
        for (const Row &row : rows) {
            QString data;
            // A right whose fields cannot be formed is not sent and counts as failed.
            if (!BuildTempPowerData(m_exchange.Device(), index, row.card, doorId, row.begin, row.end, &data))
                return false;
            if (m_sender.SendToController(row.address, data, SendKeyMode::With) == RightSend::Sent)
                return true;
        }
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdUpPower"), e);
    }
    return false;
}

// Clears one controller and sends its rights again from index 0. Ended means that the operator
// answered No to a question; Finished can include rights that failed and were passed over with
// Yes. `counter` runs on over all controllers for the progress display, while the index starts
// anew for each.
frmCardTempPower::RunEnd frmCardTempPower::UploadController(const QString &macId, bool display, int total, int *counter)
{
    const QString upErr = Text(QStringLiteral("UpErr"));
    // The clearing comes first because the new rights are numbered from 0: if five were held and
    // three are sent now, those under indexes 3 and 4 would otherwise remain. The question is put
    // only when the clearing failed.
    if (!cmdClearPowerByDoorId(macId) && !AskGoOn(upErr))
        return RunEnd::Ended;
    QStringList doors;
    Recordset doorRows = ExecuteSql(QStringLiteral("select distinct CTP.vDoorId from CardTempPower as CTP,MJ_MacInfo as M,MJ_DoorInfo as D "
                                                   "where D.cDoorId=CTP.vDoorId and D.cMacId=M.cMacId and M.cMacId=? order by CTP.vDoorId"),
                                    {macId});
    if (!doorRows.IsOpen())
        throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("CardTempPower"));
    for (; !doorRows.Eof(); doorRows.MoveNext())
        doors << doorRows.Text(0).trimmed();
    // Declared outside the door loop, because the doors of one controller share its 256 indexes;
    // starting again at each door would give two rights the same index.
    int index = 0, notSent = 0;
    for (const QString &door : doors) {
        QCoreApplication::processEvents();
        Recordset rights = ExecuteSql(QStringLiteral("select CTP.Id from CardTempPower as CTP,MJ_MacInfo as M,MJ_DoorInfo as D "
                                                     "where D.cDoorId=CTP.vDoorId and D.cMacId=M.cMacId and CTP.vDoorId=? order by CTP.Id"),
                                      {door});
        if (!rights.IsOpen())
            throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("CardTempPower"));
        // The ids are collected before anything is sent, and cmdUpPower reads each right again. A
        // right that disappears in between gives no row there and counts as done.
        QStringList ids;
        for (; !rights.Eof(); rights.MoveNext())
            ids << rights.Text(0).trimmed();
        for (const QString &id : ids) {
            // Stop waits for the controller's last right: the loop yields but goes on.
            QCoreApplication::processEvents();
            // The index is one byte: rights past the 256th are counted, never sent under an index
            // that wraps onto a right already sent.
            if (index >= kTempPowerIndexes) {
                // With 260 rights on one controller, indexes 0 to 255 are used and four rights end
                // up here; the counter still rises so that the progress stays in step.
                ++notSent;
                ++*counter;
                continue;
            }
            if (!cmdUpPower(id, door, index)
                && !AskGoOn(QLatin1Char('[') + id + QStringLiteral(" ]-[") + door + QStringLiteral("]\r\n") + upErr))
                return RunEnd::Ended;
            if (display) {
                lblIndex->setText(QString::number(*counter));
                // With counter 3 and total 8 this is 37.5, shown as 37. The total is counted with
                // a join to the card records that the id query above does not make, so the counter
                // can pass it; hence the limit of 100.
                ProcBar->setValue(total > 0 ? qMin(100, int(float(*counter) * 100 / float(total))) : 0);
            }
            ++*counter;
            // The index moves on after a failed right too, so its number is not used again in this
            // run.
            ++index;
        }
    }
    if (notSent > 0
        && !AskGoOn(QLatin1Char('[') + macId + QStringLiteral("]\r\n") + Text(QStringLiteral("OverIndexes")) + QLatin1Char('[')
                    + QString::number(notSent) + QStringLiteral("]\r\n") + upErr))
        return RunEnd::Ended;
    return RunEnd::Finished;
}

// Uploads to each controller in turn and tells how it ended: Stopped by the flag, Ended by a No,
// or Finished. It neither sets nor clears the running state, which is left to the caller, and lets
// database errors through.
frmCardTempPower::RunEnd frmCardTempPower::UploadRun(bool display)
{
    int total = 0, counter = 0;
    if (display) {
        Recordset count = ExecuteSql(QStringLiteral("select count(*) from CardTempPower as CTP,CardTempManage as CTM,MJ_DoorInfo as D,MJ_MacInfo as M "
                                                    "where CTP.vCardNo=CTM.vCardNoH and CTP.vDoorId=D.cDoorId and D.cMacId=M.cMacId "
                                                    "and CTP.Id=CTM.Id and CTM.vCardNo<>''"));
        // If the count cannot be read, total stays 0 and the bar stays empty, but the upload goes
        // on.
        if (count.IsOpen() && !count.Eof())
            total = count.Value(0).toInt();
        lblCount->setText(QString::number(total));
    }
    for (const QString &macId : Controllers()) {
        QCoreApplication::processEvents();
        // The flag is tested only between controllers: each one is cleared before it is filled, so
        // a stop halfway would leave it with part of its rights.
        if (m_stopFlag == 1)
            return RunEnd::Stopped;
        if (UploadController(macId, display, total, &counter) == RunEnd::Ended)
            return RunEnd::Ended;
    }
    return RunEnd::Finished;
}

void frmCardTempPower::cmdUpPower_Click() { RunUpload(true, QStringLiteral("cmdUpPower_Click")); }

void frmCardTempPower::cmdUpPowerAfterDele_Click() { RunUpload(false, QStringLiteral("cmdUpPowerAfterDele_Click")); }

void frmCardTempPower::RunUpload(bool display, const QString &place)
{
    // The running test stands first, so a click during a run is dropped without a message. It is
    // needed because the run hands events on and a second upload could start inside the first.
    if (m_running || !TestUploadRight())
        return;
    EnterRunning(display);
    try {
        // The way the run ended is not used: after Finished, Stopped, Ended or a reported error
        // the window goes idle alike.
        UploadRun(display);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), place, e);
    }
    LeaveRunning();
}

void frmCardTempPower::cmdDelePower_Click()
{
    if (m_running)
        return;
    if (!HasRight(gUserRights, kCardTempPowerFunction, RightKind::Delete)) {
        ShowNoRight(RightKind::Delete, QString::number(kCardTempPowerFunction));
        return;
    }
    CoolGrid *grid = Grid();
    // Brings in the remaining rows before they are counted and their ticks are read.
    grid->FetchAll();
    if (grid->Rows() <= grid->FixedRows())
        return;
    if (!AskGoOn(Text(QStringLiteral("DeleAsk"))))
        return;
    // The ids are copied before the run starts, since events are handled during it and a new
    // search, which no running test holds back, could change the rows and their ticks.
    QVariantList ids;
    for (int row : grid->TickedRows())
        ids << grid->TextMatrix(row, 2).trimmed().toInt();
    if (ids.isEmpty()) {
        Ui::MsgBox(Text(QStringLiteral("SeleFirst")), ErrorTitle(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    EnterRunning(false);
    try {
        // Every controller that holds temporary-card rights is cleared first: one whose last right
        // goes stays empty; the others get what remains in the upload after the deletion.
        for (const QString &macId : Controllers()) {
            // No ends the action here, before anything is deleted from the database.
            if (!cmdClearPowerByDoorId(macId) && !AskGoOn(Text(QStringLiteral("UpErr")))) {
                LeaveRunning();
                return;
            }
        }
        QList<SqlStatement> deletes;
        // cId names one row of CardTempPower, whereas Id names the card record and can stand in
        // several rows, one for each door; deleting by Id would take rights that were not ticked.
        for (const QVariant &id : ids)
            deletes << SqlStatement{QStringLiteral("delete from CardTempPower where cId=?"), {id}};
        ExecuteBatch(deletes);  // a failure is reported; the rights still go back up below
        // Calls UploadRun directly: m_running is already set, so RunUpload would return at once
        // and the cleared controllers would stay empty.
        UploadRun(false);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdDelePower_Click"), e);
    }
    LeaveRunning();
    cmdFind_Click();
}

void frmCardTempPower::closeEvent(QCloseEvent *event)
{
    // The close can arrive while the run hands events on, with its loops still on the stack
    // beneath this call, so accepting it would close the window under them. Once the run has
    // ended, a second close goes through to the base window.
    if (m_running) {
        // The first close only stops the run; the window stays until the run has ended.
        m_stopFlag = 1;
        Command(QStringLiteral("cmdStopPower"))->setEnabled(false);
        event->ignore();
        return;
    }
    ListWindow::closeEvent(event);
}
