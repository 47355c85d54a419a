// A fault the simulator injects into a controller's replies.
#pragma once
#include <QtGlobal>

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
    };
    Kind kind = NoReply;
    quint8 code = 0;      // base command code it applies to; 0 for every command
    int count = -1;       // replies it still applies to; -1 for ever
    int skip = 0;         // replies of its command that pass unharmed first ("2F" batch 3 only: skip 3, count 1)
    int delayMs = 0;
    int bytes = 0;
    int parts = 2;
    int gapMs = 0;
};
