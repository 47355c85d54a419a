/*
 * Turns stored card rights into controller command texts and sends them, and reads the rights and
 * their holders from MJ_MacPower and Employee. A right travels as a PowerRow: filled from a joined
 * query or a holder lookup, checked and laid out as a "1D" text, then sent over the link to the
 * controller of its door. A delete needs no holder and goes straight from card and door to a "1E"
 * text. The door, password and date helpers return an empty text for a value they cannot encode,
 * and the builders turn that into a refusal before anything is sent.
 */
#include "rights/RightCommands.h"

#include "core/ChineseText.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "core/RuntimeError.h"
#include "core/TextRules.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "shell/PersonnelUi.h"

namespace {

// Lower-case digits fail here, so callers upper-case the text first.
bool IsHexText(const QString &text, int length)
{
    if (text.size() != length)
        return false;
    for (const QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    return true;
}

// Takes a date, a date-time or a text, whichever the column yields; null gives an invalid QDate,
// which RightDateField turns into an empty field.
QDate StoredDate(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return TextToDate(v.toString());
}

} // namespace

// The text ends inside its where clause, so callers narrow it by appending " and ...". The join
// leaves out rights whose card no employee holds. PowerRowFromRecord reads these columns by name,
// so the two must change together.
QString RightQuerySql()
{
    return QStringLiteral("select P.cCardNo,P.cDoorId,E.dBeginDate,E.dEndDate,P.cTimeId,E.vDoorPassword,E.vEmp_name,E.vEmp_id "
                          "from MJ_MacPower as P,Employee as E where P.cCardNo=E.vCardNoH");
}

PowerRow PowerRowFromRecord(const Recordset &rs)
{
    PowerRow row;
    row.cardNo = rs.Text(QStringLiteral("cCardNo")).trimmed();
    row.doorId = rs.Text(QStringLiteral("cDoorId")).trimmed();
    row.beginDate = rs.Value(QStringLiteral("dBeginDate"));
    row.endDate = rs.Value(QStringLiteral("dEndDate"));
    row.timeId = rs.Value(QStringLiteral("cTimeId"));
    row.doorPassword = rs.Value(QStringLiteral("vDoorPassword"));
    row.empName = rs.Value(QStringLiteral("vEmp_name"));
    row.empId = rs.Value(QStringLiteral("vEmp_id"));
    return row;
}

namespace {
// Runs `sql` + " in(?,...)" + `tail` for the cards a few hundred at a time, `visit` on each row.
void ForCardsInChunks(const QStringList &cards, const QString &sql, const SqlFilter &tail,
                      const std::function<void(const Recordset &)> &visit)
{
    // Keeps the number of bound parameters per statement bounded: 1200 cards run as 500, 500 and
    // 200. An empty card list runs no query at all.
    constexpr int kCardsPerQuery = 500;
    for (int from = 0; from < cards.size(); from += kCardsPerQuery) {
        QStringList marks;
        QVariantList params;
        for (const QString &card : cards.mid(from, kCardsPerQuery)) {
            marks << QStringLiteral("?");
            params << card.trimmed();
        }
        // The card values come before the tail's own, in the order their "?" marks stand in the
        // text.
        Recordset rs = ExecuteSql(sql + QStringLiteral(" in(") + marks.join(QLatin1Char(',')) + QLatin1Char(')') + tail.sql,
                                  params + tail.params);
        for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
            visit(rs);
    }
}
} // namespace

// The rows carry only the holder's side of a right, keyed by trimmed card number; door and time
// zone stay unset for the caller to fill in. A card without an entry has no holder, or none within
// the operator's departments when `departLimit` is set.
QHash<QString, PowerRow> ReadRightHolders(const QStringList &cards, bool departLimit)
{
    QHash<QString, PowerRow> holders;
    const SqlFilter limit = departLimit ? DepartCondition(QStringLiteral("E.vDepart")) : SqlFilter{};
    ForCardsInChunks(cards,
                     QStringLiteral("select E.vCardNoH,E.dBeginDate,E.dEndDate,E.vDoorPassword,E.vEmp_name,E.vEmp_id "
                                    "from Employee as E where E.vCardNoH"),
                     limit, [&](const Recordset &rs) {
        PowerRow row;
        row.cardNo = rs.Text(0).trimmed();
        row.beginDate = rs.Value(1);
        row.endDate = rs.Value(2);
        row.doorPassword = rs.Value(3);
        row.empName = rs.Value(4);
        row.empId = rs.Value(5);
        // When two employees carry the same card, the first row read is kept.
        if (!holders.contains(row.cardNo))
            holders.insert(row.cardNo, row);
    });
    return holders;
}

// PairTable looks pairs up by this same key, so card and door must be trimmed alike on both sides
// or a stored pair would be taken for a new one.
QString StoredRightKey(const QString &card, const QString &door) { return card + QLatin1Char('/') + door; }

QHash<QString, QVariant> ReadStoredRightZones(const QStringList &cards)
{
    QHash<QString, QVariant> zones;
    ForCardsInChunks(cards, QStringLiteral("select cCardNo,cDoorId,cTimeId from MJ_MacPower where cCardNo"), {},
                     [&](const Recordset &rs) { zones.insert(StoredRightKey(rs.Text(0).trimmed(), rs.Text(1).trimmed()), rs.Value(2)); });
    return zones;
}

QSet<QString> ReadStoredRights(const QStringList &cards)
{
    const QHash<QString, QVariant> zones = ReadStoredRightZones(cards);
    return QSet<QString>(zones.keyBegin(), zones.keyEnd());
}

// Only the last character counts: an id ending in "3" gives "03". One ending in "0" or a letter
// gives an empty text, which the builders refuse.
QString DoorNumberField(const QString &doorId)
{
    const QString id = doorId.trimmed();
    if (id.isEmpty())
        return {};
    const QChar last = id.at(id.size() - 1);
    if (last < QLatin1Char('1') || last > QLatin1Char('9'))
        return {};
    return TwoDigits(last.digitValue());
}

// "FFFFFF" stands for no password and is a valid field; an empty result means the stored password
// cannot be sent. So "1234" gives "1234FF", "12345" gives "12345F", six hex digits pass unchanged,
// and "123" is refused.
QString DoorPasswordField(const QVariant &stored)
{
    const QString none = QStringLiteral("FFFFFF");
    if (stored.isNull() || !stored.isValid())
        return none;
    const QString password = stored.toString().trimmed().toUpper();
    // The default password counts as none set, compared without regard to case or outer blanks.
    if (password.isEmpty() || password == Personnel::DefaultDoorPassword().trimmed().toUpper())
        return none;
    // The register takes door passwords of four and five digits; the controller reads "F" as no digit.
    if ((password.size() == 4 || password.size() == 5) && IsDecimalDigits(password))
        return password + QString(6 - password.size(), QLatin1Char('F'));
    if (IsHexText(password, 6))
        return password;
    return {};
}

// Keeps the last two digits, zero-padded: 7 gives "07" and 2025 gives "25".
QString TwoDigits(int n) { return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0')); }

// Year, month and day, two digits each: 7 March 2025 gives "250307".
QString RightDateField(const QVariant &stored)
{
    const QDate d = StoredDate(stored);
    if (!d.isValid())
        return {};
    return TwoDigits(d.year()) + TwoDigits(d.month()) + TwoDigits(d.day());
}

// Fields are checked in a fixed order and the first bad one ends the build, leaving `data` empty
// and its column name in `why`, which may be null. The text runs: "1D", two characters of the
// employee id, card, door, begin and end date, time id, password, name or floor mask, then up to
// eight more characters of the id.
bool BuildUpPowerData(pubOpterDerviceMJ &device, const PowerRow &row, QString *data, QString *why)
{
    data->clear();
    const auto refuse = [why](const char *field) {
        if (why)
            *why = QString::fromLatin1(field);
        return false;
    };
    const QString card = row.cardNo.trimmed().toUpper();
    if (!IsHexText(card, 8))
        return refuse("cCardNo");
    const bool lift = row.form == RightForm::Lift;
    // A lift has no door number; the fixed "00" also lets it pass the empty-door check below.
    const QString door = lift ? QStringLiteral("00") : DoorNumberField(row.doorId);
    if (door.isEmpty())
        return refuse("cDoorId");
    const QString mask = row.floorMask.isNull() ? QString() : row.floorMask.toString().trimmed().toUpper();
    if (lift && !IsHexText(mask, 16))
        return refuse("vPowerInfo");
    const QString begin = RightDateField(row.beginDate);
    if (begin.isEmpty())
        return refuse("dBeginDate");
    const QString end = RightDateField(row.endDate);
    if (end.isEmpty())
        return refuse("dEndDate");
    bool numeric = false;
    // A null time id leaves `numeric` false and is refused, as text that is no number is; 0 is
    // accepted.
    const qint64 timeId = row.timeId.isNull() ? -1 : row.timeId.toLongLong(&numeric);
    if (!numeric || timeId < 0)
        return refuse("cTimeId");
    const QString password = DoorPasswordField(row.doorPassword);
    if (password.isEmpty())
        return refuse("vDoorPassword");
    // A null employee number is sent as blanks, as an empty one is.
    const QString empId = device.GetStrEmpID(row.empId.isNull() ? QString() : row.empId.toString());
    QString nameField = mask;  // no name goes to a lift
    if (!lift) {
        QString name = row.empName.isNull() ? QString() : row.empName.toString().trimmed();
        if (gLanguage == QLatin1String("ChineseTraditional"))
            name = ConvertChineseText(name, 950);
        nameField = device.GetStrEmpName(name);
    }
    *data = QStringLiteral("1D") + empId.left(2) + card + door + begin + end
            + device.NumToStrHex(static_cast<qint32>(timeId & 0x7FFFFFFF), 1) + password + nameField + empId.mid(2, 8);
    return true;
}

// An empty result means card or door is unusable. In the door form the card must have all 8 digits
// even when only the last 6 are sent: "00A1B2C3" on a door ending in "2" gives "1E00A1B2C302"
// under protocol "1" and "1EA1B2C302" otherwise. The lift form keeps the full card.
QString BuildDelPowerData(const QString &cardNo, const QString &doorId, RightForm form)
{
    const QString card = cardNo.trimmed().toUpper();
    if (form == RightForm::Lift)
        return IsHexText(card, 8) ? QStringLiteral("1E") + card + QStringLiteral("00") : QString();
    const QString door = DoorNumberField(doorId);
    if (!IsHexText(card, 8) || door.isEmpty())
        return {};
    return QStringLiteral("1E") + (gCardProtocol == QLatin1String("1") ? card : card.right(6)) + door;
}

RightSend RightSender::SendToController(const ControllerAddress &address, const QString &command, SendKeyMode key)
{
    m_address = address;
    if (!address.HasKnownConnection())
        return RightSend::NoController;
    // Up to kRightSends tries, stopping at the first success. The go-on check is asked before each
    // try, the first included, so a run can be stopped with nothing sent. Only when every try has
    // failed is the result DeviceFailed.
    for (int send = 0; send < kRightSends; ++send) {
        if (m_goOn && !m_goOn())
            return RightSend::Stopped;
        try {
            // The reply is not examined: ErrCode 0 with an empty reply is success.
            if (m_link.ExchangeWithController(address, command, key, false) == ExchangeOutcome::Ok)
                return RightSend::Sent;
            // A "NET" name that does not resolve reaches nobody: nothing was sent.
            if (m_link.ResolvedAddress().isEmpty() && m_link.LastFrame().size() > 0 && !address.handedOver
                && address.connType == QLatin1String("NET"))
                return RightSend::NoController;
        } catch (const RuntimeError &e) {
            // A serial or port that is not a number: nothing was sent.
            m_reason = e.description;
            return RightSend::NoController;
        }
    }
    return RightSend::DeviceFailed;
}

RightSend RightSender::SendToDoor(const QString &doorId, const QString &command, SendKeyMode key)
{
    const QString door = doorId.trimmed();
    if (!m_rememberDoors)
        return SendToController(ControllerAddressOfDoor(door), command, key);
    // With remembering on, a door's address is looked up once and reused for later sends by this
    // sender, so a change to the stored controller is not seen by them.
    auto known = m_doorAddresses.constFind(door);
    if (known == m_doorAddresses.constEnd())
        known = m_doorAddresses.insert(door, ControllerAddressOfDoor(door));
    return SendToController(*known, command, key);
}

// The reason is cleared first so that one left by an earlier send is not read as this one's. A
// refused row returns before its door's address is looked up.
RightSend RightSender::UpPower(const PowerRow &row)
{
    m_reason.clear();
    QString data;
    if (!BuildUpPowerData(m_link.Device(), row, &data, &m_reason))
        return RightSend::NotFormed;
    return SendToDoor(row.doorId, data, SendKeyMode::With);
}

RightSend RightSender::UpPower(const QString &doorId, const QString &cardNo, bool departLimit)
{
    m_reason.clear();
    const SqlFilter limit =
        departLimit ? DepartCondition(QStringLiteral("E.vDepart")) : SqlFilter{};
    // NoRight covers more than a missing row: a card without an employee, or one outside the
    // operator's departments under `departLimit`, also yields nothing here, as does a query that
    // did not open.
    Recordset rs = ExecuteSql(RightQuerySql() + QStringLiteral(" and P.cCardNo=? and P.cDoorId=?") + limit.sql,
                              QVariantList{cardNo.trimmed(), doorId.trimmed()} + limit.params);
    if (!rs.IsOpen() || rs.Eof())
        return RightSend::NoRight;
    return UpPower(PowerRowFromRecord(rs));
}

// Works from the two ids alone, without reading the database, so it can also clear a right whose
// row or holder is already gone.
RightSend RightSender::DelPower(const QString &doorId, const QString &cardNo)
{
    m_reason.clear();
    const QString data = BuildDelPowerData(cardNo, doorId);
    if (data.isEmpty()) {
        m_reason = QStringLiteral("cCardNo/cDoorId");
        return RightSend::NotFormed;
    }
    return SendToDoor(doorId, data, SendKeyMode::Without);
}

CardRightsOutcome DeletePowerByCardNo(RightSender &sender, const QString &cardHex, const GoOnAfterFailedDoor &goOn)
{
    CardRightsOutcome out;
    Recordset rs = ExecuteSql(QStringLiteral("select cDoorId from MJ_MacPower where cCardNo=? order by cDoorId"), {cardHex});
    if (!rs.IsOpen())
        return out;
    // The doors are read to the end before the first send, so the sends and the go-on question do
    // not run in the middle of reading the recordset.
    QStringList doors;
    for (; !rs.Eof(); rs.MoveNext())
        doors << rs.Text(0).trimmed();
    for (int i = 0; i < doors.size(); ++i) {
        if (sender.DelPower(doors[i], cardHex) == RightSend::Sent) {
            out.confirmedDoors << doors[i];
            continue;
        }
        out.failedDoors << doors[i];
        // Without a `goOn` function a failure just moves on to the next door. When it answers no,
        // the untried doors count as failed too: of A, B, C with B failing, A is confirmed and B
        // and C are failed.
        if (goOn && !goOn(doors[i])) {
            out.failedDoors += doors.mid(i + 1);
            break;
        }
    }
    return out;
}

// Rights whose card no employee holds are not in the query, so they appear in neither list. A
// failed door does not end the run; each remaining row is still sent, in door order.
CardRightsOutcome UpPowerByCardNo(RightSender &sender, const QString &cardHex)
{
    CardRightsOutcome out;
    Recordset rs = ExecuteSql(RightQuerySql() + QStringLiteral(" and P.cCardNo=? order by P.cDoorId"), {cardHex});
    if (!rs.IsOpen())
        return out;
    QList<PowerRow> rows;
    for (; !rs.Eof(); rs.MoveNext())
        rows << PowerRowFromRecord(rs);
    for (const PowerRow &row : rows)
        (sender.UpPower(row) == RightSend::Sent ? out.confirmedDoors : out.failedDoors) << row.doorId;
    return out;
}
