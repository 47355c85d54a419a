// The start-up road: language, single instance, folders, connection, schema version, settings,
// migrations, then the login. Run again after the main window unloads, it starts from the top.
#pragma once

#include <QLocale>
#include <QString>
#include <functional>

// What later parts of the program plug into the road.
struct StartupHooks {
    // The connection failed: offers the choice of database; true when a new choice was stored
    // and the road runs again.
    std::function<bool()> showDatabaseChooser;
    std::function<void()> showLogin;           // everything is ready
};
StartupHooks &Hooks();

enum class StartupResult {
    LoginShown, ConnectionFailed, RunAgain, VersionRefused, UpgradeDeclined, UpgradeFailed, DatabaseDamaged,
    RestoreUnderWay,  // another workstation replaces the server database, and the operator stopped
};
enum class VersionState { Current, NeedsUpgrade, Unknown };

// The language named by the ini when it is exactly one of the three, else the system's.
QString ChooseLanguage(const QString &iniValue, const QLocale &system);

// The single-instance lock file of a program folder.
QString InstanceLockPath(const QString &appPath);
// Takes the lock that keeps a second instance of the program from running; false when one runs.
bool AcquireSingleInstance(const QString &appPath);
void ReleaseSingleInstance();

// Lets go of what the program holds outside its windows (the database connection, the
// single-instance lock) while the application object still stands: held in statics, they would
// end after it. The sound player sees to its own end (core/WavePlayer).
void EndProgram();
// Runs EndProgram when it goes; made right after the application object, it goes before it.
struct ProgramEnd {
    ProgramEnd() = default;
    ProgramEnd(const ProgramEnd &) = delete;
    ProgramEnd &operator=(const ProgramEnd &) = delete;
    ~ProgramEnd() { EndProgram(); }
};

// Reads rows 1 and 2 of table Version; the higher row decides.
VersionState CheckDatabaseVersion(QString *versionNo = nullptr);

// Steps from the program folder to the login, for the folder given (ending with "/").
StartupResult RunStartup(const QString &appPath);
// Whether the last start found a restore of the server database cut short that this login could
// not put right, or the database closed to connections where this login may not look why: the
// database chooser then offers the server kind first, so that one OK does not move the
// workstation off the site's data.
bool ServerRestoreLeftUnrepaired();

// The program's entry to the road (also used to restart it): the program folder, one instance only.
// A new database choice runs the road again from the top, after the chooser has closed.
void Main();

// The release this program's schema is: rows of Version carry it.
extern const char *const kSchemaVersion;
extern const char *const kSchemaPublishDate;
