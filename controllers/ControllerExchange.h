// The one exchange of a command with one controller of the register, for every window that sends
// such commands (the controller list, the controller pickers, the door windows):
//
//     ControllerExchange link;                       // one per window; owns its device objects
//     const ControllerTarget target = ...;           // the controller's register row
//     switch (link.ExchangeWithController(target, "2A")) {
//     case ExchangeOutcome::NotReached: ...          // ErrCode != 0, or nothing could be sent
//     case ExchangeOutcome::NoAnswer:   ...          // ErrCode 0 and an empty reply
//     case ExchangeOutcome::Answered:   ...          // link.LastReply() holds the reply as hex
//     }
//
// The command text (code and data as upper-case hex) passes through ApplySendKey for the target's
// serial unless SendKeyMode::Without is given, is framed for the serial's number (characters 3-7)
// and type (characters 1-2) and travels by the connection type: "RS232/485" to serial port n of
// "COMn", "TCP/IP" by UDP to the address and port, "NET" by UDP to the address its host name
// resolves to (ResolvedAddress). A serial or port that is not a number raises RuntimeError
// (TypeMismatch) before anything is sent; a connection type that is none of the three sends
// nothing and gives NotReached (HasKnownConnection tells it beforehand). The device library lets
// the event loop run while it waits: IsBusy() is true meanwhile.
#pragma once

#include <QString>
#include <memory>

class pubOpterDerviceMJ;
class pubOpterPublic;

// A controller as its register row (MJ_MacInfo) holds it, texts as stored.
struct ControllerTarget {
    QString macId;     // cMacId
    QString serial;    // cMacSn: type (2 digits) and number (5 digits)
    QString connType;  // vConnType: "RS232/485", "TCP/IP" or "NET"
    QString address;   // vIP: IPv4 address, or host name for "NET"
    QString port;      // vCom: "COMn" for "RS232/485", the UDP port otherwise

    bool HasKnownConnection() const;
    // Number and type from the serial; RuntimeError when they are not numbers.
    int Number() const;
    int Type() const;
    // The serial port number of "COMn", or the UDP port; RuntimeError when it is not a number.
    int PortNumber() const;
};

enum class ExchangeOutcome { NotReached, NoAnswer, Answered };
enum class SendKeyMode { With, Without };

class ControllerExchange {
public:
    ControllerExchange();
    ~ControllerExchange();

    ExchangeOutcome ExchangeWithController(const ControllerTarget &target, const QString &command,
                                           SendKeyMode key = SendKeyMode::With);

    QString LastReply() const { return m_reply; }
    QString LastFrame() const { return m_frame; }
    int ErrCode() const { return m_errCode; }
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
    int m_busy = 0;
};
