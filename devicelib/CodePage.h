// Names cross to controllers in a Chinese code page (GBK by default), converted through iconv.
#pragma once
#include "devicelib/QuillonMJGlobal.h"
#include <QByteArray>
#include <QString>

namespace CodePage {
// The bytes of one character in the code page, or "?" when it has none there.
QUILLONMJ_EXPORT QByteArray encodeChar(const QString &character, const char *codePage);
// The text of a double-byte sequence in the code page; U+FFFD when it is not valid.
QUILLONMJ_EXPORT QString decodePair(const QByteArray &pair, const char *codePage);
}
