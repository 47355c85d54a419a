#include "core/LangText.h"

#include "core/Globals.h"
#include "platform/IniFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <map>
#include <memory>

namespace {

constexpr int kMaxTextLength = 575;

struct CachedFile {
    QDateTime modified;
    std::unique_ptr<IniFile> ini;
};

std::map<QString, CachedFile> &Cache()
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
    CachedFile &entry = Cache()[path];
    if (!entry.ini || entry.modified != info.lastModified()) {
        entry.ini = std::make_unique<IniFile>(path);
        entry.modified = info.lastModified();
    }
    return entry.ini->read(section, key).left(kMaxTextLength);
}

QString LangText(const QString &section, const QString &key) { return GetLangText(gLanguage, section, key); }

void ForgetLangFiles() { Cache().clear(); }
