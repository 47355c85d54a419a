// The reply to the network search "49": 8E, type, number (2 bytes), IP address, gateway, mask
// (4 bytes each), UDP port (2 bytes), MAC address (6 bytes). No code or length byte.
#pragma once
#include "devicelib/QuillonMJGlobal.h"
#include <QString>

namespace SearchReplyParser {
QUILLONMJ_EXPORT QString serial(const QString &reply);   // type as it stands + 5-digit number
QUILLONMJ_EXPORT QString ip(const QString &reply);
QUILLONMJ_EXPORT QString gateway(const QString &reply);
QUILLONMJ_EXPORT QString mask(const QString &reply);
QUILLONMJ_EXPORT int port(const QString &reply);         // -1 when the reply is too short
QUILLONMJ_EXPORT QString mac(const QString &reply);      // "" when the reply carries none
}
