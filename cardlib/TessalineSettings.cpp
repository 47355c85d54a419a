/*
 * Holds the settings of the process in one static Values object, which getters and setters reach
 * through values(). The first access looks for the INI file and loads it over the built-in
 * defaults, so a value set by a client afterwards wins over the file. Keys and code page from the
 * file pass through the same checking setters as those from a client, and a refused value leaves
 * the earlier one in place.
 */
#include "TessalineSettings.h"

#include "HexText.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <iconv.h>

namespace {

struct Values
{
    // Built-in defaults, the values every installation has unless it sets its own.
    QString waterSectorKey = QStringLiteral("A5C3E1F0B2D4");
    QString keyCardSectorKey = QStringLiteral("3C7A19E5D2B8");
    QString libraryKeyText = QStringLiteral("6E2F8D4B1A97");
    // Cards are written on Chinese-language workstations, whose code page is GBK.
    QString ansiCodePage = QStringLiteral("GBK");
    QString sysfsRoot = QStringLiteral("/sys");
    QString devRoot = QStringLiteral("/dev");
    // Set once the file has been looked for, whether or not one was found.
    bool fileRead = false;
};

Values &values()
{
    static Values v;
    if (!v.fileRead) {
        // Must be set before loading: loadFile() calls the setters, which come back into values()
        // and would otherwise recurse without end.
        v.fileRead = true;
        QString path = qEnvironmentVariable("TESSALINE_CONFIG");
        // An unset or empty variable selects the config folder; a variable naming a file that does
        // not exist does not, and the defaults stay.
        if (path.isEmpty()) {
            const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
            if (!base.isEmpty())
                path = base + QStringLiteral("/Velmora/Tessaline.ini");
        }
        if (!path.isEmpty() && QFileInfo::exists(path))
            TessalineSettings::loadFile(path);
    }
    return v;
}

bool isSectorKey(const QString &key)
{
    // Twelve hex digits make the six bytes of a sector key.
    return key.size() == 12 && Tessaline::HexText::isHexDigits(key);
}

bool setKey(QString &target, const QString &key)
{
    if (!isSectorKey(key))
        return false;
    // Upper case gives one spelling per key: 0a1b2c3d4e5f is kept as 0A1B2C3D4E5F.
    target = key.toUpper();
    return true;
}

} // namespace

QString TessalineSettings::waterSectorKey() { return values().waterSectorKey; }
QString TessalineSettings::keyCardSectorKey() { return values().keyCardSectorKey; }
QString TessalineSettings::libraryKeyText() { return values().libraryKeyText; }
QString TessalineSettings::ansiCodePage() { return values().ansiCodePage; }
QString TessalineSettings::sysfsRoot() { return values().sysfsRoot; }
QString TessalineSettings::devRoot() { return values().devRoot; }

bool TessalineSettings::setWaterSectorKey(const QString &key) { return setKey(values().waterSectorKey, key); }
bool TessalineSettings::setKeyCardSectorKey(const QString &key) { return setKey(values().keyCardSectorKey, key); }
bool TessalineSettings::setLibraryKeyText(const QString &key) { return setKey(values().libraryKeyText, key); }

bool TessalineSettings::setAnsiCodePage(const QString &codePage)
{
    // The conversion is opened only to learn whether iconv knows the code page; an unknown name
    // changes nothing.
    iconv_t cd = iconv_open(codePage.toLatin1().constData(), "UTF-16LE");
    if (cd == iconv_t(-1))
        return false;
    iconv_close(cd);
    values().ansiCodePage = codePage;
    return true;
}

void TessalineSettings::setSysfsRoot(const QString &path) { values().sysfsRoot = path; }
void TessalineSettings::setDevRoot(const QString &path) { values().devRoot = path; }

bool TessalineSettings::loadFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    QSettings ini(path, QSettings::IniFormat);
    auto apply = [&ini](const char *name, bool (*setter)(const QString &)) {
        const QString value = ini.value(QLatin1String(name)).toString().trimmed();
        // A missing or blank entry keeps the current value, and a refused one does not stop the
        // entries after it.
        if (!value.isEmpty())
            setter(value);
    };
    ini.beginGroup(QStringLiteral("Keys"));
    apply("WaterSectorKey", &TessalineSettings::setWaterSectorKey);
    apply("KeyCardSectorKey", &TessalineSettings::setKeyCardSectorKey);
    apply("LibraryKeyText", &TessalineSettings::setLibraryKeyText);
    ini.endGroup();
    ini.beginGroup(QStringLiteral("System"));
    apply("AnsiCodePage", &TessalineSettings::setAnsiCodePage);
    const QString sysfs = ini.value(QStringLiteral("SysfsRoot")).toString().trimmed();
    if (!sysfs.isEmpty())
        values().sysfsRoot = sysfs;
    const QString dev = ini.value(QStringLiteral("DevRoot")).toString().trimmed();
    if (!dev.isEmpty())
        values().devRoot = dev;
    ini.endGroup();
    // True says that the file exists, not that its values were accepted.
    return true;
}

void TessalineSettings::restoreDefaults()
{
    values() = Values();
    values().fileRead = true;
}
