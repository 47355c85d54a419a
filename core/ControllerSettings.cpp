/*
 * Reads the flags of a door's readers from MJ_ReadInfo, and reads and edits the key=value lines
 * kept in one text field of MJ_LiftInfo. Reader numbers are derived from the controller type and
 * the door number at the end of the door id. Reading and writing a lift setting find its line
 * through the same helper, so a write replaces the very line a read would use.
 */
#include "core/ControllerSettings.h"

#include "core/Database.h"
#include "core/SchemaInfo.h"

namespace {
// The first line of the settings whose text before its "=" is the key; -1 when none.
int LiftInfoLine(const QStringList &lines, const QString &key)
{
    // The key must match exactly, case included, though blanks around it in the stored line are
    // ignored. Lines without "=" are passed over, and of duplicate keys the first counts.
    for (int i = 0; i < lines.size(); ++i) {
        const int eq = lines.at(i).indexOf(QLatin1Char('='));
        if (eq >= 0 && lines.at(i).left(eq).trimmed() == key)
            return i;
    }
    return -1;
}

bool ReaderFlagSet(const QString &doorId, int reader, const QString &column)
{
    // A column name cannot be a bound value, so it goes into the text itself; GetReaderFlags
    // checks it with IsPlainSqlName beforehand.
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
    // The door number follows the last dash: an id ending in "-2" is door 2. Without a dash, or
    // with no number after it, ok stays false and the result is 0.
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
    // For type 2 and door 2 the readers are 3 and 4; with only reader 4 set this gives 0 + 2 = 2.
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
    const int at = LiftInfoLine(lines, key);
    if (at < 0)
        return QString();
    // The value ends at a further "=" of the line.
    return lines.at(at).section(QLatin1Char('='), 1, 1).trimmed();
}

bool SetLiftInfoValues(const QString &liftId, const QList<QPair<QString, QString>> &values, QString *error)
{
    Recordset rs = ExecuteSql(QStringLiteral("select vLiftInfo from MJ_LiftInfo where cLiftId=?"), {liftId}, true);
    if (!rs.IsOpen()) {
        if (error)
            *error = QStringLiteral("MJ_LiftInfo");
        return false;
    }
    // Whether the row exists, not whether it holds text, chooses between update and insert below.
    const bool exists = !rs.Eof();
    QString text = exists ? rs.Text(0) : QString();
    rs.Close();
    const QString crlf = QStringLiteral("\r\n");
    for (const auto &[key, value] : values) {
        // Split anew for each pair, since the one before may have changed the text; a key given
        // twice thus ends with its last value.
        QStringList lines = text.split(crlf);
        const int at = LiftInfoLine(lines, key);
        if (at >= 0) {
            lines[at] = key + QLatin1Char('=') + value;
            text = lines.join(crlf);
        } else {
            // Keeps an appended key off an unfinished last line: "A=1" without a line end, given
            // B=2, becomes A=1 and B=2 on separate lines, each ended by CRLF.
            if (!text.isEmpty() && !text.endsWith(crlf))
                text += crlf;
            text += key + QLatin1Char('=') + value + crlf;
        }
    }
    const SqlStatement write = exists
        ? SqlStatement{QStringLiteral("update MJ_LiftInfo set vLiftInfo=? where cLiftId=?"), {text, liftId}}
        : SqlStatement{QStringLiteral("insert into MJ_LiftInfo(cLiftId,vLiftInfo,vLiftDescription) values(?,?,'')"), {liftId, text}};
    // Passing this makes ExecuteBatch hand back the reason instead of showing a message, even when
    // the caller gave no `error`.
    QString failure;
    const bool ok = ExecuteBatch(QList<SqlStatement>{write}, &failure);
    if (!ok && error)
        *error = failure;
    return ok;
}

bool SetLiftInfoValue(const QString &liftId, const QString &key, const QString &value)
{
    return SetLiftInfoValues(liftId, {{key, value}});
}
