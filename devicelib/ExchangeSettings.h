// Outcome codes and waits of an exchange. The defaults are the protocol's; tests shorten them.
#pragma once
#include <QString>

namespace ErrCodes {
constexpr int Success = 0;
constexpr int PortNotOpened = 1;   // serial port not opened; no network or socket set-up failed
constexpr int NoReply = 2;         // no answer from the addressed controller after all attempts
constexpr int BadChecksum = 3;     // only replies with a wrong checksum came
constexpr int FrameRefused = 4;    // the frame text is not a frame: nothing was sent
}

struct ExchangeSettings {
    int serialAttempts = 3;
    int serialAttemptPauseMs = 200;
    // The serial reply wait of most codes is not fixed by the protocol; half a second is ample
    // for a 37-byte reply at 19200 baud (about 20 ms on the wire).
    int serialReplyTimeoutMs = 500;
    int batchFrameTimeoutMs = 200;   // each further frame of a "2F" batch
    int inOutWaitMs = 2000;          // extra wait for the reply to "15"
    int rightWaitMs = 50;            // extra wait for the reply to "1D"
    int udpPauseMs = 50;
    int udpSends = 3;
    int tcpWaitMs = 800;
    int netWaitMs = 5000;
    QString localAddress;            // local address of the UDP socket; "" means any
    quint8 sendKey = 0;              // key the caller put on keyed commands' codes
    // The answer decides something (a deletion, an emptying, a door's place) and must be the
    // controller's own after the request: a count equal to one taken before, and an empty record
    // or batch (every empty slot answers alike), may be copies too and are screened as such.
    bool decisive = false;
    // The least a reply that may be a copy is held, after it came, for the answer that may follow
    // it: a copy delivered twice, or before the answer, comes within moments of it (on a serial
    // line, at least as long as a further frame of a batch). It is held longer where the
    // controller's answers take longer: until twice its slowest lately after the send.
    int copySettleMs = 30;
};
