// The one exchange of a command with one controller, for every window that sends controller
// commands (the controller list and pickers, the door windows, the time zones, rights, records):
//
//     ControllerExchange link;                          // one per window; owns its device objects
//     const ControllerAddress to = ControllerAddressOfMac(code);
//     const ExchangeResult r = link.SendControllerCommand(to, "2C43", true);
//     switch (ClassifyExchange(r.errCode, r.reply, /*testEmpty=*/false)) { ... }
//
// or, for the windows that test the empty reply, ExchangeWithController(to, "18") in one call.
//
// The command text (code and data as upper-case hex) passes through ApplySendKey for the
// controller's serial when asked, is framed for the serial's number (characters 3-7) and type
// (characters 1-2) and travels by the connection type: "RS232/485" to serial port n of "COMn",
// "TCP/IP" by UDP to the address and port, "NET" by UDP to the address its host name resolves to.
// A send that cannot happen (an unknown connection type, as a missing register row gives, or a
// "NET" name that does not resolve) sends nothing and ends with ErrCode 1, never with the previous
// exchange's code. A serial or port that is not a number raises RuntimeError (TypeMismatch) before
// anything is sent. The device library lets the event loop run while it waits: IsBusy() is true
// meanwhile.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class pubOpterDerviceMJ;
class pubOpterPublic;

// The connection types the register stores.
inline constexpr QLatin1String kSerialConnection{"RS232/485"};
inline constexpr QLatin1String kTcpConnection{"TCP/IP"};
inline constexpr QLatin1String kNetConnection{"NET"};

// A controller as its register row (MJ_MacInfo) holds it, texts as stored.
struct ControllerAddress {
    QString macId;     // cMacId
    QString serial;    // cMacSn: type (2 digits) and number (5 digits)
    QString connType;  // vConnType: "RS232/485", "TCP/IP" or "NET"
    QString address;   // vIP: IPv4 address, or host name for "NET"
    QString port;      // vCom: "COMn" for "RS232/485", the UDP port otherwise
    // Set where the controller picker hands the address over: the serial port is already its
    // number and a "NET" name already resolved.
    bool handedOver = false;

    bool HasKnownConnection() const;
    // Number and type from the serial; RuntimeError when they are not numbers.
    int Number() const;
    int Type() const;
    // The serial port number of "COMn", or the UDP port; RuntimeError when it is not a number.
    int PortNumber() const;
};

// The register row of a controller, and of a door's controller (MJ_DoorInfo joined to MJ_MacInfo).
// A missing row gives an empty address, which sends nothing and fails with ErrCode 1.
ControllerAddress ControllerAddressOfMac(const QString &macId);
ControllerAddress ControllerAddressOfDoor(const QString &doorId);
// The controllers of many doors at once (by trimmed door code; a door not found has an empty
// address, as from ControllerAddressOfDoor).
QHash<QString, ControllerAddress> ControllerAddressesOfDoors(const QStringList &doorIds);

enum class ExchangeOutcome { Ok, DeviceError, NoAnswer };
enum class SendKeyMode { With, Without };
// Plain frames every command; CardProtocol takes the 34-bit framer while gCardProtocol is "1".
enum class Framer { Plain, CardProtocol };

struct ExchangeResult {
    int errCode = 0;
    QString reply;  // hex text as the library returned it, empty when none
};

// DeviceError when the code is not 0; NoAnswer for an empty reply where the caller tests it; else Ok.
ExchangeOutcome ClassifyExchange(int errCode, const QString &reply, bool testEmpty);

class ControllerExchange {
public:
    ControllerExchange();
    ~ControllerExchange();

    ExchangeResult SendControllerCommand(const ControllerAddress &address, const QString &command, bool useSendKey,
                                         Framer framer = Framer::Plain);
    // Send and classify in one call; the registry's windows test the empty reply.
    ExchangeOutcome ExchangeWithController(const ControllerAddress &address, const QString &command,
                                           SendKeyMode key = SendKeyMode::With, bool testEmpty = true);

    QString LastReply() const { return m_reply; }
    QString LastFrame() const { return m_frame; }
    int ErrCode() const { return m_errCode; }
    // The last command was not sent because another program holds its serial port (ErrCode 1).
    bool PortInUse() const { return m_portInUse; }
    QString ResolvedAddress() const { return m_resolved; }
    bool IsBusy() const { return m_busy > 0; }

    // The device objects, created on first use (parsers, encoders, host lookup).
    pubOpterDerviceMJ &Device();
    pubOpterPublic &Public();

private:
    std::unique_ptr<pubOpterDerviceMJ> m_device;
    std::unique_ptr<pubOpterPublic> m_public;
    QString m_reply, m_frame, m_resolved;
    int m_errCode = 0;
    bool m_portInUse = false;
    int m_busy = 0;
};
