/*
 * Finds a controller's address in the register and carries one command to it. The lookups turn
 * rows into a ControllerAddress; SendControllerCommand checks its numbers, applies the send key,
 * builds the frame, resolves the host and sends by the connection type; ClassifyExchange judges
 * the result. The members keep the latest exchange for the accessors and are reset at the start of
 * each send, while the two device objects are created once and reused.
 */
#include "controllers/ControllerExchange.h"

#include "core/Codes.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/RuntimeError.h"
#include "core/TextRules.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "devicelib/pubOpterPublic.h"

#include <QSet>

namespace {
// Up to nine plain digits are added up directly, which cannot overflow an int (999999999 at most);
// anything else takes the trimmed, checked path. "00012" gives 12 by the first, " 12 " gives 12 by
// the second, and empty text raises TypeMismatch.
int WholeNumber(QStringView view, const char *what)
{
    // Plain digits (what the register holds) are read at once: this runs for every frame sent.
    if (!view.isEmpty() && view.size() <= 9) {
        int value = 0;
        for (QChar c : view) {
            if (c.unicode() < u'0' || c.unicode() > u'9') {
                value = -1;
                break;
            }
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value >= 0)
            return value;
    }
    const QString text = view.toString();
    qint64 n = 0;
    const QString t = text.trimmed();
    bool digits = !t.isEmpty();
    for (QChar c : t)
        digits = digits && c.isDigit();
    // The digit test turns away signs, points and exponents before the conversion; the limit keeps
    // the cast to int exact, so 2147483648 raises.
    if (!digits || !ReadWholeNumber(t, &n) || n > 0x7FFFFFFF)
        throw RuntimeError(ErrNo::TypeMismatch, QStringLiteral("Type mismatch: %1 \"%2\"").arg(QLatin1String(what), text));
    return int(n);
}

// The library's own code for "could not send": port, network or socket unavailable.
constexpr int kNotSent = 1;

// The address in the row's columns from `first` on: code, serial, connection, address, port.
ControllerAddress AddressInRow(const Recordset &rs, int first)
{
    // handedOver stays false, so a register row's serial port is read as "COMn" and its "NET" name
    // still gets resolved.
    ControllerAddress a;
    a.macId = rs.Text(first);
    a.serial = rs.Text(first + 1);
    a.connType = rs.Text(first + 2);
    a.address = rs.Text(first + 3);
    a.port = rs.Text(first + 4);
    return a;
}

ControllerAddress AddressOfFirstRow(const QString &sql, const QString &key)
{
    Recordset rs = ExecuteSql(sql, {key});
    if (!rs.IsOpen() || rs.Eof())
        return {};
    return AddressInRow(rs, 0);
}
} // namespace

bool ControllerAddress::HasKnownConnection() const
{
    // The register stores the three types exactly; anything else is no way to the controller.
    return connType == kSerialConnection || connType == kTcpConnection || connType == kNetConnection;
}

// Serial "0100012" gives number 12 from "00012" and type 1 from "01"; a serial of two characters
// or fewer leaves no number and raises.
int ControllerAddress::Number() const { return WholeNumber(QStringView(serial).mid(2, 5), "controller number"); }
int ControllerAddress::Type() const { return WholeNumber(QStringView(serial).left(2), "controller type"); }

int ControllerAddress::PortNumber() const
{
    // Trimmed before the first three characters are dropped, so " COM3" gives 3. A handed-over
    // port is already "3" and would lose its digit here, so it is read whole below.
    if (connType == kSerialConnection && !handedOver)
        return WholeNumber(port.trimmed().mid(3), "serial port");
    return WholeNumber(port, "port");
}

ControllerAddress ControllerAddressOfMac(const QString &macId)
{
    // The columns must keep the order in which AddressInRow reads them.
    return AddressOfFirstRow(QStringLiteral("select cMacId,cMacSn,vConnType,vIP,vCom from MJ_MacInfo where cMacId=?"),
                             macId);
}

ControllerAddress ControllerAddressOfDoor(const QString &doorId)
{
    // The inner join gives no row for a door whose controller is not registered, so that door gets
    // an empty address as well.
    return AddressOfFirstRow(QStringLiteral("select M.cMacId,M.cMacSn,M.vConnType,M.vIP,M.vCom from MJ_DoorInfo D"
                                            " join MJ_MacInfo M on D.cMacId=M.cMacId where D.cDoorId=?"),
                             doorId);
}

QHash<QString, ControllerAddress> ControllerAddressesOfDoors(const QStringList &doorIds)
{
    // Bounds the parameters of one statement: 1200 doors take three queries, of 500, 500 and 200.
    constexpr int kDoorsPerQuery = 500;
    QHash<QString, ControllerAddress> out;
    for (int from = 0; from < doorIds.size(); from += kDoorsPerQuery) {
        QStringList marks;
        QVariantList params;
        for (const QString &door : doorIds.mid(from, kDoorsPerQuery)) {
            marks << QStringLiteral("?");
            params << door.trimmed();
            // Entered empty first, so a door the query does not return still has a key in the
            // result.
            out.insert(door.trimmed(), ControllerAddress());
        }
        Recordset rs = ExecuteSql(QStringLiteral("select D.cDoorId,M.cMacId,M.cMacSn,M.vConnType,M.vIP,M.vCom from MJ_DoorInfo D"
                                                 " join MJ_MacInfo M on D.cMacId=M.cMacId where D.cDoorId in(")
                                      + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                                  params);
        // QHash::insert replaces an existing entry, so without this set a door's last row would
        // win instead of its first.
        QSet<QString> found;
        for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
            const QString door = rs.Text(0).trimmed();
            if (found.contains(door))
                continue;  // the first row of a door, as for one door
            found.insert(door);
            out.insert(door, AddressInRow(rs, 1));
        }
    }
    return out;
}

ExchangeOutcome ClassifyExchange(int errCode, const QString &reply, bool testEmpty)
{
    // The code is judged first, so a failed exchange with an empty reply is DeviceError, not
    // NoAnswer.
    if (errCode != 0)
        return ExchangeOutcome::DeviceError;
    if (testEmpty && reply.isEmpty())
        return ExchangeOutcome::NoAnswer;
    return ExchangeOutcome::Ok;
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

ExchangeResult ControllerExchange::SendControllerCommand(const ControllerAddress &address, const QString &command,
                                                         bool useSendKey, Framer framer)
{
    m_reply.clear();
    m_frame.clear();
    m_resolved.clear();
    // Stands as the result for the early returns and for an exception raised below, until a send
    // has finished.
    m_errCode = kNotSent;
    m_portInUse = false;
    if (!address.HasKnownConnection())
        return {m_errCode, {}};
    // Everything that can fail on the row's own values fails before anything is sent.
    const int number = address.Number();
    const int type = address.Type();
    const int port = address.PortNumber();
    const QString text = useSendKey ? ApplySendKey(command, address.serial) : command;
    pubOpterDerviceMJ &device = Device();
    // The library judges a reply by the command the code stands for, so it is told the key used.
    const uint keyed = text.left(2).toUInt(nullptr, 16), plain = command.left(2).toUInt(nullptr, 16);
    // The key is the difference of the two leading command bytes modulo 256: 37 sent as 5A gives
    // "23", F0 sent as 10 wraps round to "20", and a command without a key gives "0".
    device.setSendKey(QString::number((keyed - plain) & 0xFF, 16).toUpper());
    const bool wide = framer == Framer::CardProtocol && gCardProtocol == QLatin1String("1");
    m_frame = wide ? device.CreateBstrCommand34(number, qint16(type), text)
                   : device.CreateBstrCommand(number, qint16(type), text);
    // Raised before m_busy is counted up, so IsBusy() is not left true.
    if (m_frame.isEmpty())
        throw RuntimeError(ErrNo::InvalidProcedureCall, device.LastFrameError());

    const QString host = address.address.trimmed();
    if (address.connType == kNetConnection && !address.handedOver) {
        // m_frame is already set, so LastFrame() returns a frame even when the name does not
        // resolve and nothing is sent.
        m_resolved = Public().URL_TO_IP(host);
        if (m_resolved.isEmpty())
            return {m_errCode, {}};  // a name that does not resolve reaches nobody
    } else {
        m_resolved = host;
    }

    // A count rather than a flag: events are handled during the wait, and a send started from one
    // of them must not turn IsBusy() false while the outer send still waits.
    ++m_busy;
    QString reply;
    if (address.connType == kSerialConnection)
        reply = device.GetAndSendInfo(qint16(port), m_frame);
    else if (address.connType == kTcpConnection)
        reply = device.GetAndSendTcpData(m_resolved, port, m_frame);
    else
        reply = device.GetAndSendNetData(m_resolved, port, m_frame);
    --m_busy;
    m_reply = reply;
    m_errCode = device.ErrCode();
    m_portInUse = device.PortInUse();
    return {m_errCode, m_reply};
}

ExchangeOutcome ControllerExchange::ExchangeWithController(const ControllerAddress &address, const QString &command,
                                                           SendKeyMode key, bool testEmpty)
{
    // Uses the default plain framer; the reply itself stays available through LastReply().
    const ExchangeResult r = SendControllerCommand(address, command, key == SendKeyMode::With);
    return ClassifyExchange(r.errCode, r.reply, testEmpty);
}
