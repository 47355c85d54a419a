// Card reading of the employee list: every card read goes to the employee of the current row and
// the selection moves down, at the desk reader or at a controller switched into card-reading mode.
#include "personnel/frmEmployee.h"

#include "cardlib/CPIC.h"
#include "controllers/ControllerExchange.h"
#include "core/CardNumber.h"
#include "core/Codes.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "core/SchemaInfo.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "devicelib/pubOpterPublic.h"
#include "personnel/PersonnelUi.h"
#include "rights/CardChange.h"
#include "rights/RightCommands.h"
#include "shell/WindowRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>

using namespace Personnel;

namespace {

constexpr int kSwitchTries = 3;
const QString kSerial = QStringLiteral("RS232/485");
const QString kTcp = QStringLiteral("TCP/IP");

// A card of zeros only is no card: a reader or controller reports it when nothing was swiped.
bool IsNoCard(const QString &card)
{
    if (card.isEmpty())
        return true;
    for (const QChar c : card)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

int ControllerType(const QString &serial) { return serial.left(2).toInt(); }
int ControllerNumber(const QString &serial) { return serial.mid(2, 5).toInt(); }

} // namespace

pubOpterPublic &frmEmployee::Public()
{
    if (!m_public)
        m_public = std::make_unique<pubOpterPublic>();
    return *m_public;
}

pubOpterDerviceMJ &frmEmployee::Device()
{
    if (!m_device)
        m_device = std::make_unique<pubOpterDerviceMJ>();
    return *m_device;
}

QString frmEmployee::ShownForm(const QString &display, const QString &decimal) const
{
    return gCardProtocol == QLatin1String("1") || gCardShowType == 2 ? decimal : display;
}

void frmEmployee::ShowPanel(const QString &text) { cmdMessage->setText(text); }

void frmEmployee::EnterReadingState(const QString &text)
{
    Command(QStringLiteral("cmdRead"))->setEnabled(false);
    Command(QStringLiteral("cmdStop"))->setEnabled(true);
    cmdMessage->show();
    ReadingText = text;
    ShowPanel(ReadingText);
}

void frmEmployee::StopCardReading()
{
    Command(QStringLiteral("cmdRead"))->setEnabled(true);
    Command(QStringLiteral("cmdStop"))->setEnabled(false);
    m_readingFlag = 0;
    cmdMessage->setText(QString());
    cmdMessage->hide();
    Public().CloseReadCard();
}

QString frmEmployee::TcpExchange(const QString &data)
{
    const QString frame = Device().CreateBstrCommand(ControllerNumber(MacSn), qint16(ControllerType(MacSn)), data);
    return Device().GetAndSendTcpData(MacIp, MacPort, frame);
}

bool frmEmployee::SwitchReading(bool on)
{
    for (int attempt = 0; attempt < kSwitchTries; ++attempt) {
        if (ConnType == kSerial) {
            if (Public().IsReadCard(qint16(MacPort), MacSn, qint16(ControllerType(MacSn)), on ? 1 : 0) == 8)
                return true;
        } else if (ConnType == kTcp) {
            // Card-reading mode is switched without the send key.
            const QString reply = TcpExchange(on ? QStringLiteral("3501") : QStringLiteral("3500"));
            if (Device().ErrCode() == 0 && !reply.isEmpty())
                return true;
        } else {
            return false; // no other connection type reads cards
        }
    }
    return false;
}

bool frmEmployee::CardTaken(const QString &display, const QString &hex)
{
    // The hex form decides as well: two display forms can name one card.
    Recordset rs = ExecuteSql(QStringLiteral("select vEmp_id from Employee where vCardNo=? or vCardNoH=?"), {display, hex});
    if (!rs.IsOpen())
        throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("select vEmp_id from Employee"));
    return !rs.Eof();
}

bool frmEmployee::CardRefused(const QString &display, const QString &decimal, const QString &hex)
{
    // A card read is given only as an entered one is: by the card rules, to nobody else, and not
    // while a removed employee's rights for it remain on the controllers.
    QString why;
    const CardFault fault = CardFormsFault(CardForms{display, decimal, hex});
    if (fault != CardFault::None)
        why = CardFaultText(fault);
    else if (CardTaken(display, hex))
        why = Text(QStringLiteral("ErrTip3"));
    else
        why = UnheldCardText(hex);
    if (why.isEmpty())
        return false;
    ShowPanel(ReadingText + QLatin1Char('[') + ShownForm(display, decimal) + QLatin1Char(']') + why);
    return true;
}

bool frmEmployee::ReplaceEmployeeCard(const QString &display, const QString &decimal, const QString &hex)
{
    const int row = Grid()->Row() > 0 ? Grid()->Row() : 1;
    const QString employee = Grid()->TextMatrix(row, 2).trimmed();
    // The card-bearing tables and the controllers' rights follow the employee to the new card.
    ControllerExchange link;
    RightSender sender(link);
    return ChangeEmployeeCard(sender, employee, CardForms{display, decimal, hex}, this).stored;
}

frmEmployee::Step frmEmployee::AssignCard(const QString &display, const QString &decimal, const QString &hex, bool controllerRoad)
{
    CoolGrid *grid = Grid();
    if (grid->Row() < 1)
        grid->SetRow(1);
    const int last = grid->Rows() - 1;
    const auto complete = [this] {
        SuccessBox(Text(QStringLiteral("ReadOK")), this);
        StopCardReading();
        return Step::Done;
    };
    int row = grid->Row();
    const QString shown = ShownForm(display, decimal);
    const QString cell = grid->TextMatrix(row, 4);
    bool give = true;
    if (!cell.isEmpty()) {
        const QString question = QLatin1Char('[') + grid->TextMatrix(row, 2) + QStringLiteral("][") + cell + QLatin1Char('-') + shown
                                 + QStringLiteral("]\n") + Text(QStringLiteral("ErrTip4"));
        give = ErrorBox(question, Ui::Icon::Exclamation, Ui::Buttons::YesNo, this) == Ui::Answer::Yes;
        if (!give && !controllerRoad)
            return Step::Next;
    }
    if (give) {
        if (!ReplaceEmployeeCard(display, decimal, hex)) {
            // The refusal was reported once; the reading ends as a finished one does, rather than
            // handing the following cards out below a row that kept its old card.
            StopCardReading();
            return Step::Done;
        }
        grid->SetTextMatrix(row, 4, shown);
        if (row >= last)
            return complete();
    }
    if (row < last)
        grid->SetRow(++row);
    if (controllerRoad && !grid->TextMatrix(row, 4).isEmpty() && row == last)
        return complete();
    return Step::Next;
}

void frmEmployee::cmdRead_Click()
{
    if (!TestRight(RightKind::Add))
        return;
    if (!HasRows() || m_loopDepth > 0)
        return;
    const Ui::Answer road = Ui::MsgBox(Text(QStringLiteral("MsgTip1")), QString(), Ui::Icon::Question, Ui::Buttons::YesNoCancel, this);
    if (road == Ui::Answer::Cancel)
        return;
    if (road == Ui::Answer::Yes) {
        m_readingFlag = 1;
        ReadCardsDesk();
        return;
    }
    bool registered = false;
    if (TableExists(QStringLiteral("MJ_MacInfo"))) {
        Recordset rs = ExecuteSql(QStringLiteral("select cMacId from MJ_MacInfo"));
        registered = rs.IsOpen() && !rs.Eof();
    }
    if (!registered) {
        ErrorBox(Text(QStringLiteral("ErrTip2")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    std::unique_ptr<QWidget> picker(CreateRegisteredWindow(QStringLiteral("frmMacSelect")));
    if (!picker)
        return; // the controller picker is not part of this program yet
    picker->setAttribute(Qt::WA_DeleteOnClose, false);
    picker->setProperty("CallerName", QStringLiteral("frmEmployee"));
    ShowModal(picker.get(), this);
    picker.reset();
    if (MacId.isEmpty())
        return;
    if (!SwitchReading(true))
        return;
    const bool serial = ConnType == kSerial;
    EnterReadingState(Text(serial ? QStringLiteral("Info1") : QStringLiteral("Info2")) + QLatin1Char('[') + MacId + QLatin1Char('-')
                      + (serial ? QString::number(MacPort) : MacIp) + QLatin1Char('-') + MacSn + QStringLiteral("]\n")
                      + Text(QStringLiteral("Tip1")));
    m_readingFlag = 1;
    if (serial)
        ReadCardsSerial();
    else
        ReadCardsTcp();
}

namespace {
// One round's pause: the event loop runs, so Stop and closing the window are handled.
void Yield(int pauseMs)
{
    QCoreApplication::processEvents();
    if (pauseMs <= 0)
        return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < pauseMs) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
}
} // namespace

void frmEmployee::ReadCardsDesk()
{
    CPIC pic;
    if (!pic.IsOnline()) {
        m_readingFlag = 0;
        return;
    }
    EnterReadingState(Text(QStringLiteral("Tip1")));
    ++m_loopDepth;
    try {
        while (m_readingFlag == 1) {
            Yield(PollPauseMs);
            if (m_readingFlag != 1)
                break;
            QString data10, dataH, data8;
            if (!pic.GetCardData(data10, dataH, data8)) {
                ShowPanel(ReadingText);
                continue;
            }
            const bool wide = gCardProtocol == QLatin1String("1");
            const QString display = wide ? data10 : data8;
            const QString decimal = wide ? data10 : DisplayToCardNo(data8);
            const QString hex = CardNoToHex(decimal);
            if (IsNoCard(decimal) || hex.isEmpty())
                continue;
            if (CardRefused(display, decimal, hex))
                continue;
            ShowPanel(ReadingText);
            if (AssignCard(display, decimal, hex, false) == Step::Done)
                break;
        }
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdRead_Click"), e);
        StopCardReading();
    }
    --m_loopDepth;
    FinishReading();
}

void frmEmployee::ControllerRoadCard(const QString &display)
{
    const bool wide = gCardProtocol == QLatin1String("1");
    const QString decimal = wide ? display : DisplayToCardNo(display);
    const QString hex = CardNoToHex(decimal);
    if (hex.isEmpty())
        return;
    if (CardRefused(display, decimal, hex))
        return;
    ShowPanel(ReadingText);
    AssignCard(display, decimal, hex, true);
}

void frmEmployee::ReadCardsSerial()
{
    const qint16 type = qint16(ControllerType(MacSn));
    RunControllerLoop([this, type] {
        // The controller pushes a frame for every card swiped at its reader.
        QString card;
        if (Public().GetReadCard34OR26(qint16(MacPort), MacSn, type, card, gCardProtocol) != 8 || IsNoCard(card))
            return QString();
        return Device().ConvHexCardToDecCard(card, gCardProtocol);
    });
}

void frmEmployee::ReadCardsTcp()
{
    RunControllerLoop([this] {
        // "37" asks for the card swiped since the last poll; zeros when there is none.
        const QString reply = TcpExchange(ApplySendKey(QStringLiteral("37"), MacSn));
        if (Device().ErrCode() != 0 || reply.isEmpty())
            return QString();
        return Device().GetStrCardNoFromRunInfo34OR26(reply, gCardProtocol);
    });
}

void frmEmployee::RunControllerLoop(const std::function<QString()> &nextCard)
{
    ++m_loopDepth;
    try {
        while (m_readingFlag == 1) {
            Yield(PollPauseMs);
            if (m_readingFlag != 1)
                break;
            const QString display = nextCard();
            if (!IsNoCard(display))
                ControllerRoadCard(display);
        }
    } catch (const RuntimeError &e) {
        // A failure is reported; the controller is still switched off and the port released.
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdRead_Click"), e);
        StopCardReading();
    }
    const bool off = SwitchReading(false);
    Public().CloseReadCard();
    --m_loopDepth;
    if (!off)
        ErrorBox(Text(QStringLiteral("SwitchOffErr")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
    FinishReading();
}

void frmEmployee::FinishReading()
{
    ReopenConnection();
    if (m_closeWhenDone) {
        CloseWindow();
        return;
    }
    cmdFind_Click();
}
