/*
 * Drives card reading through a controller on a serial line and resolves host names to IPv4 text.
 * IsReadCard opens the port if none is held, sends the mode request and checks the answer;
 * GetReadCard34OR26 then reads pushed frames from that same held line, so it must come after. The
 * line stays in m_line across calls, whatever the answer was, until CloseReadCard or destruction.
 * URL_TO_IP shares none of this state.
 */
#include "devicelib/pubOpterPublic.h"
#include "devicelib/CardText.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/HexText.h"
#include "devicelib/SerialLine.h"
#include "devicelib/Yield.h"
#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>

namespace {
// Card reading keeps the line's time-outs: 20 ms between bytes, 20 ms a byte plus 20 ms in all.
constexpr int PushFrameBytes = ControllerFrame::StandardLength;
constexpr int ByteTimeoutMs = 20;
// With the 37-byte answer that the header names, this comes to 20 * 37 + 20 = 760 ms.
constexpr int TotalTimeoutMs = ByteTimeoutMs * PushFrameBytes + ByteTimeoutMs;

bool controllerNumber(const QString &macKey, int *number)
{
    // Five characters from index 2 are read as a decimal number, so a key "XX00259" gives 259.
    // Text that does not parse makes the result false.
    bool ok = false;
    *number = macKey.mid(2, 5).toInt(&ok);
    return ok && *number >= 0;
}

// The frame must hold at least four bytes, so callers check its length first. The number is
// compared high byte first: 259 is matched by the bytes 1 and 3.
bool namesController(const QByteArray &frame, qint16 macType, int number)
{
    return static_cast<quint8>(frame.at(0)) == ControllerFrame::ReplyStart
           && static_cast<quint8>(frame.at(1)) == ControllerFrame::typeByte(macType)
           && static_cast<quint8>(frame.at(2)) == ((number >> 8) & 0xFF)
           && static_cast<quint8>(frame.at(3)) == (number & 0xFF);
}
}

pubOpterPublic::pubOpterPublic(QObject *parent) : QObject(parent) {}

pubOpterPublic::~pubOpterPublic()
{
    CloseReadCard();
}

qint32 pubOpterPublic::IsReadCard(qint16 ComPortNo, const QString &MacKey, qint16 MacType, qint16 isVail)
{
    if (!m_line) {
        auto line = std::make_shared<SerialLine>();
        if (!line->open(ComPortNo))
            return 0;
        m_line = line;
    }
    int number = 0;
    if (!controllerNumber(MacKey, &number))
        return 2;
    const ControllerFrame::RequestFrame request = ControllerFrame::buildRequest(
        number, MacType, isVail ? QStringLiteral("3501") : QStringLiteral("3500"));
    if (request.status != ControllerFrame::FrameStatus::Ok)
        return 2;
    // The line is kept alive here even if this object is released while we wait.
    const std::shared_ptr<SerialLine> line = m_line;
    // Bytes left from earlier pushes would otherwise be taken for the answer to this request.
    line->clearInput();
    if (!line->write(request.bytes))
        return 2;
    const QByteArray answer = line->read(PushFrameBytes, TotalTimeoutMs, ByteTimeoutMs);
    if (answer.size() < PushFrameBytes || !namesController(answer, MacType, number))
        return 2;
    return 8;
}

qint32 pubOpterPublic::GetReadCard34OR26(qint16 ComPortNo, const QString &MacKey, qint16 MacType,
                                         QString &strCardNo, const QString &strCardProtocol)
{
    Q_UNUSED(ComPortNo)  // the line held since IsReadCard is read
    const QPointer<pubOpterPublic> self(this);
    // The object may be destroyed during the pause; self then turns null, and m_line must not be
    // touched before that is checked.
    Yield::pause(0);
    if (!self || !m_line)
        return 0;
    const std::shared_ptr<SerialLine> line = m_line;
    const QByteArray frame = line->read(PushFrameBytes, TotalTimeoutMs, ByteTimeoutMs);
    if (frame.size() < PushFrameBytes)
        return 0;
    int number = 0;
    // The frame has already been taken off the line here, so a mismatch consumes it. strCardNo
    // keeps its old value unless 8 is returned.
    if (!controllerNumber(MacKey, &number) || !namesController(frame, MacType, number))
        return 2;
    const int cardBytes = CardText::isWide(strCardProtocol) ? 4 : 3;
    strCardNo = HexText::fromBytes(frame.mid(ControllerFrame::HeaderBytes, cardBytes));
    return 8;
}

void pubOpterPublic::CloseReadCard()
{
    if (m_line)
        m_line->close();
    m_line.reset();
}

QString pubOpterPublic::URL_TO_IP(const QString &URL)
{
    const QString name = URL.trimmed();
    if (name.isEmpty())
        return {};
    // An IPv4 literal is returned without any lookup; other text, IPv6 literals included, goes on
    // to the resolver.
    const QHostAddress literal(name);
    if (!literal.isNull() && literal.protocol() == QAbstractSocket::IPv4Protocol)
        return literal.toString();
    // The lookup runs while the event loop keeps going, so the window stays alive meanwhile.
    QEventLoop loop;
    QString found;
    bool done = false;
    QHostInfo::lookupHost(name, &loop, [&found, &done, &loop](const QHostInfo &info) {
        for (const QHostAddress &address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                found = address.toString();
                break;
            }
        }
        done = true;
        loop.quit();
    });
    // A quit() that comes before exec() has no effect, so without this test an answer already
    // delivered would leave the loop waiting for ever.
    if (!done)
        loop.exec();
    return found;
}
