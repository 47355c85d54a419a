#include "core/ControllerSettings.h"

#include "core/Database.h"
#include "core/SchemaInfo.h"

namespace {
bool ReaderFlagSet(const QString &doorId, int reader, const QString &column)
{
    Recordset rs = ExecuteSql(QStringLiteral("select %1 from MJ_ReadInfo where cDoorId=? and cReadId=?").arg(column),
                              {doorId, reader}, true);
    if (!rs.IsOpen() || rs.Eof())
        return false;
    return rs.Text(0).trimmed() == QLatin1String("1");
}
} // namespace

int GetReaderFlags(int controllerType, const QString &doorId, const QString &column)
{
    if (!IsPlainSqlName(column))
        return 0;
    const int dash = doorId.lastIndexOf(QLatin1Char('-'));
    bool ok = false;
    const int door = dash < 0 ? 0 : doorId.mid(dash + 1).trimmed().toInt(&ok);
    if (!ok)
        return 0;
    int first = 0, second = 0;
    if (controllerType == 1 && door == 1) {
        first = 1;
        second = 2;
    } else if (controllerType == 2 && (door == 1 || door == 2)) {
        first = door * 2 - 1;
        second = door * 2;
    } else if (controllerType == 4 && door >= 1 && door <= 4) {
        return ReaderFlagSet(doorId, door, column) ? 1 : 0;
    } else {
        return 0;
    }
    return (ReaderFlagSet(doorId, first, column) ? 1 : 0) + (ReaderFlagSet(doorId, second, column) ? 2 : 0);
}

int GetReaderPasswordFlags(int controllerType, const QString &doorId)
{
    return GetReaderFlags(controllerType, doorId, QStringLiteral("isAndPassword"));
}

QString GetLiftInfoValue(const QString &liftId, const QString &key)
{
    if (!TableExists(QStringLiteral("MJ_LiftInfo")))
        return QString();
    Recordset rs = ExecuteSql(QStringLiteral("select vLiftInfo from MJ_LiftInfo where cLiftId=?"), {liftId}, true);
    if (!rs.IsOpen() || rs.Eof())
        return QString();
    const QStringList lines = rs.Text(0).split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}
