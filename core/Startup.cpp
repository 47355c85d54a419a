#include "core/Startup.h"

#include "core/Database.h"
#include "core/DatabaseFiles.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/QtTranslations.h"
#include "core/SchemaUpgrade.h"
#include "core/Settings.h"
#include "platform/IniFile.h"
#include "platform/Ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <memory>

const char *const kSchemaVersion = "V4.1";
const char *const kSchemaPublishDate = "2026-12-14";

namespace {

std::unique_ptr<QLockFile> &InstanceLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

void ReadConnectionSettings()
{
    const IniFile ini(IniPath());
    // The server password lies in the file in the clear: only the owner may read it.
    if (!ini.read(QStringLiteral("Database"), QStringLiteral("LogPassword")).isEmpty())
        QFile::setPermissions(IniPath(), QFile::ReadOwner | QFile::WriteOwner);
    gDbKind = ini.read(QStringLiteral("Database"), QStringLiteral("ConnectDatabase"));
    if (IsServerKind(gDbKind)) {
        gServerName = ini.read(QStringLiteral("Database"), QStringLiteral("ServerName"));
        gLoginId = ini.read(QStringLiteral("Database"), QStringLiteral("LogId"));
        gLoginPassword = ini.read(QStringLiteral("Database"), QStringLiteral("LogPassword"));
        gConnectMode = ini.read(QStringLiteral("Database"), QStringLiteral("ConnectMode"));
    }
}

// The embedded database `file` checked as it lies, before anything opens it for writing: a damaged
// one is reported once, with the copies a restore can take, and left alone. True when damaged.
bool ReportedDamaged(const QString &file)
{
    QString why;
    if (DatabaseFileWhole(file, &why))
        return false;
    const QStringList copies = DatabaseCopies();
    QString text = LangText(QStringLiteral("mdlMain"), QStringLiteral("Damaged")).arg(file) + QStringLiteral("\n\n");
    text += copies.isEmpty() ? LangText(QStringLiteral("mdlMain"), QStringLiteral("NoCopies"))
                             : LangText(QStringLiteral("mdlMain"), QStringLiteral("Copies")) + QLatin1Char('\n') + copies.join(QLatin1Char('\n'));
    Ui::MsgBox(text, ErrorTitle(), Ui::Icon::Critical);
    return true;
}

// Whether the last run left a log beside the embedded database: the write-ahead log (it did not
// end through the exit sequence, which takes the log into the file and removes it) or the journal
// of a rewrite cut short.
bool LogLeftBeside(const QString &file)
{
    return QFileInfo::exists(file + QStringLiteral("-wal")) || QFileInfo::exists(file + QStringLiteral("-shm"))
           || QFileInfo::exists(file + QStringLiteral("-journal"));
}

bool &LeftUnrepaired()
{
    static bool left = false;
    return left;
}

// A restore of the server database cut short leaves it closed to connections, or under another
// name: put right before the connection opens, said in one line. A restore still running on
// another workstation is waited for as long as the operator asks to look again. False when the
// operator stopped.
bool SettledCutShortRestore()
{
    const ServerLogin login = CurrentServerLogin();
    for (;;) {
        const CutShortRestore left = SettleCutShortRestore(login, gServerDbName);
        const QString title = LangText(QStringLiteral("mdlMain"), QStringLiteral("RestoreCutTitle"));
        switch (left.found) {
        case CutShortRestore::Found::Nothing:
            return true;
        case CutShortRestore::Found::DataBefore:
        case CutShortRestore::Found::DataRestored:
            Ui::MsgBox(CutShortRestoreText(left, gServerDbName), title, Ui::Icon::Exclamation);
            return true;
        case CutShortRestore::Found::Unrepaired:
        case CutShortRestore::Found::ClosedUnseen:
            LeftUnrepaired() = true;
            Ui::MsgBox(CutShortRestoreText(left, gServerDbName), ErrorTitle(), Ui::Icon::Critical);
            return true;
        case CutShortRestore::Found::UnderWay:
            if (Ui::MsgBox(CutShortRestoreText(left, gServerDbName), title,
                           Ui::Icon::Exclamation, Ui::Buttons::OkCancel)
                != Ui::Answer::Ok)
                return false;
            break;
        }
    }
}

} // namespace

bool ServerRestoreLeftUnrepaired() { return LeftUnrepaired(); }

StartupHooks &Hooks()
{
    static StartupHooks hooks{nullptr, nullptr};
    return hooks;
}

QString ChooseLanguage(const QString &iniValue, const QLocale &system)
{
    static const QStringList known = {QStringLiteral("ChineseSimple"), QStringLiteral("ChineseTraditional"),
                                      QStringLiteral("English")};
    if (known.contains(iniValue))
        return iniValue;
    if (system.language() == QLocale::Chinese) {
        if (system.territory() == QLocale::Taiwan)
            return QStringLiteral("ChineseTraditional");
        if (system.territory() == QLocale::China)
            return QStringLiteral("ChineseSimple");
    }
    return QStringLiteral("English");
}

QString InstanceLockPath(const QString &appPath) { return QDir(appPath).absoluteFilePath(QStringLiteral("Velmora.lock")); }

bool AcquireSingleInstance(const QString &appPath)
{
    if (InstanceLock())
        return true; // a restart of the road in the same program
    // The lock lies beside the database it guards, so every user and every temporary folder sees
    // the same one; a lock whose program is gone is taken over.
    auto lock = std::make_unique<QLockFile>(InstanceLockPath(appPath));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    InstanceLock() = std::move(lock);
    return true;
}

void ReleaseSingleInstance() { InstanceLock().reset(); }

void EndProgram()
{
    CloseConnection();
    gConnected = false;
    ReleaseSingleInstance();
}

VersionState CheckDatabaseVersion(QString *versionNo)
{
    Recordset rs = ExecuteSql(QStringLiteral("select id,VersionNo,PublishDate from Version where id in (1,2) order by id"),
                              true);
    if (!rs.IsOpen() || rs.Eof())
        return VersionState::Unknown;
    rs.MoveLast();
    const QString no = rs.Text(QStringLiteral("VersionNo")).trimmed();
    const QString date = rs.Text(QStringLiteral("PublishDate")).left(10);
    if (versionNo)
        *versionNo = no;
    if (no == QLatin1String("V4.0") || (no == QLatin1String("V4.1") && date == QLatin1String("2010-01-01")))
        return VersionState::NeedsUpgrade;
    if (no == QLatin1String("V4.1"))
        return VersionState::Current;
    return VersionState::Unknown;
}

StartupResult RunStartup(const QString &appPathIn)
{
    QString appPath = QDir::fromNativeSeparators(appPathIn);
    if (!appPath.endsWith(QLatin1Char('/')))
        appPath += QLatin1Char('/');
    gAppPath = appPath;
    ClearLoginState();

    gLanguage = ChooseLanguage(IniFile(IniPath()).read(QStringLiteral("Language"), QStringLiteral("Lang")),
                               QLocale::system());
    InstallQtTranslations(gLanguage); // Qt's buttons and dialogs follow the program's language
    // Dates are written through one helper in yyyy-MM-dd / HH:mm:ss form, so the system's
    // locale is left alone and needs no check.
    QDir(gAppPath).mkpath(QStringLiteral("Data"));
    QDir(gAppPath).mkpath(QStringLiteral("FormDataIn"));
    RemoveLeftoverCopies();

    ReadConnectionSettings();
    // The embedded file is checked whole before it is opened for writing unless it is as the last
    // exit found it whole (a log left beside it, or any write since, calls for the check), and
    // when it does not open: a damaged one stops the road at once.
    const QString embeddedFile = EmbeddedDatabasePath(gAppPath, gLanguage);
    const bool embedded = !IsServerKind(gDbKind);
    CloseConnection();
    gConnected = false;
    if (embedded && QFileInfo(embeddedFile).isFile()) {
        const bool unchanged = !LogLeftBeside(embeddedFile) && UnchangedSinceFoundWhole(embeddedFile);
        ForgetFoundWhole(embeddedFile);
        if (!unchanged) {
            RollBackCutShortRewrite(embeddedFile);
            if (ReportedDamaged(embeddedFile))
                return StartupResult::DatabaseDamaged;
        }
    }
    LeftUnrepaired() = false;
    if (!embedded && !SettledCutShortRestore())
        return StartupResult::RestoreUnderWay;
    gConnected = OpenConnection();
    if (!gConnected && embedded && QFileInfo(embeddedFile).isFile() && ReportedDamaged(embeddedFile))
        return StartupResult::DatabaseDamaged;
    if (!gConnected) {
        const QString why = LastConnectionError();
        Ui::MsgBox(LangText(QStringLiteral("mdlMain"), QStringLiteral("ConnErr")) + (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why),
                   ErrorTitle(), Ui::Icon::Exclamation);
        if (Hooks().showDatabaseChooser && Hooks().showDatabaseChooser())
            return StartupResult::RunAgain;
        return StartupResult::ConnectionFailed;
    }

    switch (CheckDatabaseVersion()) {
    case VersionState::Current:
        break;
    case VersionState::Unknown:
        Ui::MsgBox(LangText(QStringLiteral("mdlMain"), QStringLiteral("VersionUnknown")), ErrorTitle(), Ui::Icon::Critical);
        CloseConnection();
        return StartupResult::VersionRefused;
    case VersionState::NeedsUpgrade: {
        const auto ask = [](const char *key) {
            return Ui::MsgBox(LangText(QStringLiteral("mdlMain"), QString::fromLatin1(key)),
                              LangText(QStringLiteral("Public"), QStringLiteral("Question")), Ui::Icon::Question,
                              Ui::Buttons::YesNo) == Ui::Answer::Yes;
        };
        if (!ask("UpgradeAsk1") || !ask("UpgradeAsk2")) {
            Ui::MsgBox(LangText(QStringLiteral("mdlMain"), QStringLiteral("UpgradeStop")), ErrorTitle(), Ui::Icon::Exclamation);
            CloseConnection();
            return StartupResult::UpgradeDeclined;
        }
        QString why;
        if (!UpgradeDatabase(&why)) {
            Ui::MsgBox(LangText(QStringLiteral("mdlMain"), QStringLiteral("UpgradeErr")) + QStringLiteral("\n\n") + why,
                       ErrorTitle(), Ui::Icon::Critical);
            CloseConnection();
            return StartupResult::UpgradeFailed;
        }
        break;
    }
    }

    LoadSettingsIntoState();
    RunColumnMigrations();
    if (Hooks().showLogin)
        Hooks().showLogin();
    return StartupResult::LoginShown;
}

void Main()
{
    const QString appPath = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    if (!AcquireSingleInstance(appPath)) {
        gAppPath = appPath;
        gLanguage = ChooseLanguage(IniFile(appPath + QStringLiteral("dbconnect.ini")).read(QStringLiteral("Language"), QStringLiteral("Lang")),
                                   QLocale::system());
        InstallQtTranslations(gLanguage);
        Ui::MsgBox(LangText(QStringLiteral("mdlMain"), QStringLiteral("RunningNow")), ErrorTitle(), Ui::Icon::Exclamation);
        return;
    }
    while (RunStartup(appPath) == StartupResult::RunAgain) {
    }
}
