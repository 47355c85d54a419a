// Upgrading an older database to the current schema, and the column migrations run at start-up.
#pragma once

#include <QString>

// Upgrades a database of an older version; false with a reason when it could not.
bool UpgradeDatabase(QString *error);

// The start-up column migrations; each probes the schema and does nothing on a current database.
void RunColumnMigrations();
