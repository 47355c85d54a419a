/*
 * Drives one reading from the controller picker to the closing callback, on the calling thread.
 * Run picks a controller, switches it to reading and stays in ReadSerial or ReadNetwork, where
 * each turn yields to the event loop and passes a swiped card through HandCard to onCard. Stop,
 * called from a callback or a button, clears m_live, which both loops test; Run then switches the
 * controller off and reopens the connection. m_running turns away a second Run meanwhile.
 */
#include "controllers/CardReading.h"

#include "controllers/HandedController.h"
#include "core/Codes.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/SchemaInfo.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "devicelib/pubOpterPublic.h"
#include "shell/PersonnelUi.h"
#include "shell/WindowRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QVariant>
#include <QWidget>
#include <memory>

namespace {

constexpr int kSwitchTries = 3;

// A card of zeros only is no card: a controller reports it when nothing was swiped.
bool IsNoCard(const QString &card)
{
    // Empty text counts as no card too, since the loop finds nothing to object to; "0000000000" is
    // no card, "0000000012" is one.
    for (const QChar c : card)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

} // namespace

CardReading::CardReading(QWidget *window, CardReadingKeys keys) : m_window(window), m_keys(std::move(keys)) {}

CardReading::~CardReading() = default;

bool CardReading::ControllerRegistered()
{
    if (!TableExists(QStringLiteral("MJ_MacInfo")))
        return false;
    Recordset rs = ExecuteSql(QStringLiteral("select cMacId from MJ_MacInfo"));
    return rs.IsOpen() && !rs.Eof();
}

QString CardReading::ShownForm(const CardForms &card)
{
    // Either comparison alone selects the decimal form. Under protocol "1" HandCard fills both
    // forms with the same text.
    return gCardProtocol == QLatin1String("1") || gCardShowType == 2 ? card.decimal : card.display;
}

// Stop may have run by the time this returns, so both loops test m_live again after it. A pause is
// cut into 1 ms sleeps with events handled in between.
void CardReading::Yield() const
{
    QCoreApplication::processEvents();
    if (PollPauseMs <= 0)
        return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < PollPauseMs) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
}

// Returns at the first try that succeeds: code 8 on a serial line, error code 0 with a non-empty
// reply over TCP/IP. A serial or port that is not a number raises RuntimeError without further
// tries, so Run catches it around both calls.
bool CardReading::Switch(bool on)
{
    const bool serial = m_address.connType == kSerialConnection;
    for (int attempt = 0; attempt < kSwitchTries; ++attempt) {
        if (serial) {
            if (!on && m_keys.yieldBeforeSerialSwitchOff)
                QCoreApplication::processEvents();
            const qint16 type = qint16(m_address.Type());
            if (m_link.Public().IsReadCard(qint16(m_address.PortNumber()), m_address.serial, type, on ? 1 : 0) == 8)
                return true;
        } else if (m_address.connType == kTcpConnection) {
            // Card-reading mode is switched without the send key.
            const ExchangeResult r = m_link.SendControllerCommand(m_address, on ? QStringLiteral("3501") : QStringLiteral("3500"), false);
            if (r.errCode == 0 && !r.reply.isEmpty())
                return true;
        } else {
            return false; // no other connection type reads cards
        }
    }
    return false;
}

CardReading::Pick CardReading::PickController(QWidget *window)
{
    std::unique_ptr<QWidget> picker(CreateRegisteredWindow(QStringLiteral("frmMacSelect")));
    if (!picker)
        return Pick::None;
    // The unique_ptr owns the picker and its Refused property is read after it closes, so Qt must
    // not delete it on closing.
    picker->setAttribute(Qt::WA_DeleteOnClose, false);
    picker->setProperty("CallerName", window->objectName());
    Personnel::ShowModal(picker.get(), window);
    const bool refused = picker->property("Refused").toBool();
    picker.reset();
    if (refused)
        return Pick::Refused;
    // The choice is read from the window, not the picker, so a MacId left by an earlier choice
    // still counts as Chosen.
    return window->property("MacId").toString().isEmpty() ? Pick::None : Pick::Chosen;
}

void CardReading::SwitchOnFailed()
{
    m_link.Public().CloseReadCard();
    if (!m_keys.switchOnFailed.isEmpty())
        Personnel::ErrorBox(LangText(m_keys.section, m_keys.switchOnFailed), Ui::Icon::Exclamation, Ui::Buttons::Ok, m_window);
    if (onNotStarted)
        onNotStarted();
}

void CardReading::Run()
{
    // Yield lets clicks through while a reading runs, so a second call can arrive and is dropped
    // here.
    if (m_running || !m_window)
        return;
    const Pick pick = PickController(m_window);
    // A refused controller is not switched on: the reading fails as a switch-on that no
    // controller answered, and nothing is sent.
    if (pick == Pick::Refused) {
        SwitchOnFailed();
        return;
    }
    if (pick == Pick::None) {
        if (onNotStarted)
            onNotStarted();
        return;
    }
    // The picker writes the window's properties; a picker closed without a choice leaves the
    // controller chosen before.
    m_address = dynamic_cast<const HandedController &>(*m_window).HandedAddress();
    // m_address is a copy, so the polls and the later switch-off go to the same controller even if
    // the window's properties change.
    if (onPicked)
        onPicked();

    const QString title = m_window->windowTitle();
    bool on = false;
    try {
        on = Switch(true);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(title, readPlace, e);
        m_link.Public().CloseReadCard();
        if (onNotStarted)
            onNotStarted();
        return;
    }
    if (!on) {
        SwitchOnFailed();
        return;
    }

    const bool serial = m_address.connType == kSerialConnection;
    // For a serial controller "07" with port text "3" and serial "0100012" the first line ends in
    // "[07-3-0100012]".
    m_message = LangText(m_keys.section, serial ? m_keys.serialFirst : m_keys.networkFirst) + QLatin1Char('[') + m_address.macId
                + QLatin1Char('-') + (serial ? m_address.port : m_address.address) + QLatin1Char('-') + m_address.serial
                + QStringLiteral("]\n") + LangText(m_keys.section, m_keys.closing);
    // Both are set before onReading, so a Stop called inside that callback ends the loop before
    // its first poll.
    m_running = true;
    m_live = 1;
    if (onReading)
        onReading(true, m_message);
    try {
        if (serial)
            ReadSerial();
        else
            ReadNetwork();
    } catch (const RuntimeError &e) {
        // Reported, then the controller is still switched off and the window closes its reading.
        ShowErrorMessage(title, readPlace, e);
        // An error leaves the loop without clearing m_live; Stop does that and has the window
        // restore its buttons.
        Stop();
    }
    bool off = false;
    try {
        // An error here counts as a failed switch-off, so the steps below still run.
        off = Switch(false);
    } catch (const RuntimeError &) {
        off = false;
    }
    m_link.Public().CloseReadCard();
    if (!off && !m_keys.switchOffFailed.isEmpty())
        Personnel::ErrorBox(LangText(m_keys.section, m_keys.switchOffFailed), Ui::Icon::Exclamation, Ui::Buttons::Ok, m_window);
    ReopenConnection();
    // Cleared before onClosing, so the window sees Running() as false there.
    m_running = false;
    if (onClosing)
        onClosing();
}

void CardReading::Stop()
{
    // The controller is not switched off here: the loop ends when control returns to its test, and
    // Run does the rest. Called from onCard, this ends the reading after that one card.
    m_live = 0;
    m_message.clear();
    m_link.Public().CloseReadCard();
    if (onReading)
        onReading(false, QString());
}

void CardReading::HandCard(const QString &display)
{
    if (display.isEmpty() || IsNoCard(display))
        return;
    const bool wide = gCardProtocol == QLatin1String("1");
    CardForms card;
    card.display = display;
    card.decimal = wide ? display : DisplayToCardNo(display);
    // The hex form is derived from the decimal one, so that must be filled first; a card without a
    // hex form is dropped.
    card.hex = CardNoToHex(card.decimal);
    if (card.hex.isEmpty())
        return;
    if (onCard)
        onCard(card, ShownForm(card));
}

void CardReading::ReadSerial()
{
    const qint16 type = qint16(m_address.Type());
    const qint16 port = qint16(m_address.PortNumber());
    while (m_live == 1) {
        Yield();
        // Stop may have closed the port during the yield; without this test the loop would read
        // from it once more.
        if (m_live != 1)
            break;
        // The controller pushes a frame for every card swiped at its reader.
        QString card;
        if (m_link.Public().GetReadCard34OR26(port, m_address.serial, type, card, gCardProtocol) != 8 || card.isEmpty() || IsNoCard(card))
            continue;
        HandCard(m_link.Device().ConvHexCardToDecCard(card, gCardProtocol));
    }
}

void CardReading::ReadNetwork()
{
    while (m_live == 1) {
        Yield();
        if (m_live != 1)
            break;
        // "37" asks for the card swiped since the last poll; zeros when there is none.
        const ExchangeResult r = m_link.SendControllerCommand(m_address, QStringLiteral("37"), true);
        // A failed or unanswered poll does not end the reading; the next turn asks again.
        if (r.errCode != 0 || r.reply.isEmpty())
            continue;
        HandCard(m_link.Device().GetStrCardNoFromRunInfo34OR26(r.reply, gCardProtocol));
    }
}
