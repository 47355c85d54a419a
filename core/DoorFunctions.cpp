/*
 * Answers whether a door has one function set by picking that kind's query from a table and
 * testing whether it returns a row, so a further kind needs only another table entry.
 */
#include "core/DoorFunctions.h"

#include "core/Database.h"
#include "core/LangText.h"

namespace {
// The sql must end where a limit clause can still follow, since the lookup appends one.
struct KindQuery {
    const char *kind;
    const char *sql;  // one bound value: the door id; a row means the door has the setting
};
// An interlock or anti-passback code ends in 0 when it is off ("20", "40").
const KindQuery kKinds[] = {
    {"Locks", "select T.cMacId from MJ_MoreTool as T,MJ_DoorInfo as D where D.cMacId=T.cMacId and D.cDoorId=?"
              " and length(trim(coalesce(T.cLocks,'')))=2 and substr(trim(T.cLocks),2,1)<>'0'"},
    {"Return", "select T.cMacId from MJ_MoreTool as T,MJ_DoorInfo as D where D.cMacId=T.cMacId and D.cDoorId=?"
               " and T.isReturn=1"},
    {"DoorPwd", "select cDoorId from MJ_ReadInfo where cDoorId=? and isAndPassword=1"},
    {"FirstCard", "select cDoorId from MJ_MacFirstOpenDoor where cDoorId=?"},
    {"MoreCard", "select R.cDoorId from MJ_ReadInfo as R,MJ_MacMoreCards as M where R.cDoorId=? and R.bCards=1"
                 " and M.cDoorId=R.cDoorId"},
    {"InOutConfirm", "select vDoorId from MJ_MacInOutConfirm where vDoorId=?"},
};
} // namespace

QString DescribeDoorFunction(const QString &doorId, const QString &kind)
{
    for (const KindQuery &k : kKinds) {
        // The match is exact and heeds case: "locks" finds no entry and falls through to the empty
        // text.
        if (kind != QLatin1String(k.kind))
            continue;
        Recordset rs = ExecuteSql(QLatin1String(k.sql) + QStringLiteral(" limit 1"), {doorId.trimmed()}, true);
        // A query that did not open reads as "No", just like one without rows.
        const bool has = rs.IsOpen() && !rs.Eof();
        return LangText(QStringLiteral("mdlWindow"), has ? QStringLiteral("Has") : QStringLiteral("No"));
    }
    return QString();
}
