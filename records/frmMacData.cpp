#include "records/frmMacData.h"

#include "core/ConnectionKeeper.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/RuntimeError.h"
#include "devicelib/Yield.h"
#include "platform/Ui.h"
#include "shell/ConnectionCheck.h"
#include "shell/DeviceResultLines.h"
#include "shell/WindowClosing.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QSet>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kNoFunction = 0;  // the window tests no right of its own
const QString kListSql = QStringLiteral("select '',cMacId,cMacSn,vConnType,vIP,vCom,vExposition from MJ_MacInfo");
} // namespace

frmMacData::frmMacData(QWidget *parent) : ListWindow(QStringLiteral("frmMacData"), kNoFunction, parent)
{
    AddCommand(QStringLiteral("cmdTestMac"), QStringLiteral("TestMac"), 0, [this] { cmdTestMac_Click(); });
    AddCommand(QStringLiteral("cmdStart"), QStringLiteral("GetData"), 0, [this] { cmdStart_Click(); });
    AddCommand(QStringLiteral("cmdStop"), QStringLiteral("StopGetData"), 0, [this] { StopRead(); });
    AddCommand(QStringLiteral("cmdAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdAllDel"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdExit"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    chkDel = new QCheckBox(Text(QStringLiteral("GetAndDele")), Frame2);
    chkDel->setObjectName(QStringLiteral("chkDel"));
    Label1 = new QLabel(Text(QStringLiteral("Tip1")), Frame2);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblCount = new QLabel(Frame2);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblIndex = new QLabel(Frame2);
    lblIndex->setObjectName(QStringLiteral("lblIndex"));
    ProcBar = new QProgressBar(Frame2);
    ProcBar->setObjectName(QStringLiteral("ProcBar"));
    ProcBar->setRange(0, 100);
    ProcBar->setValue(0);
    auto *frameLayout = new QHBoxLayout(Frame2);
    frameLayout->addWidget(chkDel);
    frameLayout->addWidget(Label1);
    frameLayout->addWidget(lblCount);
    frameLayout->addWidget(lblIndex);
    frameLayout->addWidget(ProcBar, 1);

    CoolGrid1 = new CoolGrid(this);
    CoolGrid1->setObjectName(QStringLiteral("CoolGrid1"));
    CoolGrid1->SetCols(5);
    CoolGrid1->SetFormatString(Text(QStringLiteral("FormatString2")));
    const int widths[] = {250, 1500, 1500, 1500, 8000};
    for (int c = 0; c < 5; ++c)
        CoolGrid1->SetColWidth(c, widths[c]);
    CoolGrid1->SetEditableCols({});
    // A result may be longer than the list is wide (a database server's reason): it wraps, and its
    // row grows to hold it; the other rows keep their height.
    CoolGrid1->setWordWrap(true);
    CoolGrid1->verticalHeader()->setMinimumSectionSize(CoolGrid::TwipsToPixels(CoolGrid1->RowHeightMin()));
    CoolGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->addWidget(Frame2);
        box->addWidget(CoolGrid1, 1);
    }

    gListSql = kListSql;
    LoadData();
    Command(QStringLiteral("cmdStop"))->setVisible(true);
}

void frmMacData::LoadData()
{
    if (!ConnectionReadyOrSay(this)) {
        Grid()->ClearRows();
        return;
    }
    try {
        Recordset rs = ExecuteSql(gListSql, QVariantList(), true);
        Grid()->ClearRows();
        if (rs.IsOpen() && rs.RecordCount() > 0)
            Grid()->LoadRecordset(rs);
        FormatGrid();
        if (Grid()->Rows() > 1)
            Grid()->SetRow(Grid()->Rows() - 1);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData"), e);
    }
}

void frmMacData::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetCols(8);
    grid->SetFormatString(Text(QStringLiteral("FormatString1")));
    grid->SetColWidth(1, 500);
    for (int c = 2; c <= 6; ++c)
        grid->SetColWidth(c, 2000);
    grid->SetColWidth(7, 4000);
    grid->SetColBoolean(1, true);
}

void frmMacData::AddLine(const QString &operation, const QString &text)
{
    AddResultRow(CoolGrid1, operation, QLatin1Char('[') + m_currentId + QLatin1Char(']'), text);
}

ControllerAddress frmMacData::AddressOfRow(int row) const
{
    ControllerAddress a;
    a.macId = Grid()->TextMatrix(row, 2);
    a.serial = Grid()->TextMatrix(row, 3);
    a.connType = Grid()->TextMatrix(row, 4);
    a.address = Grid()->TextMatrix(row, 5);
    a.port = Grid()->TextMatrix(row, 6);
    return a;
}

void frmMacData::cmdTestMac_Click()
{
    if (Grid()->Rows() <= 1)
        return;
    bool ticked = false;
    try {
        for (int row = 1; row < Grid()->Rows(); ++row) {
            if (!Grid()->IsTicked(row))
                continue;
            ticked = true;
            const ControllerAddress address = AddressOfRow(row);
            m_currentId = address.macId;
            // The test counts any answer, an empty one too.
            const ExchangeOutcome outcome =
                m_link.ExchangeWithController(address, QStringLiteral("18"), SendKeyMode::With, false);
            AddLine(Text(QStringLiteral("TestMac")), Text(outcome == ExchangeOutcome::DeviceError
                                                              ? QStringLiteral("MacRunUnNormal")
                                                              : QStringLiteral("MacRunNormal")));
        }
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdTestMac_Click"), e);
        return;
    }
    if (!ticked)
        Ui::MsgBox(Text(QStringLiteral("MacSele")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
}

int frmMacData::CountRecords()
{
    const RecordCollection::CountStep step = m_collection.Count();
    AddLine(Text(QStringLiteral("Caption")), QString());
    const int last = CoolGrid1->Rows() - 1;
    if (step.outcome == ExchangeOutcome::DeviceError) {
        QString said = Text(QStringLiteral("ReadErr"));
        // A port another program holds is said as such: the operator can free it.
        if (m_link.PortInUse())
            said += QLatin1Char(' ') + Text(QStringLiteral("PortInUse")).arg(m_collection.Address().port.trimmed());
        CoolGrid1->SetTextMatrix(last, 4, said);
        return 0;
    }
    if (step.outcome == ExchangeOutcome::NoAnswer)
        return 0;
    CoolGrid1->SetTextMatrix(last, 4, step.records != 0
                                          ? Text(QStringLiteral("StartMacData")) + QLatin1Char('[')
                                                + QString::number(step.records) + QLatin1Char(']')
                                          : Text(QStringLiteral("NoDataRead")));
    return step.records;
}

bool frmMacData::DelRecords()
{
    return m_link.ExchangeWithController(m_collection.Address(), QStringLiteral("21"), SendKeyMode::Without, true)
           == ExchangeOutcome::Ok;
}

void frmMacData::StopRead()
{
    m_stopFlag = 1;
    Command(QStringLiteral("cmdStop"))->setVisible(false);
    Command(QStringLiteral("cmdStart"))->setVisible(true);
}

void frmMacData::StopPath()
{
    ProcBar->setValue(0);
    AddLine(Text(QStringLiteral("Caption")), Text(QStringLiteral("Stop")));
    StopRead();
}

void frmMacData::ShowCounts()
{
    // The run's records so far, every controller's: stored (new or already there) and read.
    const DecodeCounts &n = m_collection.Counts();
    lblCount->setText(Text(QStringLiteral("StoredNew"))
                          .arg(m_runCounts.fresh + m_runCounts.already + n.fresh + n.already)
                          .arg(m_runCounts.fresh + n.fresh));
    lblIndex->setText(QString::number(m_runCounts.read + n.read));
}

bool frmMacData::ReadController(int count)
{
    const int last = RecordCollection::LastBatchIndex(count);
    const auto finishLine = [this] {
        const DecodeCounts &n = m_collection.Counts();
        AddLine(Text(QStringLiteral("Caption")), Text(QStringLiteral("GetDataFinish")) + QLatin1Char('[')
                                                     + QString::number(m_collection.Held()) + QLatin1Char(']')
                                                     + Text(QStringLiteral("ReadCounts"))
                                                           .arg(n.read).arg(n.fresh).arg(n.already).arg(n.setAside)
                                                           .arg(n.NotStored()));
    };
    // A full disk fails every batch alike: each failure is said once for the controller.
    QSet<QString> failuresSaid;
    for (int j = 0; j <= last; ++j) {
        QCoreApplication::processEvents();
        RecordCollection::BatchStep step;
        for (;;) {
            if (m_stopFlag == 1)
                return false;
            step = m_collection.ReadBatch(j);
            if (step.outcome != ExchangeOutcome::DeviceError)
                break;
            // A batch the controller did not answer: read it again, or stop the run.
            if (Ui::MsgBox(Text(QStringLiteral("Msg001")), Ui::DefaultTitle(), Ui::Icon::Question, Ui::Buttons::YesNo,
                           this) != Ui::Answer::Yes)
                return false;
            // The question may have stayed open long: the controller may have been emptied since.
            m_collection.AfterWait();
        }
        if (step.outcome == ExchangeOutcome::Ok && !step.decoded.Complete()) {
            // A server that stopped fails every batch alike: its own reason once, and the run
            // stops (the records stay on the controller).
            QString reason;
            bool reopened = false;
            if (!EnsureConnection(&reason, &reopened)) {
                // Ended by another workstation's restore: said as the statements say it.
                AddLine(Text(QStringLiteral("Caption")),
                        EndedForRestore() ? Text(step.decoded.committed ? QStringLiteral("LineErr") : QStringLiteral("StoreErr"))
                                                + QLatin1Char(' ') + EndedForRestoreText()
                                          : Text(QStringLiteral("ServerStopped")) + QLatin1Char(' ') + reason);
                // What was read up to here, the batch that met the stop among the not stored.
                ShowCounts();
                finishLine();
                return false;
            }
            // A connection the server ended (a restore, a restart) failed the batch, whatever
            // step of it met the end first; it is open again for the batches that follow.
            // Rows stored while the day-file lines failed: the lines are what is missing.
            const QString failure = Text(step.decoded.committed ? QStringLiteral("LineErr") : QStringLiteral("StoreErr"))
                                    + QLatin1Char(' ') + (reopened ? Text(QStringLiteral("ConnectionCut")) : step.decoded.error);
            if (!failuresSaid.contains(failure)) {
                failuresSaid.insert(failure);
                AddLine(Text(QStringLiteral("Caption")), failure);
            }
        }
        ShowCounts();
        ProcBar->setValue(last == 0 ? 100 : qMin(100, (j + 1) * 100 / last));
        QCoreApplication::processEvents();
    }
    // A controller found emptied while its batches were read is read again from its first record.
    const int emptiedInPass = m_collection.Emptied();
    if (emptiedInPass > 0)
        AddLine(Text(QStringLiteral("Caption")), Text(QStringLiteral("EmptiedByOther")));
    finishLine();
    if (!chkDel->isChecked())
        return true;
    const int readInPass = m_collection.Counts().read;
    const RecordCollection::ClearOutcome cleared = m_collection.ClearWhenSafe([this] { return m_stopFlag == 0; });
    if (m_collection.Emptied() > emptiedInPass)
        AddLine(Text(QStringLiteral("Caption")), Text(QStringLiteral("EmptiedByOther")));
    // What was read after the pass (records that arrived, or all again after an emptying).
    if (m_collection.Counts().read != readInPass)
        finishLine();
    ShowCounts();
    switch (cleared) {
    case RecordCollection::ClearOutcome::Cleared:
        AddLine(Text(QStringLiteral("Caption")), Text(QStringLiteral("GetDataOK")));
        break;
    case RecordCollection::ClearOutcome::NoAnswer:
        AddResultRow(CoolGrid1, QString(), QString(), Text(QStringLiteral("DeleDataErr")));
        CoolGrid1->SetTextMatrix(CoolGrid1->Rows() - 1, 1, QString());
        break;
    case RecordCollection::ClearOutcome::Kept:
        AddLine(Text(QStringLiteral("Caption")), Text(QStringLiteral("RecordsKept")));
        break;
    case RecordCollection::ClearOutcome::StillArriving:
        AddLine(Text(QStringLiteral("Caption")), Text(QStringLiteral("RecordsArrived")));
        break;
    }
    return m_stopFlag == 0;
}

void frmMacData::cmdStart_Click()
{
    // A read that was asked to stop may still be waiting for its last answer: no second read
    // starts inside it.
    if (Grid()->Rows() <= 1 || m_reading)
        return;
    // Nothing is read, and so nothing deleted, while the records could not be stored.
    if (!ConnectionReadyOrSay(this))
        return;
    const CloseDeferral::Scope wait(m_deferral);
    const QScopedValueRollback<bool> reading(m_reading, true);
    m_stopFlag = 0;
    m_runCounts = DecodeCounts();
    m_collection.Begin(ControllerAddress());
    ProcBar->setValue(0);
    ShowCounts();
    Command(QStringLiteral("cmdStop"))->setVisible(true);
    Command(QStringLiteral("cmdStart"))->setVisible(false);
    bool ticked = false;
    try {
        for (int row = 1; row < Grid()->Rows(); ++row) {
            if (!Grid()->IsTicked(row))
                continue;
            ticked = true;
            const ControllerAddress address = AddressOfRow(row);
            m_currentId = address.macId;
            m_runCounts += m_collection.Counts();
            m_collection.Begin(address);
            const int count = CountRecords();
            if (count == 0)
                continue;
            if (!ReadController(count)) {
                StopPath();
                return;
            }
        }
    } catch (const RuntimeError &e) {
        m_stopFlag = 1;
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdStart_Click"), e);
        return;
    }
    if (ticked) {
        StopRead();
        return;
    }
    Ui::MsgBox(Text(QStringLiteral("MacSele")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
               Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
    StopPath();
}

void frmMacData::closeEvent(QCloseEvent *event)
{
    if (m_reading) {
        // A read runs: it ends at its next exchange with a Stop line. The window stays until the
        // read has returned, however often it is asked to close meanwhile; when the program ends,
        // it then closes by itself.
        StopRead();
        if (!ProgramUnloading() || !m_deferral.Defer(event))
            event->ignore();
        return;
    }
    ListWindow::closeEvent(event);
}
