// Fields of the reply to "18" (run information). Every parser gives "" for a reply too short
// for it, so a caller ends its operation on an empty text instead of a run-time error.
//
// Layout (hex character positions, 1-based): 13-26 clock YY MM DD WW hh mm ss (BCD, Sunday = 1),
// 27-32 record count, 33-36 rights count, 37-44 door modes, 45-52 door delays, 53-54 card protocol.
#pragma once
#include "devicelib/QuillonMJGlobal.h"
#include <QString>

namespace RunInfoParser {
constexpr int ClockPos = 13;
constexpr int RecordCountPos = 27;
constexpr int RightsCountPos = 33;
constexpr int DoorModesPos = 37;
constexpr int DoorDelaysPos = 45;
constexpr int CardProtocolPos = 53;

QUILLONMJ_EXPORT QString time(const QString &reply);          // "20YY-MM-DD hh:mm:ss"
QUILLONMJ_EXPORT QString recordCount(const QString &reply);
QUILLONMJ_EXPORT QString rightsCount(const QString &reply);
QUILLONMJ_EXPORT QString doorModes(const QString &reply);     // 8 hex characters
QUILLONMJ_EXPORT QString doorDelays(const QString &reply);    // 8 hex characters
QUILLONMJ_EXPORT QString cardProtocol(const QString &reply);  // 2 hex characters
}
