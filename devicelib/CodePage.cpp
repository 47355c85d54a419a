/*
 * Converts single characters between UTF-8 and a code page through iconv. Both public functions go
 * through convert, which takes a cached converter and accepts only a complete conversion; each
 * then puts its own substitute in place of a failure.
 */
#include "devicelib/CodePage.h"
#include <iconv.h>
#include <vector>

namespace CodePage {

namespace {
// Opening a conversion loads and looks up the code page's tables: each pair of code pages is
// opened once per thread and kept, and only its shift state is reset before each use.
class Converters {
public:
    ~Converters()
    {
        for (const Entry &e : m_open)
            iconv_close(e.cd);
    }
    iconv_t get(const char *to, const char *from)
    {
        for (const Entry &e : m_open) {
            if (e.to == to && e.from == from) {
                // An earlier conversion that failed may have left the descriptor mid-state; the
                // null call returns it to the start.
                iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
                return e.cd;
            }
        }
        iconv_t cd = iconv_open(to, from);
        // A failed open is not kept, so the next call tries again.
        if (cd != reinterpret_cast<iconv_t>(-1))
            m_open.push_back({to, from, cd});
        return cd;
    }

private:
    // The names are copied, so the lookup compares text, not the callers' pointers.
    struct Entry {
        QByteArray to, from;
        iconv_t cd;
    };
    std::vector<Entry> m_open;
};
} // namespace

static QByteArray convert(const QByteArray &input, const char *to, const char *from, bool *ok)
{
    *ok = false;
    thread_local Converters converters;
    iconv_t cd = converters.get(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray in = input;
    QByteArray out(input.size() * 4 + 8, '\0');
    char *inPtr = in.data();
    size_t inLeft = static_cast<size_t>(in.size());
    char *outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Leftover input counts as failure too, so half a character never yields partial output.
    if (done == static_cast<size_t>(-1) || inLeft != 0)
        return {};
    out.truncate(out.size() - static_cast<int>(outLeft));
    *ok = true;
    return out;
}

QByteArray encodeChar(const QString &character, const char *codePage)
{
    bool ok = false;
    const QByteArray bytes = convert(character.toUtf8(), codePage, "UTF-8", &ok);
    return ok && !bytes.isEmpty() ? bytes : QByteArray("?");
}

QString decodePair(const QByteArray &pair, const char *codePage)
{
    bool ok = false;
    const QByteArray utf8 = convert(pair, "UTF-8", codePage, &ok);
    return ok ? QString::fromUtf8(utf8) : QString(QChar(0xFFFD));
}

} // namespace CodePage
