/*
 * Loads the card reader library at run time, finds the port it answers on, and decodes the files
 * it writes for a card. The card's content is written into an IdCardFolder, whose path then goes
 * to GetIdCardField. Each text field reads wz.txt afresh and cuts a fixed range out of it, so the
 * fields must be read before Clear() removes the files.
 */
#include "core/IdCard.h"

#include "core/Globals.h"
#include "core/LangText.h"
#include "core/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace {

QString CardFilePath(const QString &folder, const QString &name)
{
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f + name;
}

QString ReadCardText(const QString &folder)
{
    QFile f(CardFilePath(folder, QStringLiteral("wz.txt")));
    if (!f.open(QIODevice::ReadOnly)) {
        RuntimeError e(ErrNo::FileNotFound, QStringLiteral("File not found: ") + f.fileName(), QStringLiteral("GetIdCardField"));
        throw e;
    }
    QByteArray bytes = f.readAll();
    // Drops the byte order mark, which would otherwise shift every position by one.
    if (bytes.startsWith("\xFF\xFE"))
        bytes.remove(0, 2);
    // Positions count UTF-16 code units, so the units are taken one by one.
    QString text;
    text.reserve(bytes.size() / 2);
    // The low byte comes first: 2D 4E becomes U+4E2D. The uchar casts keep bytes above 7F from
    // turning negative, and a lone last byte is ignored.
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(ushort(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
    return text;
}

// Characters from..to (1-based, both included).
QString Chars(const QString &text, int from, int to) { return text.mid(from - 1, to - from + 1); }

// Owns the library handle and closes it when destroyed. The calls go through the function pointers
// unchecked, so complete() has to be true before the first one.
class TermbLibrary final : public IdCardReader {
public:
    explicit TermbLibrary(void *handle) : m_handle(handle)
    {
        m_init = reinterpret_cast<InitFn>(dlsym(handle, "InitComm"));
        m_auth = reinterpret_cast<VoidFn>(dlsym(handle, "Authenticate"));
        m_read = reinterpret_cast<ReadFn>(dlsym(handle, "Read_Content_Path"));
        m_close = reinterpret_cast<VoidFn>(dlsym(handle, "CloseComm"));
    }
    ~TermbLibrary() override { dlclose(m_handle); }
    bool complete() const { return m_init && m_auth && m_read && m_close; }

    int InitComm(int port) override { return m_init(port); }
    int Authenticate() override { return m_auth(); }
    int Read_Content_Path(const QString &folder, int flag) override
    {
        // The library takes a writable char pointer, so the path gets a buffer of its own that
        // lives through the call.
        QByteArray path = QFile::encodeName(QDir::toNativeSeparators(folder));
        return m_read(path.data(), flag);
    }
    int CloseComm() override { return m_close(); }

private:
    using InitFn = int (*)(int);
    using VoidFn = int (*)();
    using ReadFn = int (*)(char *, int);
    void *m_handle;
    InitFn m_init = nullptr;
    VoidFn m_auth = nullptr;
    ReadFn m_read = nullptr;
    VoidFn m_close = nullptr;
};

} // namespace

QString IdCardNationName(const QString &code)
{
    const QString name = LangText(QStringLiteral("Nation"), QStringLiteral("N") + code);
    return name.isEmpty() ? code : name;
}

QString GetIdCardField(const QString &folder, int n)
{
    if (n == 9)
        return CardFilePath(folder, QStringLiteral("zp.bmp"));
    if (n < 1 || n > 8)
        return QString();
    const QString text = ReadCardText(folder);
    switch (n) {
    case 1: return Chars(text, 1, 15).trimmed();
    case 2: {
        // A missing character or a code other than 0, 1 and 2 falls to "NoSaid".
        const QString sex = Chars(text, 16, 16);
        const char *key = sex == QLatin1String("0") ? "UnKnown"
                        : sex == QLatin1String("1") ? "Man"
                        : sex == QLatin1String("2") ? "WoMan"
                                                    : "NoSaid";
        return LangText(QStringLiteral("mdlOCR"), QString::fromLatin1(key));
    }
    case 3: return IdCardNationName(Chars(text, 17, 18));
    case 4: {
        // The eight digits "19900305" become "1990-03-05".
        const QString d = Chars(text, 19, 26);
        return d.left(4) + QLatin1Char('-') + d.mid(4, 2) + QLatin1Char('-') + d.mid(6, 2);
    }
    case 5: return Chars(text, 27, 61).trimmed();
    case 6: return Chars(text, 62, 79).trimmed();
    case 7: return Chars(text, 80, 94).trimmed();
    default: return Chars(text, 95, 110).trimmed();
    }
}

std::unique_ptr<IdCardReader> LoadIdCardReader(const QString &libraryPath)
{
    // A given path replaces the default places rather than being tried before them.
    QStringList candidates;
    if (!libraryPath.isEmpty())
        candidates << libraryPath;
    else
        candidates << gAppPath + QStringLiteral("libtermb.so") << QStringLiteral("libtermb.so");
    for (const QString &c : candidates) {
        // A bare name goes to the system's search path; a path must name an existing file.
        if (c.contains(QLatin1Char('/')) && !QFileInfo(c).isFile())
            continue;
        // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call.
        void *h = dlopen(QFile::encodeName(c).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!h)
            continue;
        // A library lacking one of the four calls is closed as lib goes out of scope, and the next
        // candidate is tried.
        auto lib = std::make_unique<TermbLibrary>(h);
        if (lib->complete())
            return lib;
    }
    return nullptr;
}

int OpenIdCardReaderPort(IdCardReader &reader)
{
    // Only the low 16 bits of the result are compared. The port that answers is left open for the
    // calls that follow.
    for (int base : {0, 1000})
        for (int port = base + 1; port <= base + 20; ++port)
            if (qint16(reader.InitComm(port)) == 1)
                return port;
    return 0;
}

IdCardFolder::IdCardFolder() : m_dir(QDir::tempPath() + QStringLiteral("/velmora-idcard-XXXXXX")) {}

QString IdCardFolder::path() const { return m_dir.path() + QLatin1Char('/'); }

// The folder itself stays, ready for the next card; a file already gone is no error.
void IdCardFolder::Clear()
{
    QFile::remove(path() + QStringLiteral("wz.txt"));
    QFile::remove(path() + QStringLiteral("zp.bmp"));
}
