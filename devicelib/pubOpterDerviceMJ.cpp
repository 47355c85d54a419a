/*
 * Turns commands into controller frames, sends them and reads values out of the replies, with hex
 * text passing between the steps. A caller builds a request with a CreateBstrCommand method, hands
 * that text to a GetAndSend method and gives the returned text to the parsers. The serial and UDP
 * paths meet in exchange(), which checks the request, runs the transport and stores the outcome in
 * m_errCode, m_portInUse and m_lastTaken. DisownLastAnswer() works on that stored outcome, so it
 * has to be called before this object's next exchange.
 */
#include "devicelib/pubOpterDerviceMJ.h"
#include "devicelib/CopiedAnswer.h"
#include "devicelib/CardText.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/HexText.h"
#include "devicelib/RecordParser.h"
#include "devicelib/RunInfoParser.h"
#include "devicelib/SearchReplyParser.h"
#include "devicelib/SerialExchange.h"
#include "devicelib/UdpExchange.h"
#include <QDateTime>
#include <QPointer>

pubOpterDerviceMJ::pubOpterDerviceMJ(QObject *parent) : QObject(parent) {}
pubOpterDerviceMJ::~pubOpterDerviceMJ() = default;

QString pubOpterDerviceMJ::frame(qint32 number, qint16 type, const QString &data, bool wide34)
{
    const ControllerFrame::RequestFrame built = ControllerFrame::buildRequest(number, type, data, wide34);
    // A frame that builds clears the text, so LastFrameError speaks of the latest framing and not
    // of an earlier failure.
    m_lastFrameError = built.status == ControllerFrame::FrameStatus::Ok
                           ? QString() : ControllerFrame::describe(built.status);
    return HexText::fromBytes(built.bytes);
}

void pubOpterDerviceMJ::setSendKey(const QString &v)
{
    // The text is kept as given for SendKey(), while exchanges use the number read from it: "1FF"
    // is 511 and leaves FF, 255. Text that is not hex gives key 0, which changes no code.
    m_sendKey = v;
    bool ok = false;
    const uint key = v.trimmed().toUInt(&ok, 16);
    // Keys add to the code modulo 256, as the program applies them.
    m_settings.sendKey = ok ? static_cast<quint8>(key & 0xFF) : 0;
}

QString pubOpterDerviceMJ::CreateBstrCommand(qint32 lngSN, qint16 intType, const QString &strFuncData)
{
    return frame(lngSN, intType, strFuncData, false);
}

QString pubOpterDerviceMJ::CreateBstrCommand34(qint32 lngSN, qint16 intType, const QString &strFuncData)
{
    return frame(lngSN, intType, strFuncData, true);
}

// A frame text that is no request frame is refused before any port or socket is touched.
static QByteArray requestBytes(const QString &command)
{
    const QByteArray bytes = HexText::toBytes(command.trimmed());
    // The size is tested first, so that reading byte 0 here, and the code byte at index 4 in the
    // UDP exchange, stays within the array.
    if (bytes.size() < ControllerFrame::HeaderBytes + ControllerFrame::TrailerBytes
        || static_cast<quint8>(bytes.at(0)) != ControllerFrame::RequestStart)
        return {};
    return bytes;
}

// Runs one request through the given transport and gives its reply as hex. The wait happens inside
// run, where the event loop may call setters of this object, start another exchange on it or
// delete it.
QString pubOpterDerviceMJ::exchange(const QString &command,
                                    const std::function<ExchangeResult(const QByteArray &, const ExchangeSettings &)> &run)
{
    const QByteArray request = requestBytes(command);
    // Cleared before the frame is checked, so a refused command does not report the held port of
    // an earlier exchange.
    m_portInUse = false;
    if (request.isEmpty()) {
        m_errCode = ErrCodes::FrameRefused;
        return {};
    }
    // The exchange works on copies: this object may be released while it waits.
    const QPointer<pubOpterDerviceMJ> self(this);
    const ExchangeSettings settings = m_settings;
    const ExchangeResult result = run(request, settings);
    // Null once this object was deleted during the wait. The members are gone then, but result is
    // a local and its reply can still be returned.
    if (self) {
        m_errCode = result.errCode;
        m_portInUse = result.portHeldElsewhere;
        m_lastTaken = {result.controller, request, result.reply, result.heldAsCopy};
    }
    return HexText::fromBytes(result.reply);
}

QString pubOpterDerviceMJ::serial(qint16 comPortNo, const QString &command, int unitLength)
{
    // Capturing by reference holds because exchange() calls this before it returns. The body uses
    // the arguments and no member, so it does not depend on the object outliving the wait.
    return exchange(command, [&](const QByteArray &request, const ExchangeSettings &settings) {
        return SerialExchange::run(comPortNo, request, settings, unitLength);
    });
}

void pubOpterDerviceMJ::AwaitOwedAnswers() { UdpExchange::awaitOwedAnswers(); }

void pubOpterDerviceMJ::ForgetAnswersTaken() { CopiedAnswer::forgetAll(); }

void pubOpterDerviceMJ::DisownLastAnswer()
{
    // The controller name is empty before the first exchange and after a UDP exchange that took no
    // reply; there is nothing to disown then.
    if (!m_lastTaken.controller.isEmpty())
        CopiedAnswer::disown(m_lastTaken.controller, m_lastTaken.request, m_lastTaken.reply);
}

QString pubOpterDerviceMJ::udp(const QString &ip, qint32 port, const QString &command, int waitMs)
{
    return exchange(command, [&](const QByteArray &request, const ExchangeSettings &settings) {
        return UdpExchange::run(ip, port, request, waitMs, settings);
    });
}

QString pubOpterDerviceMJ::GetAndSendInfo(qint16 ComPortNo, const QString &strCommand)
{
    return serial(ComPortNo, strCommand, 0);
}

QString pubOpterDerviceMJ::GetAndSendInfo34Or26(qint16 ComPortNo, const QString &strCommand,
                                                const QString &strCardProtocol)
{
    // The card protocol sets the record unit length the serial exchange is told to expect;
    // GetAndSendInfo passes 0 instead.
    return serial(ComPortNo, strCommand, RecordParser::unitBytes(CardText::isWide(strCardProtocol)));
}

// Goes out over UDP, as GetAndSendNetData does: the two differ just in which setting gives the
// wait after each send.
QString pubOpterDerviceMJ::GetAndSendTcpData(const QString &strIP, qint32 lPort, const QString &strCommand)
{
    return udp(strIP, lPort, strCommand, m_settings.tcpWaitMs);
}

QString pubOpterDerviceMJ::GetAndSendNetData(const QString &strIP, qint32 lPort, const QString &strCommand)
{
    return udp(strIP, lPort, strCommand, m_settings.netWaitMs);
}

QString pubOpterDerviceMJ::GetTimeNow() const
{
    // The clock is read once, so the date, weekday and time agree even when the call falls at
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // Qt counts Monday as 1 and Sunday as 7: Sunday gives 7 % 7 + 1 = 1, Wednesday 3 + 1 = 4. It
    // goes between date and time as two digits, so Wednesday at 14:07:09 ends in "04140709".
    const int weekday = now.date().dayOfWeek() % 7 + 1;  // Sunday 1 ... Saturday 7
    return now.toString(QStringLiteral("yyMMdd")) + QStringLiteral("%1").arg(weekday, 2, 10, QLatin1Char('0'))
           + now.toString(QStringLiteral("HHmmss"));
}

QString pubOpterDerviceMJ::NumToStrHex(qint32 value, qint16 bytes) const
{
    return HexText::numToStrHex(value, bytes);
}

QString pubOpterDerviceMJ::GetStrEmpID(const QString &EmpId) const
{
    return CardText::empIdField(EmpId);
}

QString pubOpterDerviceMJ::GetStrEmpName(const QString &EmpName) const
{
    // The stored field serves again while both the name and the code page are unchanged, since the
    // same name encodes differently under another page. An empty field counts as nothing stored
    // and is converted anew.
    if (m_lastNameField.isEmpty() || EmpName != m_lastName || m_nameCodePage != m_lastNameCodePage) {
        m_lastNameField = CardText::empNameField(EmpName, m_nameCodePage.toLatin1().constData());
        m_lastName = EmpName;
        m_lastNameCodePage = m_nameCodePage;
    }
    return m_lastNameField;
}

QString pubOpterDerviceMJ::ConvHexCardToDecCard(QString &strCardHex, const QString &strCardProtocol) const
{
    // The caller's string is overwritten as well as returned, so a caller that still needs the hex
    // has to keep its own copy.
    strCardHex = CardText::hexCardToDisplay(strCardHex, strCardProtocol);
    return strCardHex;
}

QString pubOpterDerviceMJ::GetStrCardNoFromRunInfo34OR26(const QString &strRunInfo,
                                                         const QString &strCardProtocol) const
{
    return CardText::cardFromReply(strRunInfo, strCardProtocol);
}

QString pubOpterDerviceMJ::GetStrEmpNameFromRunInfo34OR26(const QString &strRunInfo,
                                                          const QString &strCardProtocol) const
{
    return CardText::nameFromReply(strRunInfo, strCardProtocol);
}

// These parsers work on the text passed in and not on the last exchange, so a reply kept from
// earlier can be read at any time, and ErrCode stays as it was.
QString pubOpterDerviceMJ::MJGetTimeFromRunInfo(const QString &s) const { return RunInfoParser::time(s); }
QString pubOpterDerviceMJ::MJGetCountRecordsFromRunInfo(const QString &s) const { return RunInfoParser::recordCount(s); }
QString pubOpterDerviceMJ::MJGetPowersFromRunInfo(const QString &s) const { return RunInfoParser::rightsCount(s); }
QString pubOpterDerviceMJ::MJGetDoorCommRunInfo(const QString &s) const { return RunInfoParser::doorModes(s); }
QString pubOpterDerviceMJ::MJGetDoorDlayRunInfo(const QString &s) const { return RunInfoParser::doorDelays(s); }
QString pubOpterDerviceMJ::MJGetCardProtocolRunInfo(const QString &s) const { return RunInfoParser::cardProtocol(s); }

QString pubOpterDerviceMJ::MJGetModRecordRunInfo34OR26(const QString &s, const QString &protocol, int held,
                                                       int *slotsRead) const
{
    bool isBatch = true;
    const QString records = RecordParser::batchRecords(s, protocol, &isBatch, held, slotsRead);
    // ErrCode is written just for a reply that is no batch; otherwise the outcome of the last
    // exchange stands. A caller that wants the exchange's own result has to read ErrCode before
    // parsing.
    if (!isBatch)
        m_errCode = ErrCodes::NoReply;
    return records;
}

QString pubOpterDerviceMJ::MJGetRecordRunInfo34OR26(const QString &s, const QString &protocol) const
{
    return RecordParser::singleRecord(s, protocol);
}

QString pubOpterDerviceMJ::MJGetRecordStatusRunInfo34OR26(const QString &s, const QString &protocol) const
{
    // The door states follow the card data, whose length depends on the protocol, so their
    // position does too.
    return RecordParser::doorStates(s, RecordParser::doorStatePos(CardText::isWide(protocol)));
}

QString pubOpterDerviceMJ::MJGetRecordStatusRunInfo(const QString &s) const
{
    // With no protocol given, the position for cards that are not wide is used.
    return RecordParser::doorStates(s, RecordParser::doorStatePos(false));
}

QString pubOpterDerviceMJ::MJGetSN(const QString &s) const { return SearchReplyParser::serial(s); }
QString pubOpterDerviceMJ::MJGetIP(const QString &s) const { return SearchReplyParser::ip(s); }
QString pubOpterDerviceMJ::MJGetWG(const QString &s) const { return SearchReplyParser::gateway(s); }
QString pubOpterDerviceMJ::MJGetZW(const QString &s) const { return SearchReplyParser::mask(s); }
qint32 pubOpterDerviceMJ::MJGetPort(const QString &s) const { return SearchReplyParser::port(s); }
QString pubOpterDerviceMJ::MJGetMac(const QString &s) const { return SearchReplyParser::mac(s); }
