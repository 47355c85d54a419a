// Upgrading an older database to the current schema, and the column migrations run at start-up.
// Every step probes the schema from the engine's catalog and does nothing on a current database.
#pragma once

#include <QSet>
#include <QString>
#include <functional>

// Upgrades a database of an older version from Update/<language>/: drops the tables listed in
// NewTable.txt, adds the columns of UpdateTableFields<Access|SQL>.txt that are missing, runs
// Update<Access|SQL>.txt statement by statement, and marks Version current, all in one
// transaction. False with a reason (and the database unchanged) when it could not.
bool UpgradeDatabase(QString *error);

// What a database of an older version may lack of the current schema, as the upgrade files and
// the start-up migrations say: the columns they add ("table.column") and the tables NewTable.txt
// builds anew, whose older columns are not known (names in lower case). False with the reason when
// the upgrade files of the language cannot be read.
struct UpgradeAdditions {
    QSet<QString> columns;
    QSet<QString> rebuiltTables;
};
bool ReadUpgradeAdditions(UpgradeAdditions *additions, QString *error);

// The start-up column migrations, in order, then the indexes of CreateRecordIndexes and
// CreateServerIndexes (one note counting them all); a failure is rolled back and, with `report`,
// shown, and the next start tries again. An index build that fails is, with `report`, said in
// the engine's words; one refused for a missing right is said once and not tried again until what
// it depends on changed (the database, the login and its rights, the table's owner or definition,
// the index as it stands), any other is tried again at the next start. An index another start
// built meanwhile is no failure. False at a failed migration, with the reason in `error` when given.
bool RunColumnMigrations(QString *error = nullptr, bool report = true);

// Employee gets vCardNoH and vCardNoD filled from vCardNo, and the card columns of the other
// card-bearing tables go from the display form to the hex form. Runs once: while Employee has no
// vCardNoH. True when it ran or had nothing to do.
bool MigrateEmployeeCardColumns(QString *error = nullptr);
// CardTempManage gets vCardNo, vCardNoH and vCardNoD from the older vCardNo26 / vCardNo34 (which
// are dropped), CardTempPower gets vCardNo (the hex form, through cId). Runs while CardTempManage
// has no vCardNoH.
bool MigrateCardTempColumns(QString *error = nullptr);
// MJ_MacInfo gets its own SendKey column when it lacks one.
bool AddControllerSendKeyColumn(QString *error = nullptr);
// An empty `shifts` gets the fixed shift the schema ships (what the fixed-shift window shows over
// an empty table); without it the calculation finds every day absent. A stored row is left alone.
bool AddShippedFixedShift(QString *error = nullptr);
// The record tables' indexes as the schema source makes them on a fresh database: the unique keys
// that keep a controller record from being stored twice and the date indexes of the reports. Only
// a missing index is built, or one of the same name made to another key (another key list or
// order, or without UNIQUE) replaced (both read from the catalog; one already today's costs
// nothing), with a note shown while they are built (Ui::ShowStatus). Each build is one
// transaction: before a unique key, the rows it would refuse (a record stored more than once) are
// deleted, the first stored of each kept, the table held against other connections' writes from
// the removal to the build; a build that fails leaves every row and the older index.
// Quiet otherwise: an index that cannot be built (a table not there yet) is passed over.
void CreateRecordIndexes();

// Called in each unique key's build on a record table with the table's name, after the rows the
// key would refuse were removed and before the key is built (the table then held against other
// connections' writes). None by default; an empty function takes it away.
void SetBetweenRemovalAndBuildHook(std::function<void(const QString &table)> hook);

// The indexes the schema source makes on the server engine only (the employee-number order of the
// reports, by characters), made where a database from before them lacks one or holds one of that
// name made to another key. Quiet, with the note, as above.
void CreateServerIndexes();

// The record tables' keys and indexes built where missing or not today's, as above, the rows each
// unique key would refuse deleted first (one transaction per index). False at the first unique
// key that could not be built (its table named in `table`, the engine's words in `error`); that
// table is as it was, the ones before keep what was done.
bool RemoveDuplicateRecords(QString *table, QString *error);
