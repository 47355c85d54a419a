/*
 * Turns a controller's serial into the rows the register should hold for it. DoorRowStatements
 * drives the rest: the type read from the serial gives the number of doors, the layout gives the
 * readers, and what the database already holds is subtracted from that set. The functions here
 * only read the database; the changes come back as a list of statements for the caller to run.
 */
#include "controllers/ControllerRegister.h"

#include "core/LangText.h"

#include <QSet>

int ControllerType(const QString &serial)
{
    bool ok = false;
    // A leading zero is harmless in base 10, so "0412345" gives 4, while a prefix such as "4A"
    // fails the conversion and gives 0.
    const int type = serial.trimmed().left(2).toInt(&ok);
    return ok ? type : 0;
}

int DoorCount(int type)
{
    return type == 1 || type == 2 || type == 4 ? type : 0;
}

QString DoorId(const QString &macId, int door) { return macId + QLatin1Char('-') + QString::number(door); }

QList<ReaderSlot> ReaderLayout(int type)
{
    // Reader numbers run on across the doors: type 2 gives readers 1 and 2 on door 1 and readers 3
    // and 4 on door 2, while type 4 gives reader n on door n.
    QList<ReaderSlot> readers;
    int reader = 1;
    for (int door = 1; door <= DoorCount(type); ++door) {
        if (type == 4) {
            readers.append({door, reader++, 1});
        } else {
            readers.append({door, reader++, 1});
            readers.append({door, reader++, 2});
        }
    }
    return readers;
}

QString RootAreaId()
{
    Recordset rs = ExecuteSql(QStringLiteral("select vLayerId from LayerInfo where  vUperLayerId=''"));
    // Never a null text: a null would be stored as NULL instead of the empty area id.
    QString root = QStringLiteral("");
    if (!rs.IsOpen())
        return root;
    for (; !rs.Eof(); rs.MoveNext())
        root = rs.Text(0);
    return root.isNull() ? QStringLiteral("") : root;
}

namespace {
QSet<QString> ExistingTexts(const QString &sql, const QVariantList &params)
{
    QSet<QString> found;
    Recordset rs = ExecuteSql(sql, params);
    // A failed query must not look like an empty result: the caller would take each row for
    // missing and insert it a second time.
    if (!rs.IsOpen())
        throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("The query did not run: ") + sql);
    for (; !rs.Eof(); rs.MoveNext())
        found.insert(rs.Text(0).trimmed());
    return found;
}
} // namespace

QList<SqlStatement> DoorRowStatements(const QString &macId, const QString &serial, const QString &readerSection,
                                      bool replaceDoors)
{
    QList<SqlStatement> out;
    const int type = ControllerType(serial);
    // The deletes go in first so that the inserts after them meet no old rows. doorRows and
    // readerRows then stay empty, which makes each door and reader count as missing.
    if (replaceDoors) {
        out.append({QStringLiteral("delete from MJ_DoorInfo where cMacId=?"), {macId}});
        out.append({QStringLiteral("delete from MJ_ReadInfo where cMacId=?"), {macId}});
    }
    const int doors = DoorCount(type);
    if (doors == 0)
        return out;
    const QString root = RootAreaId();
    // Links are looked up even with replaceDoors, because the deletes leave LayerDoorInfo alone.
    // The dash in the pattern keeps "M1" from matching the doors of "M10".
    const QSet<QString> links = ExistingTexts(
        QStringLiteral("select vDoorId from LayerDoorInfo where vLayerId=? and vDoorId like ?"), {root, macId + QStringLiteral("-%")});
    QSet<QString> doorRows, readerRows;
    if (!replaceDoors) {
        doorRows = ExistingTexts(QStringLiteral("select cDoorId from MJ_DoorInfo where cMacId=?"), {macId});
        readerRows = ExistingTexts(QStringLiteral("select cReadId from MJ_ReadInfo where cMacId=?"), {macId});
    }
    const QString entry = LangText(readerSection, QStringLiteral("DoorIn"));
    const QString exit = LangText(readerSection, QStringLiteral("DoorOut"));
    for (int door = 1; door <= doors; ++door) {
        const QString id = DoorId(macId, door);
        if (!links.contains(id))
            out.append({QStringLiteral("insert into LayerDoorInfo(vLayerId,vDoorId) values(?,?)"), {root, id}});
        if (!doorRows.contains(id))
            out.append({QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName,CommandWay,Delay) values(?,?,?,3,3)"),
                        {macId, id, id}});
    }
    for (const ReaderSlot &slot : ReaderLayout(type)) {
        // Reader ids are compared as text because ExistingTexts returns trimmed text.
        if (readerRows.contains(QString::number(slot.reader)))
            continue;
        out.append({QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact,isApplyWork,isAndPassword,lImpact) "
                                   "values(?,?,?,?,0,0,?)"),
                    {macId, DoorId(macId, slot.door), slot.reader, slot.impact == 1 ? entry : exit, slot.impact}});
    }
    return out;
}
