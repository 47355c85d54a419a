#include "core/SchemaUpgrade.h"

bool UpgradeDatabase(QString *error)
{
    *error = QStringLiteral("The upgrade of older databases is not available in this build.");
    return false;
}

void RunColumnMigrations() {}
