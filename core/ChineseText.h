// Chinese code pages: GBK (936) and Big5 (950) through iconv, and the bytes of names sent to
// controllers. Controllers hold names as GB text in every language.
#pragma once

#include <QByteArray>
#include <QString>

// Converts code-page bytes double-byte character by double-byte character: 950 reads Big5 and
// writes GBK, 936 reads GBK and writes Big5. Single bytes, and double-byte characters the other
// code page lacks, stay unchanged.
QByteArray ConvertChineseText(const QByteArray &bytes, int codePage);
// The same for text already held as characters: a character keeps its identity, so the text only
// loses what the target code page cannot hold (each such character becomes "?").
QString ConvertChineseText(const QString &text, int codePage);

// The code-page bytes of a text ("GBK", "GB2312", "BIG5"); "?" for a character it lacks.
QByteArray EncodeCodePage(const QString &text, const char *codePage);
QString DecodeCodePage(const QByteArray &bytes, const char *codePage);

// A name for a controller: its GBK bytes, at most `maxBytes`, never splitting a double-byte
// character.
QByteArray EncodeControllerName(const QString &name, int maxBytes = 8);
// A name read back from a controller (zero bytes end it).
QString DecodeControllerName(const QByteArray &bytes);
