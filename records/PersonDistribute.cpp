/*
 * Rebuilds a work table with one row per card from the newest passed records, and looks up a
 * card's holder. The rebuild reads the joined result first, reduces it in memory to one row per
 * displayed card number, and only then deletes the old rows and inserts the new ones through one
 * writer.
 */
#include "records/PersonDistribute.h"

#include "core/BulkWriter.h"
#include "core/CardNumber.h"
#include "core/Database.h"

#include <QHash>
#include <QVector>

QString HexCardToDecimal(const QString &hex)
{
    // Fails on empty text, a non-hex character or a value above 32 bits, and the result is then
    // empty. The largest value, FFFFFFFF, gives 4294967295, which just fills the ten digits.
    bool ok = false;
    const quint32 value = hex.trimmed().toUInt(&ok, 16);
    return ok ? QStringLiteral("%1").arg(value, 10, 10, QLatin1Char('0')) : QString();
}

PersonInfo GetEmpInfoByCardNo(const QString &cardNo)
{
    PersonInfo p;
    Recordset rs = ExecuteSql(QStringLiteral("select vEmp_id,vEmp_name,vDepart from Employee where vCardNo=?"), {cardNo}, true);
    // When several employees match, the last row read stays; a query that fails leaves the texts
    // empty, as when nobody matches.
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        p.empId = rs.Text(0);
        p.name = rs.Text(1);
        p.depart = rs.Text(2);
    }
    return p;
}

bool BuildPersonDistribute(const QDateTime &begin, const QDateTime &end, QString *error)
{
    // Each card's newest passed time in the period, its records at that time (ties all), the
    // holder by the card's hex form and the reader's direction.
    Recordset rs = ExecuteSql(
        QStringLiteral("select M.cCardNo,M.dTime,M.cDoorId,M.cReadId,E.vEmp_id,E.vEmp_name,E.vDepart,R.lImpact"
                       " from MJ_MacRecord M"
                       " join (select cCardNo,max(dTime) as newest from MJ_MacRecord where vStatusType=1"
                       " and dTime>=? and dTime<=? group by cCardNo) L on L.cCardNo=M.cCardNo and L.newest=M.dTime"
                       " join Employee E on E.vCardNoH=M.cCardNo"
                       " join MJ_ReadInfo R on R.cDoorId=M.cDoorId and R.cReadId=M.cReadId"
                       " where M.vStatusType=1 order by M.cCardNo,M.cDoorId,M.cReadId"),
        {begin, end}, true);
    // Returns before the delete below, so a failed read leaves the old rows in place.
    if (!rs.IsOpen()) {
        if (error)
            *error = QStringLiteral("The records could not be read.");
        return false;
    }
    struct Row {
        QVariantList values;
    };
    QHash<QString, int> byCard;  // display form -> row; a later record of the same card wins
    QVector<Row> rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        // A null direction counts as 3 and is skipped. The newest time is already chosen by then,
        // so such a card gets no row rather than an older record.
        const int direction = rs.Value(7).isNull() ? 3 : rs.Value(7).toInt();
        if (direction == 3 || rs.Text(4).trimmed().isEmpty())
            continue;
        const QString hex = rs.Text(0);
        const QString decimal = HexCardToDecimal(hex);
        const QString display = CardNoToDisplay(decimal);
        const QVariantList values{display, decimal, hex, rs.Text(4), rs.Text(5), rs.Text(6), rs.Value(1),
                                  rs.Text(2), rs.Value(3).toInt(), direction, QString(), QString()};
        const auto it = byCard.constFind(display);
        if (it != byCard.constEnd()) {
            // With ties at doors 0001 and 0002, the row for 0002 replaces the first, as the query
            // sorts by door, then reader.
            rows[*it].values = values;
        } else {
            byCard.insert(display, rows.size());
            rows.append({values});
        }
    }
    BulkWriter writer;
    writer.Run(QStringLiteral("delete from DoorInOutPersonDistribute"));
    for (const Row &row : rows)
        if (!writer.Run(QStringLiteral("insert into DoorInOutPersonDistribute(vCardNo,vCardNoD,vCardNoH,vEmpId,vEmpName,"
                                       "vDepart,dTime,vDoorId,ReaderId,InOutType,EmpDescribtion,mPrisonAreaMemo)"
                                       " values(?,?,?,?,?,?,?,?,?,?,?,?)"),
                        row.values))
            break;
    // A failed insert only ends the loop; the commit's answer alone decides what is returned.
    if (!writer.Commit()) {
        if (error)
            *error = writer.Error();
        return false;
    }
    return true;
}
