// Settings: the pairs kept in dbconnect.ini and the pairs kept in table SysInfo under fixed ids.
#pragma once

#include <QString>
#include <QStringList>

// The stored text of a setting; empty for an unknown pair or an unset value.
QString ReadSetting(const QString &section, const QString &key);
// Stores a setting where ReadSetting reads it: the dbconnect.ini pairs to their entry, the SysInfo
// pairs to their row, either added when missing. False, with the failure reported, for a pair
// that has no store or when the store refused it.
bool WriteSetting(const QString &section, const QString &key, const QString &value);

// Changes the value of an existing SysInfo row; a missing row is not added.
bool UpdateSysInfoValue(int id, const QString &value);

// The SysInfo id of a pair, or 0 when the pair is not kept there.
int SysInfoId(const QString &section, const QString &key);

// The feature switches, each read as section = switch name, key "Display".
QStringList FeatureSwitches();

// A switch is on when its value reads as the number 1, and set when it is neither empty nor 0.
bool SwitchOn(const QString &value);
bool SwitchSet(const QString &value);

QString IniPath();

// Loads the settings into the shared state at start-up.
void LoadSettingsIntoState();
