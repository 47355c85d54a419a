// The device library's own clock for how long an answer is remembered and owed: milliseconds
// from a steady start. A test moves it forward to make every answer taken so far older than any
// window that remembers it, as a copy delivered minutes late would be.
#pragma once
#include "devicelib/QuillonMJGlobal.h"
#include <functional>

namespace DeviceClock {
QUILLONMJ_EXPORT qint64 nowMs();
QUILLONMJ_EXPORT void advance(qint64 ms);

// Why the library lets the event loop run for a while: the controller's time (a reply on its way)
// or one the library chose itself (a hold for the answer behind a possible copy, a pause).
enum class WaitReason {
    Reply,              // a reply, or the rest of one, on its way
    HeldCopy,           // a possible copy held while the answer behind it may still come
    OwedAnswer,         // an earlier request's answer still owed on the same port
    PauseBetweenSends,  // the pause that keeps requests apart on the line
    PauseBeforeRetry,   // the pause before a serial attempt asked again
    Other,              // any other caller of the library's waits
};
struct Wait {
    qint64 atMs = 0;       // when it began, on nowMs()
    qint64 plannedMs = 0;  // the longest it could last (it may end sooner, on an event)
    WaitReason reason = WaitReason::Other;
};
// A test sees each wait as it begins (an empty function: none is noted).
QUILLONMJ_EXPORT void setWaitRecorder(std::function<void(const Wait &)> recorder);
QUILLONMJ_EXPORT void noteWait(WaitReason reason, qint64 plannedMs);
}
