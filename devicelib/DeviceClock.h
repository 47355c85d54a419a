// The device library's own clock for how long an answer is remembered and owed: milliseconds
// from a steady start. A test moves it forward to make every answer taken so far older than any
// window that remembers it, as a copy delivered minutes late would be.
#pragma once
#include "devicelib/QuillonMJGlobal.h"

namespace DeviceClock {
QUILLONMJ_EXPORT qint64 nowMs();
QUILLONMJ_EXPORT void advance(qint64 ms);
}
