// Card numbers and employee fields between their display forms and controller hex.
#pragma once
#include "devicelib/QuillonMJGlobal.h"
#include <QString>

namespace CardText {
// Protocol "1" selects 34-bit cards; anything else 26-bit.
QUILLONMJ_EXPORT bool isWide(const QString &cardProtocol);
// The display form of a hex card: 34-bit the value as 10 decimal digits; 26-bit a 3-digit
// facility code and a 5-digit number. Empty and all-zero cards come back unchanged; text that
// is not a card ("" result) is refused.
QUILLONMJ_EXPORT QString hexCardToDisplay(const QString &cardHex, const QString &cardProtocol);
// The card field of a reply at hex character 13, in display form; "" when the reply is too short.
QUILLONMJ_EXPORT QString cardFromReply(const QString &reply, const QString &cardProtocol);
// Display form of a card given as bytes: 3 bytes (26-bit) or 4 bytes (34-bit).
QUILLONMJ_EXPORT QString displayOfCardBytes(quint32 value, bool wide);
// 10 hex characters: the codes of the first five characters of the trimmed employee number,
// blank-padded. A character outside ASCII is sent as "?" so the field stays five bytes.
QUILLONMJ_EXPORT QString empIdField(const QString &empId);
// 16 hex characters: the name's bytes in the code page, at most 8, a double-byte character
// never split, zero-padded.
QUILLONMJ_EXPORT QString empNameField(const QString &name, const char *codePage);
// The 8 name bytes of a reply (from hex character 19, or 21 for 34-bit) as text: a byte of
// 0x80 or more starts a double-byte GBK character, any other byte is one character.
QUILLONMJ_EXPORT QString nameFromReply(const QString &reply, const QString &cardProtocol);
}
