#include "controllers/ControllerExchange.h"

#include "core/Codes.h"
#include "core/RuntimeError.h"
#include "core/TextRules.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "devicelib/pubOpterPublic.h"

namespace {
int WholeNumber(const QString &text, const char *what)
{
    qint64 n = 0;
    const QString t = text.trimmed();
    bool digits = !t.isEmpty();
    for (QChar c : t)
        digits = digits && c.isDigit();
    if (!digits || !ReadWholeNumber(t, &n) || n > 0x7FFFFFFF)
        throw RuntimeError(ErrNo::TypeMismatch, QStringLiteral("Type mismatch: %1 \"%2\"").arg(QLatin1String(what), text));
    return int(n);
}

const QString kSerialLine = QStringLiteral("RS232/485");
const QString kTcp = QStringLiteral("TCP/IP");
const QString kNet = QStringLiteral("NET");
} // namespace

bool ControllerTarget::HasKnownConnection() const
{
    const QString c = connType.trimmed();
    return c == kSerialLine || c == kTcp || c == kNet;
}

int ControllerTarget::Number() const { return WholeNumber(serial.mid(2, 5), "controller number"); }
int ControllerTarget::Type() const { return WholeNumber(serial.left(2), "controller type"); }

int ControllerTarget::PortNumber() const
{
    if (connType.trimmed() == kSerialLine)
        return WholeNumber(port.trimmed().mid(3), "serial port");
    return WholeNumber(port, "port");
}

ControllerExchange::ControllerExchange() = default;
ControllerExchange::~ControllerExchange() = default;

pubOpterDerviceMJ &ControllerExchange::Device()
{
    if (!m_device)
        m_device = std::make_unique<pubOpterDerviceMJ>();
    return *m_device;
}

pubOpterPublic &ControllerExchange::Public()
{
    if (!m_public)
        m_public = std::make_unique<pubOpterPublic>();
    return *m_public;
}

ExchangeOutcome ControllerExchange::ExchangeWithController(const ControllerTarget &target, const QString &command,
                                                           SendKeyMode key)
{
    m_reply.clear();
    m_frame.clear();
    m_errCode = 0;
    // Everything that can fail on the row's own values fails before anything is sent.
    const int number = target.Number();
    const int type = target.Type();
    if (!target.HasKnownConnection())
        return ExchangeOutcome::NotReached;
    const int port = target.PortNumber();
    const QString text = key == SendKeyMode::With ? ApplySendKey(command, target.serial) : command;
    pubOpterDerviceMJ &device = Device();
    // The library judges a reply by the command the code stands for, so it is told the key used.
    const uint keyed = text.left(2).toUInt(nullptr, 16), plain = command.left(2).toUInt(nullptr, 16);
    device.setSendKey(QString::number((keyed - plain) & 0xFF, 16).toUpper());
    m_frame = device.CreateBstrCommand(number, qint16(type), text);
    if (m_frame.isEmpty())
        throw RuntimeError(ErrNo::InvalidProcedureCall, device.LastFrameError());

    ++m_busy;
    const QString conn = target.connType.trimmed();
    QString reply;
    if (conn == kSerialLine) {
        reply = device.GetAndSendInfo(qint16(port), m_frame);
    } else if (conn == kTcp) {
        reply = device.GetAndSendTcpData(target.address.trimmed(), port, m_frame);
    } else {
        m_resolved = Public().URL_TO_IP(target.address.trimmed());
        reply = device.GetAndSendNetData(m_resolved, port, m_frame);
    }
    --m_busy;
    m_reply = reply;
    m_errCode = device.ErrCode();
    if (m_errCode != 0)
        return ExchangeOutcome::NotReached;
    return m_reply.isEmpty() ? ExchangeOutcome::NoAnswer : ExchangeOutcome::Answered;
}
