// A fault the simulator injects into a controller's replies.
#pragma once
#include <QByteArray>

struct SimFault {
    enum Kind {
        NoReply,          // say nothing
        Delay,            // answer after delayMs
        BadChecksum,      // wrong sum in the first frame
        BadStart,         // a start byte other than 8E
        OtherController,  // the reply names the next controller number
        StrayBefore,      // another controller's reply first, then the right one
        Short,            // only the first `bytes` bytes
        Split,            // the reply in `parts` pieces, gapMs apart (at frame bounds when it can)
        BadStatus,        // "4A" answered with a status other than 01
        Duplicate,        // the reply after delayMs, and the same reply again gapMs later
        Lost,             // the request never reaches the controller: nothing is done, nothing said
        CopyIntoNext,     // the reply, and a copy of it just before the answer to the controller's next request
        Late,             // the reply held back until just after the answer to the `later`-th request after it
        Stray,            // first an unasked reply (the answer to the same command with `strayData`), then the reply
        CopyIntoLater,    // the reply, and a copy of it just before the answer to the `later`-th request of its command after it
    };
    Kind kind = NoReply;
    quint8 code = 0;      // base command code it applies to; 0 for every command
    int count = -1;       // requests it still applies to; -1 for ever
    // Requests of its command it lets pass first, counted from when it is set whatever other
    // faults do (the k-th send of a code only: skip k - 1, count 1; "2F" batch 3: skip 3, count 1).
    int skip = 0;
    int delayMs = 0;
    int bytes = 0;
    int parts = 2;
    int gapMs = 0;
    int later = 1;
    int copies = 1;       // CopyIntoLater: a copy before each of this many requests in a row, from the `later`-th
    int together = 1;     // CopyIntoLater: each time, this many copies back to back (a datagram delivered twice)
    QByteArray strayData;
};
