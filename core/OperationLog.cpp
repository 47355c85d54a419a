#include "core/OperationLog.h"

#include "core/Database.h"
#include "core/Globals.h"

#include <QDateTime>

bool WriteLog(QString &text)
{
    text = QStringLiteral("[") + gUserId + QStringLiteral("]--[") + text + QStringLiteral("]");
    ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values(?,?)"),
               {text, QDateTime::currentDateTime()});
    return gLastSqlOk;
}

bool WriteLog(const QString &text)
{
    QString line = text;
    return WriteLog(line);
}
