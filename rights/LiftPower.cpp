/*
 * Stores, reads and sends the rights of cards on lifts, and converts the floor masks in them
 * between hex, bits and a list of floors. A right is a row of MJ_LiftPowerInfo naming card, lift,
 * floors and time id; saving or deleting such a row sends nothing, and sending changes no row, so
 * callers must do both in the order they need. Uploads read the right joined with its lift and its
 * card holder, build the command data and pass it to the RightSender. The ...ByCardNo functions
 * repeat this for each lift of a card and sort the lifts into confirmed and failed.
 */
#include "rights/LiftPower.h"

#include "core/CardNumber.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Rights.h"

namespace {

// The order of the columns is fixed: AddressOfRow reads 0 to 4 and ReadLiftRights 5 to 12 by
// position. The text ends inside its where clause, so a condition added to it must begin with "
// and". The join on Employee leaves out rights whose card nobody holds.
const QString kRightColumns = QStringLiteral(
    "select M.cMacId,M.cMacSn,M.vConnType,M.vIP,M.vCom,P.vCardNo,P.cTimeId,P.vPowerInfo,E.vEmp_id,E.vEmp_name,"
    "E.vDoorPassword,E.dBeginDate,E.dEndDate from MJ_MacInfo as M,MJ_LiftPowerInfo as P,Employee as E "
    "where P.vCardNo=E.vCardNoH and E.vCardNoH<>'' and M.cMacId=P.cMacId");

int HexValue(QChar c)
{
    const ushort u = c.toUpper().unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Expects the five address columns first in the row; both queries of DelLiftPower keep to that as
// well.
ControllerAddress AddressOfRow(const Recordset &rs)
{
    ControllerAddress a;
    a.macId = rs.Text(0).trimmed();
    a.serial = rs.Text(1).trimmed();
    a.connType = rs.Text(2).trimmed();
    a.address = rs.Text(3).trimmed();
    a.port = rs.Text(4).trimmed();
    return a;
}

} // namespace

// Each digit gives four bits, leading zeros included: "A5" becomes "10100101". Characters that are
// not hex digits are left out, so the result may be shorter than four times the input.
QString HEX_to_BIN(const QString &hex)
{
    QString out;
    out.reserve(hex.size() * 4);
    for (const QChar c : hex) {
        const int v = HexValue(c);
        if (v >= 0)
            out += QStringLiteral("%1").arg(v, 4, 2, QLatin1Char('0'));
    }
    return out;
}

// Zeros are added on the left up to a multiple of four, so "11111" is read as "00011111" and gives
// "1F". A group holding anything but 0 and 1 adds no digit, which shortens the result.
QString BIN_to_HEX(const QString &bits)
{
    QString text = bits;
    while (text.size() % 4 != 0)
        text.prepend(QLatin1Char('0'));
    QString out;
    for (int end = text.size(); end > 0; end -= 4) {
        const QString group = text.mid(end - 4, 4);
        int v = 0;
        bool binary = true;
        for (const QChar c : group) {
            if (c != QLatin1Char('0') && c != QLatin1Char('1')) {
                binary = false;
                break;
            }
            v = v * 2 + (c == QLatin1Char('1') ? 1 : 0);
        }
        if (binary)
            out.prepend(QString::number(v, 16).toUpper());
    }
    return out;
}

// Sixteen hex digits are the 64 floor bits that FloorMaskOf writes. Lower case needs its own test
// because HexValue accepts it.
bool IsFloorMask(const QString &mask)
{
    if (mask.size() != 16)
        return false;
    for (const QChar c : mask)
        if (HexValue(c) < 0 || c.isLower())
            return false;
    return true;
}

// Each group of eight floors becomes two hex digits with its lowest floor in the last bit. Floor 1
// alone gives "0100000000000000", and floor 9 alone "0001000000000000". Floors beyond the end of a
// shorter list count as off, and those after the 64th are ignored.
QString FloorMaskOf(const QVector<bool> &floors)
{
    QString mask;
    for (int k = 0; k < 8; ++k) {
        QString digits;
        for (int j = 0; j < 8; ++j) {
            const int floor = 8 * k + 8 - j;
            digits += floor - 1 < floors.size() && floors.at(floor - 1) ? QLatin1Char('1') : QLatin1Char('0');
        }
        mask += BIN_to_HEX(digits);
    }
    return mask;
}

// Undoes the bit order of FloorMaskOf and takes binary digits, not hex: a mask goes through
// HEX_to_BIN first. Floor 1 is read from digit 7 and floor 8 from digit 0; digits missing from a
// short text count as off. The loops write indexes 0 to 63, so kFloors must not be less than 64.
QVector<bool> FloorsOfDigits(const QString &digits)
{
    QVector<bool> floors(kFloors, false);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const int at = 8 * i + 8 - j - 1;
            floors[8 * i + j] = at < digits.size() && digits.at(at) == QLatin1Char('1');
        }
    return floors;
}

QString LiftCardShown(const QString &hex)
{
    bool ok = false;
    // Text that is not hex, or that exceeds 32 bits, is shown unchanged.
    const quint32 value = hex.trimmed().toUInt(&ok, 16);
    if (!ok)
        return hex;
    // Ten digits hold the largest 32-bit value, 4294967295; "FF" becomes "0000000255".
    const QString decimal = QStringLiteral("%1").arg(value, 10, 10, QLatin1Char('0'));
    return gCardShowType == 2 ? decimal : CardNoToDisplay(decimal);
}

// "7.4" gives 7 and "7.5" gives 8, while "99.5" rounds to 100 and is refused. Text that does not
// start with an ASCII digit, such as "-1", is refused too, and `timeId` is then left unchanged.
bool ReadLiftTimeId(const QString &text, int *timeId)
{
    const QString t = text.trimmed();
    int digits = 0;
    while (digits < t.size() && t.at(digits).isDigit() && t.at(digits).unicode() < 128)
        ++digits;
    // A leading number, perhaps with a fraction ("7", "7.4"); anything after it is not read.
    if (digits == 0 || digits > 3)
        return false;
    double value = t.left(digits).toDouble();
    if (digits < t.size() && t.at(digits) == QLatin1Char('.')) {
        int end = digits + 1;
        while (end < t.size() && t.at(end).isDigit() && t.at(end).unicode() < 128)
            ++end;
        value = t.left(end).toDouble();
    }
    const int rounded = qRound(value);
    if (rounded < 0 || rounded > 99)
        return false;
    *timeId = rounded;
    return true;
}

// The pair works as "update or insert": when the row exists the update changes it and the insert
// selects nothing; when it does not, the update matches no row and the insert adds it. The two
// must run in this order and in one batch.
QList<SqlStatement> SaveLiftPowerStatements(const QString &card, const QString &macId, const QString &mask, int timeId)
{
    return {{QStringLiteral("update MJ_LiftPowerInfo set vPowerInfo=?,cTimeId=? where vCardNo=? and cMacId=?"),
             {mask, timeId, card, macId}},
            {QStringLiteral("insert into MJ_LiftPowerInfo(vCardNo,cMacId,vPowerInfo,cTimeId) select ?,?,?,cast(? as integer) "
                            "where not exists (select 1 from MJ_LiftPowerInfo where vCardNo=? and cMacId=?)"),
             {card, macId, mask, timeId, card, macId}}};
}

// Invalid arguments return false without writing `failure`, so an empty reason does not mean
// success.
bool SaveLiftPower(const QString &card, const QString &macId, const QString &mask, int timeId, QString *failure)
{
    if (!IsFloorMask(mask) || timeId < 0 || timeId > 99 || card.trimmed().isEmpty() || macId.trimmed().isEmpty())
        return false;
    return ExecuteBatch(SaveLiftPowerStatements(card, macId, mask, timeId), failure);
}

bool DeleteLiftPower(const QString &macId, const QString &card)
{
    return ExecuteBatch(QList<SqlStatement>{
        {QStringLiteral("delete from MJ_LiftPowerInfo where vCardNo=? and cMacId=?"), {card, macId}}});
}

QList<LiftRight> ReadLiftRights(const QString &condition, const QVariantList &params)
{
    QList<LiftRight> rights;
    Recordset rs = ExecuteSql(kRightColumns + condition, params);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        LiftRight right;
        right.address = AddressOfRow(rs);
        PowerRow &row = right.row;
        row.form = RightForm::Lift;
        row.cardNo = rs.Text(5).trimmed();
        row.doorId = right.address.macId;
        row.timeId = rs.Value(6);
        row.floorMask = rs.Value(7);
        row.empId = rs.Value(8);
        row.empName = rs.Value(9);
        row.doorPassword = rs.Value(10);
        row.beginDate = rs.Value(11);
        row.endDate = rs.Value(12);
        rights.append(right);
    }
    return rights;
}

// NotFormed means that no command data could be built and nothing was sent.
RightSend UpLiftPower(RightSender &sender, const LiftRight &right)
{
    QString data;
    if (!BuildUpPowerData(sender.Link().Device(), right.row, &data))
        return RightSend::NotFormed;
    return sender.SendToController(right.address, data, SendKeyMode::With);
}

// NoRight also covers a right whose card has no holder, whose lift is not in MJ_MacInfo, or which
// the department limit excludes.
RightSend UpLiftPower(RightSender &sender, const QString &card, const QString &macId, bool departLimit)
{
    const SqlFilter limit = departLimit ? DepartCondition(QStringLiteral("E.vDepart")) : SqlFilter{};
    const QList<LiftRight> rights = ReadLiftRights(QStringLiteral(" and P.vCardNo=? and P.cMacId=?") + limit.sql,
                                                   QVariantList{card.trimmed(), macId.trimmed()} + limit.params);
    return rights.isEmpty() ? RightSend::NoRight : UpLiftPower(sender, rights.first());
}

// Without `needHolder` the query leaves Employee out, so a right can be deleted on the lift even
// when nobody holds its card. The lift must still be in MJ_MacInfo, which supplies its address.
RightSend DelLiftPower(RightSender &sender, const QString &macId, const QString &card, bool needHolder)
{
    const QString sql = needHolder
        ? kRightColumns + QStringLiteral(" and P.vCardNo=? and P.cMacId=?")
        : QStringLiteral("select M.cMacId,M.cMacSn,M.vConnType,M.vIP,M.vCom,P.vCardNo from MJ_LiftPowerInfo as P,MJ_MacInfo as M "
                         "where P.cMacId=M.cMacId and P.vCardNo=? and P.cMacId=?");
    Recordset rs = ExecuteSql(sql, {card.trimmed(), macId.trimmed()});
    if (!rs.IsOpen() || rs.Eof())
        return RightSend::NoRight;
    const ControllerAddress address = AddressOfRow(rs);
    const QString data = BuildDelPowerData(rs.Text(5).trimmed(), QString(), RightForm::Lift);
    rs.Close();
    if (data.isEmpty())
        return RightSend::NotFormed;
    return sender.SendToController(address, data, SendKeyMode::Without);
}

// Only Sent counts as confirmed. A lift that is no longer in MJ_MacInfo gives NoRight and so lands
// in `failedDoors`. The rows themselves stay; removing or moving them is up to the caller.
CardRightsOutcome DeleteLiftPowerByCardNo(RightSender &sender, const QString &cardHex)
{
    CardRightsOutcome out;
    QStringList lifts;
    Recordset rs = ExecuteSql(QStringLiteral("select cMacId from MJ_LiftPowerInfo where vCardNo=? order by cMacId"), {cardHex});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        lifts << rs.Text(0).trimmed();
    // The lifts are collected and the recordset closed before the first send, as each send runs a
    // query of its own.
    rs.Close();
    for (const QString &lift : lifts)
        (DelLiftPower(sender, lift, cardHex, false) == RightSend::Sent ? out.confirmedDoors : out.failedDoors) << lift;
    return out;
}

// Unlike the deletion, this needs a holder: a card that no Employee row names yields two empty
// lists, not failures.
CardRightsOutcome UpLiftPowerByCardNo(RightSender &sender, const QString &cardHex)
{
    CardRightsOutcome out;
    QStringList lifts;
    Recordset rs = ExecuteSql(QStringLiteral("select P.cMacId from MJ_LiftPowerInfo P,Employee E where P.vCardNo=E.vCardNoH and E.vCardNoH<>'' "
                                             "and P.vCardNo=? order by P.cMacId"),
                              {cardHex});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        lifts << rs.Text(0).trimmed();
    rs.Close();
    for (const QString &lift : lifts)
        (UpLiftPower(sender, cardHex, lift) == RightSend::Sent ? out.confirmedDoors : out.failedDoors) << lift;
    return out;
}
