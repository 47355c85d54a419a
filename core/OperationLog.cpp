/*
 * Builds the insert for one log entry and runs it; WriteLog reads the stored line back from the
 * first parameter, so LogText must stay first.
 */
#include "core/OperationLog.h"

#include "core/Database.h"
#include "core/Globals.h"

#include <QDateTime>

namespace {
QString LogLine(const QString &text) { return QStringLiteral("[") + gUserId + QStringLiteral("]--[") + text + QStringLiteral("]"); }
} // namespace

SqlStatement LogStatement(const QString &text)
{
    return {QStringLiteral("insert into Log(LogText,dTime) values(?,?)"), {LogLine(text), QDateTime::currentDateTime()}};
}

bool WriteLog(QString &text)
{
    const SqlStatement s = LogStatement(text);
    text = s.params.first().toString();
    ExecuteSql(s.sql, s.params);
    return gLastSqlOk;
}

bool WriteLog(const QString &text)
{
    // The non-const copy selects the other overload; passing `text` would recurse.
    QString line = text;
    return WriteLog(line);
}
