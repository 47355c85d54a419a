#include "core/DatabaseFiles.h"

QString CurrentAccessDatabaseFile() { return QString(); }
QString BackupAccessDatabase(const QString &) { return QStringLiteral("not built yet"); }
QString CopyAccessDatabase(const QString &) { return QStringLiteral("not built yet"); }
QString RestoreAccessDatabase(const QString &) { return QStringLiteral("not built yet"); }
bool CompactAccessDatabase(const QString &, bool) { return false; }
bool SaveDatabaseCopy(const QString &, bool) { return false; }
QString AutoBakDatabase() { return QString(); }
QString BackupSqlDatabase(const QString &, bool) { return QStringLiteral("not built yet"); }
QString RestoreSqlDatabase(const QString &, const QString &, int, bool) { return QStringLiteral("not built yet"); }
bool DeleteMonthData(const QDate &, const std::array<bool, 12> &, bool) { return false; }
void RunExitSequence() {}
