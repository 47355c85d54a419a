#include "core/LangText.h"

#include "core/Globals.h"
#include "platform/IniFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <map>
#include <memory>

namespace {

constexpr int kMaxTextLength = 575;

// A file read once, and each text looked up once (a window fills thousands of cells with the
// same few texts); both go when the file changes.
struct CachedFile {
    QDateTime modified;
    std::unique_ptr<IniFile> ini;
    QHash<QString, QString> texts; // by "section\nkey", both lower-cased as the file is read
};

std::map<QString, CachedFile> &LangTextCache()
{
    static std::map<QString, CachedFile> cache;
    return cache;
}

} // namespace

QString GetLangText(const QString &language, const QString &section, const QString &key)
{
    const QString path = gAppPath + QStringLiteral("Lang/") + language + QStringLiteral(".lan");
    const QFileInfo info(path);
    if (!info.isFile())
        return QString();
    CachedFile &entry = LangTextCache()[path];
    if (!entry.ini || entry.modified != info.lastModified()) {
        entry.ini = std::make_unique<IniFile>(path);
        entry.modified = info.lastModified();
        entry.texts.clear();
    }
    const QString id = section.toLower() + QLatin1Char('\n') + key.toLower();
    auto found = entry.texts.constFind(id);
    if (found == entry.texts.constEnd())
        found = entry.texts.insert(id, entry.ini->read(section, key).left(kMaxTextLength));
    return *found;
}

QString LangText(const QString &section, const QString &key) { return GetLangText(gLanguage, section, key); }

QString PublicText(const QString &key) { return LangText(QStringLiteral("Public"), key); }

QString ErrorTitle() { return PublicText(QStringLiteral("Error")); }

void ForgetLangFiles() { LangTextCache().clear(); }
