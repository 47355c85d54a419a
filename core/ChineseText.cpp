/*
 * Converts text between Unicode and the Chinese code pages one character at a time, so a character
 * that fails costs only itself and not the rest of the text. Each conversion goes through Iconv,
 * with UTF-8 as the form in between, and the callers choose what replaces a failure: the original
 * bytes, "?" or U+FFFD.
 */
#include "core/ChineseText.h"

#include <iconv.h>

namespace {

// One iconv conversion of a whole buffer; false when any byte sequence does not convert.
bool Iconv(const QByteArray &in, const char *to, const char *from, QByteArray *out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    QByteArray src = in;
    // Four output bytes per input byte plus eight leave room for growth, such as a two-byte GBK
    // character that takes three bytes in UTF-8.
    QByteArray dst(in.size() * 4 + 8, '\0');
    char *inPtr = src.data();
    size_t inLeft = size_t(src.size());
    char *outPtr = dst.data();
    size_t outLeft = size_t(dst.size());
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // Input left over counts as failure too, and `out` is then left untouched.
    if (done == size_t(-1) || inLeft != 0)
        return false;
    dst.truncate(dst.size() - int(outLeft));
    *out = dst;
    return true;
}

const char *SourceOf(int codePage) { return codePage == 950 ? "BIG5" : "GBK"; }
const char *TargetOf(int codePage) { return codePage == 950 ? "GBK" : "BIG5"; }

} // namespace

QByteArray ConvertChineseText(const QByteArray &bytes, int codePage)
{
    if (codePage != 950 && codePage != 936)
        return bytes;
    QByteArray out;
    for (int i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        // A high byte at the very end has no partner to form a pair, so it is copied as it is.
        if (b < 0x80 || i + 1 >= bytes.size()) {
            out += char(b);
            continue;
        }
        const QByteArray pair = bytes.mid(i, 2);
        QByteArray unicode, converted;
        if (Iconv(pair, "UTF-8", SourceOf(codePage), &unicode) && Iconv(unicode, TargetOf(codePage), "UTF-8", &converted))
            out += converted;
        else
            out += pair;
        ++i;
    }
    return out;
}

QString ConvertChineseText(const QString &text, int codePage)
{
    if (codePage != 950 && codePage != 936)
        return text;
    return DecodeCodePage(EncodeCodePage(text, TargetOf(codePage)), TargetOf(codePage));
}

QByteArray EncodeCodePage(const QString &text, const char *codePage)
{
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        // A character beyond the basic plane is a surrogate pair: keep the two halves together.
        const int len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QByteArray bytes;
        if (Iconv(text.mid(i, len).toUtf8(), codePage, "UTF-8", &bytes) && !bytes.isEmpty())
            out += bytes;
        else
            out += '?';
        i += len - 1;
    }
    return out;
}

QString DecodeCodePage(const QByteArray &bytes, const char *codePage)
{
    QString out;
    for (int i = 0; i < bytes.size(); ++i) {
        // A high byte takes the next byte with it; alone at the end it is an incomplete character
        // and decodes to U+FFFD.
        const int len = uchar(bytes[i]) >= 0x80 && i + 1 < bytes.size() ? 2 : 1;
        QByteArray utf8;
        out += Iconv(bytes.mid(i, len), "UTF-8", codePage, &utf8) ? QString::fromUtf8(utf8) : QString(QChar(0xFFFD));
        i += len - 1;
    }
    return out;
}

QByteArray EncodeControllerName(const QString &name, int maxBytes)
{
    QByteArray out;
    for (int i = 0; i < name.size(); ++i) {
        const int len = name[i].isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QByteArray ch = EncodeCodePage(name.mid(i, len), "GBK");
        // Stops at the first character that does not fit: with 8 bytes, "ABC" and three Chinese
        // characters give 3 + 2 + 2 = 7 bytes, as the third would make 9.
        if (out.size() + ch.size() > maxBytes)
            break;
        out += ch;
        i += len - 1;
    }
    return out;
}

QString DecodeControllerName(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return DecodeCodePage(end < 0 ? bytes : bytes.left(end), "GBK");
}
