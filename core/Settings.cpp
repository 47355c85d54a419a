/*
 * Reads and writes settings by section and key, each pair having one home: an entry in
 * dbconnect.ini or a SysInfo row with a fixed id. IsIniSection is asked first, then SysInfoId, and
 * reading and writing take the same route so that they meet in the same place.
 * LoadSettingsIntoState copies the values into the globals at start-up, which needs gAppPath set
 * and the database open.
 */
#include "core/Settings.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QMap>
#include <QPair>

namespace {

using Pair = QPair<QString, QString>;

// The fixed SysInfo ids. Ids 1 (last time-rule upload kind, written by its uploads only), 9 and 10
// carry no setting pair. The switches without an id of their own were given 14 to 34.
const QMap<Pair, int> &SysInfoIds()
{
    static const QMap<Pair, int> ids = [] {
        QMap<Pair, int> m;
        // Keys are stored in lower case and SysInfoId lowers what it is asked for, so the case of
        // a pair does not matter.
        auto add = [&m](const char *s, const char *k, int id) { m.insert({QString::fromLatin1(s).toLower(), QString::fromLatin1(k).toLower()}, id); };
        add("CompanyName", "CompanyName", 2);
        add("CompanyName", "Version", 3);
        add("CompanyName", "CompanyIco", 4);
        add("CompanyName", "BGPic", 5);
        add("CompanyName", "LinkWeb", 6);
        add("CompanyName", "LinkTel", 7);
        add("CompanyName", "Contact", 8);
        add("BigPhoto", "BigPhotoWith", 11);
        add("BigPhoto", "BigPhotoHeight", 12);
        add("BigPhoto", "BigPhotoFontSize", 13);
        // The position in this list is the id: BJPassword gets 14, Locks 15, and MJHoliday, the
        // 21st, gets 34. A name put in or taken out before the end would shift those after it onto
        // other settings' rows.
        const char *switches[] = {"BJPassword", "Locks", "Return", "Cards", "FirstOpenDoor", "TimeOpen", "MJ",
                                  "KQ", "AutomatismServe", "SQLDataBase", "Map", "MoreShift", "DoorCommandWay",
                                  "TCPPwd", "Meeting", "Meal", "Patrol", "InOutConfirm", "HelpDirection",
                                  "LiftMJ", "MJHoliday"};
        int id = 14;
        for (const char *s : switches)
            add(s, "Display", id++);
        add("AdvanceTime", "Display", 36);
        add("AutoBakUpPath", "Path", 38);
        add("SetCardProtocol", "Display", 41);
        return m;
    }();
    return ids;
}

bool IsIniSection(const QString &section, const QString &key)
{
    static const QStringList sections = {QStringLiteral("CardShowType"), QStringLiteral("ShowAlarm"),
                                         QStringLiteral("AllowMoreKey"), QStringLiteral("Database"),
                                         QStringLiteral("Language"), QStringLiteral("SendKey"),
                                         QStringLiteral("NetSearch"), QStringLiteral("BJReset")};
    if (sections.contains(section, Qt::CaseInsensitive))
        return true;
    // CompanyName is split by key: these two lie in the ini, while the section's other known keys,
    // such as Version, lie in SysInfo.
    return section.compare(QLatin1String("CompanyName"), Qt::CaseInsensitive) == 0
           && (key.compare(QLatin1String("IsFixed"), Qt::CaseInsensitive) == 0
               || key.compare(QLatin1String("FixedName"), Qt::CaseInsensitive) == 0);
}

} // namespace

// The name is simply appended, so gAppPath must end with a slash.
QString IniPath() { return gAppPath + QStringLiteral("dbconnect.ini"); }

int SysInfoId(const QString &section, const QString &key)
{
    return SysInfoIds().value({section.toLower(), key.toLower()}, 0);
}

QStringList FeatureSwitches()
{
    // The order here does not touch the ids. AdvanceTime and SetCardProtocol are listed too,
    // though their ids are set apart from the 14 to 34 run.
    return {QStringLiteral("BJPassword"), QStringLiteral("Locks"), QStringLiteral("Return"), QStringLiteral("Cards"),
            QStringLiteral("FirstOpenDoor"), QStringLiteral("TimeOpen"), QStringLiteral("MJ"), QStringLiteral("KQ"),
            QStringLiteral("AutomatismServe"), QStringLiteral("SQLDataBase"), QStringLiteral("Map"),
            QStringLiteral("MoreShift"), QStringLiteral("DoorCommandWay"), QStringLiteral("TCPPwd"),
            QStringLiteral("Meeting"), QStringLiteral("Meal"), QStringLiteral("Patrol"), QStringLiteral("InOutConfirm"),
            QStringLiteral("HelpDirection"), QStringLiteral("AdvanceTime"), QStringLiteral("LiftMJ"),
            QStringLiteral("MJHoliday"), QStringLiteral("SetCardProtocol")};
}

bool SwitchOn(const QString &value)
{
    // The whole text must be a number, and it is rounded: "1.2" is on, "2" and "1x" are not.
    qint64 n = 0;
    return ReadWholeNumber(value, &n) && n == 1;
}

bool SwitchSet(const QString &value)
{
    // Val reads the number a text begins with, so "2" and "1x" are set though not on, while "yes"
    // reads as 0 and is not set.
    return !value.trimmed().isEmpty() && Val(value) != 0.0;
}

QString ReadSetting(const QString &section, const QString &key)
{
    if (IsIniSection(section, key))
        return IniFile::ReadValue(IniPath(), section, key);
    const int id = SysInfoId(section, key);
    if (id == 0)
        return QString();
    Recordset rs = ExecuteSql(QStringLiteral("select vValue from SysInfo where Id=?"), {id}, true);
    // A failed query and a missing row both give empty text, so a caller cannot tell them from an
    // empty value.
    if (!rs.IsOpen() || rs.Eof())
        return QString();
    return rs.Text(0);
}

bool WriteSetting(const QString &section, const QString &key, const QString &value)
{
    // A setting is written where ReadSetting reads it, its entry or row made when missing; a write
    // that did not happen is reported (the database's own failures by ExecuteSql).
    const auto refused = [&](const QString &why) {
        // The false returned here lets callers write "store || refused(...)", which reports only
        // when the store said no.
        ShowErrorMessage(QStringLiteral("mdlSettings"), QStringLiteral("WriteSetting"), why,
                         section + QLatin1Char('/') + key);
        return false;
    };
    if (IsIniSection(section, key))
        return IniFile::WriteValue(IniPath(), section, key, value)
                   || refused(QStringLiteral("The setting cannot be written to ") + IniPath());
    const int id = SysInfoId(section, key);
    if (id == 0)
        return refused(QStringLiteral("The setting has no store."));
    Recordset rs = ExecuteSql(QStringLiteral("select Id from SysInfo where Id=?"), {id});
    // ExecuteSql has already reported this failure, so refused is not called a second time.
    if (!rs.IsOpen())
        return false;
    if (rs.Eof())
        ExecuteSql(QStringLiteral("insert into SysInfo(Id,vValue,vMemo) values(?,?,?)"),
                   {id, value, section + QLatin1Char('/') + key});
    else
        ExecuteSql(QStringLiteral("update SysInfo set vValue=? where Id=?"), {value, id});
    // Read straight after the insert or update, so that it tells the outcome of that write and not
    // of the select before it.
    return gLastSqlOk;
}

bool UpdateSysInfoValue(int id, const QString &value)
{
    // An update that matches no row is no error in SQL, so true does not prove that the row
    // exists.
    ExecuteSql(QStringLiteral("update SysInfo set vValue=? where Id=?"), {value, id});
    return gLastSqlOk;
}

void LoadSettingsIntoState()
{
    // Only the exact text "1" counts; " 1" or "01" gives "0", unlike in SwitchOn.
    gCardProtocol = ReadSetting(QStringLiteral("SetCardProtocol"), QStringLiteral("Display")) == QLatin1String("1")
                        ? QStringLiteral("1") : QStringLiteral("0");
    qint64 showType = 0;
    // Empty text, text that is no number and 0 all fall back to 1; "2.6" is rounded to 3.
    gCardShowType = ReadWholeNumber(ReadSetting(QStringLiteral("CardShowType"), QStringLiteral("CardShowType")), &showType)
                            && showType != 0
                        ? int(showType) : 1;
    // Event records are shown unless the setting turns them off with 0.
    const QString showAlarm = ReadSetting(QStringLiteral("ShowAlarm"), QStringLiteral("ShowAlarm"));
    // Text with no leading number, such as "no", also reads as 0 and turns them off; only blank
    // text falls to the default.
    gShowAlarm = showAlarm.trimmed().isEmpty() || Val(showAlarm) != 0.0;
    gSendKey = ReadSetting(QStringLiteral("SendKey"), QStringLiteral("SendKey")).trimmed();
    if (gSendKey.isEmpty())
        gSendKey = QStringLiteral("0");
    // Blank text means off here, the opposite of gShowAlarm.
    gAllowMoreKey = SwitchSet(ReadSetting(QStringLiteral("AllowMoreKey"), QStringLiteral("AllowMoreKey")));

    const QString c = QStringLiteral("CompanyName");
    gCompanyName = ReadSetting(c, QStringLiteral("CompanyName"));
    gVersionText = ReadSetting(c, QStringLiteral("Version"));
    // The shipped pictures are stored by their bare names: they lie in the program folder.
    const auto picture = [&c](const char *key) {
        const QString name = ReadSetting(c, QLatin1String(key));
        // With gAppPath "/opt/app/", "logo.png" becomes "/opt/app/logo.png". An empty name stays
        // empty, or it would turn into the folder itself.
        return name.isEmpty() || QDir::isAbsolutePath(name) ? name : gAppPath + name;
    };
    gCompanyIcon = picture("CompanyIco");
    gBackgroundPic = picture("BGPic");
    gLinkWeb = ReadSetting(c, QStringLiteral("LinkWeb"));
    gLinkTel = ReadSetting(c, QStringLiteral("LinkTel"));
    gContact = ReadSetting(c, QStringLiteral("Contact"));
    const QString fixedName = ReadSetting(c, QStringLiteral("FixedName"));
    // This must follow the load of gCompanyName above, since the fixed name from the ini replaces
    // the one from the database. An empty fixed name leaves the database's in place.
    if (ReadSetting(c, QStringLiteral("IsFixed")) == QLatin1String("1") && !fixedName.isEmpty())
        gCompanyName = fixedName;
    // Needs gDbKind and the language to be settled before, as RunStartup does.
    gDbKindLabel = QLatin1Char('(')
                   + LangText(QStringLiteral("mdlMain"), IsServerKind(gDbKind) ? QStringLiteral("SQL") : QStringLiteral("Access"))
                   + QLatin1Char(')');
}
