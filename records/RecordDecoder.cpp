#include "records/RecordDecoder.h"

#include "core/BulkWriter.h"
#include "core/CardNumber.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/KeptStatements.h"
#include "core/LangText.h"
#include "core/TextRules.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>

#include <algorithm>

namespace {
// Positions of the record text (0-based here): card, status, then "20YYMMDDhhmmss".
struct Layout {
    int cardLength;      // 8 (26-bit) or 10 (34-bit)
    int emptyLength;     // "F" characters of an empty slot: 20 or 22
};
constexpr Layout kNarrow{8, 20};
constexpr Layout kWide{10, 22};

// Records whose line is written while their rows wait to be stored, most kept.
constexpr int kLinedUnstoredMost = 100000;

// Days on which the local clock keeps one offset, by Julian day; the others go the long way below.
using SteadyDays = QHash<qint64, bool>;

bool IsSteadyDay(const QDate &date, SteadyDays *days)
{
    const auto known = days->constFind(date.toJulianDay());
    if (known != days->constEnd())
        return *known;
    // The same offset from noon before to noon after: no clock change on that day.
    const bool steady = QDateTime(date.addDays(-1), QTime(12, 0)).offsetFromUtc()
                        == QDateTime(date.addDays(1), QTime(12, 0)).offsetFromUtc();
    days->insert(date.toJulianDay(), steady);
    return steady;
}

// The record's time as the record tables store it, "yyyy-MM-dd HH:mm:ss"; empty when it is not a
// date and time.
QString RecordTime(const QString &text, const Layout &layout, SteadyDays *days)
{
    const int t = layout.cardLength + 2;
    if (text.size() < t + 14)
        return {};
    const QChar *digits = text.constData() + t;
    for (int i = 0; i < 14; ++i)
        if (digits[i] < QLatin1Char('0') || digits[i] > QLatin1Char('9'))
            return {};
    const auto number = [digits](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i)
            n = n * 10 + (digits[i].unicode() - '0');
        return n;
    };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    if (!date.isValid() || !QTime::isValid(number(8, 2), number(10, 2), number(12, 2)))
        return {};
    // "yyyyMMddhhmmss" becomes "yyyy-MM-dd hh:mm:ss" in one piece.
    static constexpr char kShape[] = "0000-00-00 00:00:00";
    QString stamp(19, Qt::Uninitialized);
    QChar *out = stamp.data();
    for (int i = 0, from = 0; i < 19; ++i)
        out[i] = kShape[i] == '0' ? digits[from++] : QChar(QLatin1Char(kShape[i]));
    if (IsSteadyDay(date, days))
        return stamp;
    // A day of a clock change: the time as the local clock reads it.
    return DateTimeToText(QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// One row the batch will store.
struct PlannedRow {
    enum Kind { Card, Button, Alarm, Lift, LiftUnregistered } kind;
    QVariantList values;  // in the statement's order
};

const QString kInsertCard = QStringLiteral("insert into MJ_MacRecord values(?,?,?,?,?,?,?) on conflict do nothing");
const QString kInsertButton = QStringLiteral("insert into MJ_MacANRecord values(?,?,?,?,?) on conflict do nothing");
const QString kInsertAlarm = QStringLiteral("insert into MJ_MacJBRecord values(?,?,?,?,?) on conflict do nothing");
const QString kInsertLift = QStringLiteral(
    "insert into MJ_LiftRecords(vCardNo,dTime,iFlag,vMacSn,mDescription) values(?,?,?,?,?)");
const QString kUpdateLift = QStringLiteral(
    "update MJ_LiftRecords set iFlag=?,vMacSn=?,mDescription=? where vCardNo=? and dTime=?");
const QString kInsertLiftBJ = QStringLiteral(
    "insert into MJ_LiftBJRecords(vCardNo,vCardNoD,vCardNoH,dTime,iFlag,vMacSn,mDescription) values(?,?,?,?,?,?,?)");
const QString kUpdateLiftBJ = QStringLiteral(
    "update MJ_LiftBJRecords set vCardNoD=?,vCardNoH=?,iFlag=?,vMacSn=?,mDescription=? where vCardNo=? and dTime=?");
} // namespace

DecodeCounts &DecodeCounts::operator+=(const DecodeCounts &other)
{
    read += other.read;
    fresh += other.fresh;
    already += other.already;
    setAside += other.setAside;
    return *this;
}

QString RecordDecoder::UnregisteredCardText(const QString &cardField, const QString &decimal)
{
    return unregisteredCardText(LangText(QStringLiteral("Public"), QStringLiteral("InValidCardBJ")), cardField, decimal);
}

QString RecordDecoder::unregisteredCardText(const QString &invalidCard, const QString &cardField, const QString &decimal)
{
    return invalidCard + QLatin1Char('[') + (gCardShowType == 2 ? decimal : cardField) + QLatin1Char(']');
}

QString RecordDecoder::EventText(int code)
{
    switch (code) {
    case 140: return LangText(QStringLiteral("Public"), QStringLiteral("ButtonOpenDoor"));
    case 141: return LangText(QStringLiteral("Public"), QStringLiteral("BJForce"));
    case 142: return LangText(QStringLiteral("Public"), QStringLiteral("BJDoorOpenLong"));
    case 143: return LangText(QStringLiteral("Public"), QStringLiteral("BJInvalidCard"));
    case 145: return LangText(QStringLiteral("Public"), QStringLiteral("BJFire"));
    case 146: return LangText(QStringLiteral("Public"), QStringLiteral("BJReturn"));
    case 148: return LangText(QStringLiteral("Public"), QStringLiteral("BJFree"));
    default: return QStringLiteral("");  // an empty text, never NULL: it is part of the record's key
    }
}

RecordTexts RecordTexts::Read()
{
    RecordTexts texts;
    texts.passed = LangText(QStringLiteral("Public"), QStringLiteral("Passed"));
    texts.notPassed = LangText(QStringLiteral("Public"), QStringLiteral("NotPassed"));
    texts.invalidCard = LangText(QStringLiteral("Public"), QStringLiteral("InValidCardBJ"));
    for (int code : {140, 141, 142, 143, 145, 146, 148})
        texts.events.insert(code, RecordDecoder::EventText(code));
    return texts;
}

QSqlDatabase RecordDecoder::database() const
{
    return m_connection.isEmpty() ? SharedDb() : QSqlDatabase::database(m_connection, false);
}

DecodeResult RecordDecoder::Decode(const QStringList &records, const QString &macSn)
{
    return decode({{m_macId, macSn, records}}, gCardProtocol == QLatin1String("1"));
}

DecodeResult RecordDecoder::FormatDateBase(const QStringList &records, const QString &macSn)
{
    return decode({{m_macId, macSn, records}}, false);
}

DecodeResult RecordDecoder::FormatDateBase34(const QStringList &records, const QString &macSn)
{
    return decode({{m_macId, macSn, records}}, true);
}

DecodeResult RecordDecoder::DecodeAll(const QList<ControllerRecords> &batches)
{
    m_readerDoors.clear();
    QStringList macIds;
    QSet<QString> listed;
    for (const ControllerRecords &batch : batches) {
        if (!listed.contains(batch.macId)) {
            listed.insert(batch.macId);
            macIds << batch.macId;
        }
    }
    if (macIds.size() > 1 && !loadReaderDoors(macIds)) {
        DecodeResult result;
        result.committed = false;
        result.error = QStringLiteral("The register could not be read.");
        return result;
    }
    return decode(batches, gCardProtocol == QLatin1String("1"));
}

bool RecordDecoder::loadReaderDoors(const QStringList &macIds)
{
    for (const QString &macId : macIds)
        m_readerDoors[macId].insert(-1, QString());  // loaded, even without a reader
    QSqlDatabase db = database();
    const bool read = LookUpIn(db, QStringLiteral("select cMacId,cReadId,cDoorId from MJ_ReadInfo where cMacId in("), macIds, 64,
                               [this](const QSqlQuery &q) {
                                   m_readerDoors[ValueToText(q.value(0)).trimmed()].insert(q.value(1).toInt(), ValueToText(q.value(2)));
                               });
    if (!read)
        m_readerDoors.clear();
    return read;
}

QString RecordDecoder::doorOfReader(const QString &macId, int reader, bool *failed)
{
    auto doors = m_readerDoors.find(macId);
    if (doors == m_readerDoors.end()) {
        QHash<int, QString> read{{-1, QString()}};  // loaded, even when the controller has no reader
        QSqlDatabase db = database();
        if (!ReadEach(db, QStringLiteral("select cReadId,cDoorId from MJ_ReadInfo where cMacId=?"), {macId},
                      [&read](const QSqlQuery &q) { read.insert(q.value(0).toInt(), ValueToText(q.value(1))); }, nullptr)) {
            *failed = true;
            return QString();
        }
        doors = m_readerDoors.insert(macId, read);  // the last row of a reader wins
    }
    return doors->value(reader);
}

bool RecordDecoder::employeeOfCard(const QString &cardField, QString *empId, bool *failed)
{
    Q_UNUSED(failed);
    const auto it = m_employees.constFind(cardField);
    if (it == m_employees.constEnd())
        return false;
    *empId = *it;
    return true;
}

bool RecordDecoder::loadEmployees(const QStringList &cards)
{
    // The cards of a batch in lists of one length: one statement, kept prepared, serves every
    // batch; long enough for a live poll's showing in one list. The last holder of a card wins.
    m_employees.clear();
    QSqlDatabase db = database();
    return LookUpIn(db, QStringLiteral("select vCardNo,vEmp_id from Employee where vCardNo in("), cards, 256,
                    [this](const QSqlQuery &q) {
                        m_employees.insert(ValueToText(q.value(0)),
                                           q.value(1).isNull() ? QStringLiteral("") : ValueToText(q.value(1)));
                    });
}

DecodeResult RecordDecoder::decode(const QList<ControllerRecords> &batches, bool wide)
{
    const Layout &layout = wide ? kWide : kNarrow;
    const QString emptySlot(layout.emptyLength, QLatin1Char('F'));
    DecodeResult result;

    // The elements from the first to the one before the last; empty slots make no line.
    QList<QStringList> textsOf;
    QList<QPair<QStringList, QString>> lines;
    QStringList keys;  // of the records this batch reads, for the lines written but not yet stored
    for (const ControllerRecords &batch : batches) {
        QStringList texts, toLine;
        for (int i = 0; i + 1 < batch.records.size(); ++i) {
            const QString &text = batch.records.at(i);
            if (text == emptySlot)
                continue;
            texts << text;
            // A record read again because its rows were refused has its line already.
            const QString key = batch.macSn + QLatin1Char('/') + text;
            keys << key;
            if (!m_linedUnstored.contains(key))
                toLine << text;
        }
        result.counts.read += texts.size();
        lines.append({toLine, batch.macSn});
        textsOf << texts;
    }
    // Every record's line stands in the day's file before anything is tested or stored.
    QString fileError;
    if (m_variant != Variant::Import) {
        if (m_dayFile.Append(lines, &fileError)) {
            if (m_linedUnstored.size() > kLinedUnstoredMost)
                m_linedUnstored.clear();  // a bound, not a rule: at worst a line is written twice
            for (const QString &key : keys)
                m_linedUnstored.insert(key);
        } else {
            result.lined = false;
            result.error = fileError;
        }
    }
    // Once the rows are committed the records are done with: read again later, they are a new read.
    const auto stored = [this, &keys] {
        for (const QString &key : keys)
            m_linedUnstored.remove(key);
    };

    QStringList cards;
    QSet<QString> listed;
    for (const QStringList &texts : textsOf) {
        for (const QString &text : texts) {
            const QString card = text.left(layout.cardLength);
            if (!listed.contains(card)) {
                listed.insert(card);
                cards << card;
            }
        }
    }
    if (!loadEmployees(cards)) {
        result.committed = false;
        result.error = QStringLiteral("The register could not be read.");
        return result;
    }

    // The texts rows take, each read once a batch.
    const RecordTexts texts = m_connection.isEmpty() ? RecordTexts::Read() : m_texts;
    const QString &passed = texts.passed;
    const QString &notPassed = texts.notPassed;
    const QString &invalidCard = texts.invalidCard;
    const auto eventText = [&texts](int code) { return texts.events.value(code, QStringLiteral("")); };
    bool lookupFailed = false;
    SteadyDays steadyDays;

    QList<PlannedRow> rows;
    QSet<QString> storedNow;  // this call's records, by serial and text
    for (int b = 0; b < batches.size() && !lookupFailed; ++b) {
        const QString &macId = batches.at(b).macId;
        const QString &macSn = batches.at(b).macSn;
        const bool lift = macSn.startsWith(QLatin1String("06"));
        for (const QString &text : textsOf.at(b)) {
            // The same record at another slot (one card swiped twice in a second) is read, and its
            // row is the first one's, stored by then: it counts as already stored. A repeat of a
            // record set aside goes through the rules again and is set aside again.
            const QString key = macSn + QLatin1Char('/') + text;
            if (m_storedThisRun.contains(key) || storedNow.contains(key)) {
                ++result.counts.already;
                continue;
            }
            const auto plan = [&rows, &storedNow, &key](PlannedRow::Kind kind, const QVariantList &values) {
                rows.append({kind, values});
                storedNow.insert(key);
            };
            const QString card = text.left(layout.cardLength);
            const QString status = text.mid(layout.cardLength, 2);
            const QString time = RecordTime(text, layout, &steadyDays);
            if (time.isEmpty() || card.size() < layout.cardLength) {
                ++result.counts.setAside;
                continue;
            }
            const QString decimal = DisplayToCardNo(card);
            const QString hex = CardNoToHex(decimal);

            if (lift) {
                const int flag = status.toInt(nullptr, 16);
                if (!IsDecimalDigits(status) || (flag != 134 && flag != 6)) {
                    ++result.counts.setAside;
                    continue;
                }
                const QString description = flag == 134 ? passed : notPassed;
                QString empId;
                if (employeeOfCard(card, &empId, &lookupFailed))
                    plan(PlannedRow::Lift, {hex, time, flag, macSn, description});
                else if (!lookupFailed)
                    plan(PlannedRow::LiftUnregistered,
                         {card, decimal, hex, time, flag, macSn, unregisteredCardText(invalidCard, card, decimal)});
                if (lookupFailed)
                    break;
                continue;
            }

            if (gShowAlarm && CardFieldReadsAsEvent(card)) {
                bool hexOk = false;
                const int code = status.toInt(&hexOk, 16);
                if (!hexOk || !IsDecimalDigits(card)) {
                    ++result.counts.setAside;
                    continue;
                }
                const QString door = macId + QLatin1Char('-') + QString::number(card.toLongLong());
                if (code == 140)
                    plan(PlannedRow::Button, {macId, door, time, code, eventText(code)});
                else
                    plan(PlannedRow::Alarm, {macId, door, time, code, eventText(code)});
                continue;
            }

            // A card record: the pass digit (8 passed, 0 refused) and the reader.
            if (!IsDecimalDigits(status)) {
                ++result.counts.setAside;
                continue;
            }
            const int reader = status.mid(1, 1).toInt();
            const QString door = doorOfReader(macId, reader, &lookupFailed);
            if (lookupFailed)
                break;
            if (door.isEmpty()) {
                ++result.counts.setAside;
                continue;
            }
            QString empId;
            const bool registered = employeeOfCard(card, &empId, &lookupFailed);
            if (lookupFailed)
                break;
            if (registered) {
                // A swipe neither passed nor refused has no status text: it is set aside.
                if (status.at(0) != QLatin1Char('8') && status.at(0) != QLatin1Char('0')) {
                    ++result.counts.setAside;
                    continue;
                }
                const bool ok = status.at(0) == QLatin1Char('8');
                plan(PlannedRow::Card, {hex, time, door, reader, ok ? passed : notPassed, ok ? 1 : 0, empId});
            } else {
                plan(PlannedRow::Alarm, {macId, door, time, 144, unregisteredCardText(invalidCard, card, decimal)});
            }
        }
    }
    if (lookupFailed) {
        result.committed = false;
        result.error = QStringLiteral("The register could not be read.");
        return result;
    }

    // The batch's rows in one transaction: all stored, or none and the batch failed. Rows of the
    // record tables go as one statement per table (each table's rows together, in their order); a
    // row already stored is passed over there.
    std::stable_sort(rows.begin(), rows.end(), [](const PlannedRow &a, const PlannedRow &b) { return a.kind < b.kind; });
    BulkWriter writer(database());
    int gathered = 0, fresh = 0, already = 0;
    bool queryFailed = false;
    for (const PlannedRow &row : rows) {
        switch (row.kind) {
        case PlannedRow::Card:
        case PlannedRow::Button:
        case PlannedRow::Alarm:
            writer.Insert(row.kind == PlannedRow::Card ? kInsertCard : row.kind == PlannedRow::Button ? kInsertButton : kInsertAlarm,
                          row.values);
            ++gathered;
            break;
        case PlannedRow::Lift:
        case PlannedRow::LiftUnregistered: {
            const bool registered = row.kind == PlannedRow::Lift;
            const QString cardValue = row.values.at(0).toString();
            const QVariant time = row.values.at(registered ? 1 : 3);
            bool there = false;
            if (!ReadEach(writer.Db(),
                          registered ? QStringLiteral("select 1 from MJ_LiftRecords where vCardNo=? and dTime=?")
                                     : QStringLiteral("select 1 from MJ_LiftBJRecords where vCardNo=? and dTime=?"),
                          {cardValue, time}, [&there](const QSqlQuery &) { there = true; }, nullptr)) {
                queryFailed = true;
                break;
            }
            if (!there) {
                writer.Run(registered ? kInsertLift : kInsertLiftBJ, row.values);
                ++fresh;
            } else {
                if (m_variant != Variant::Collection) {
                    const QVariantList &v = row.values;
                    writer.Run(registered ? kUpdateLift : kUpdateLiftBJ,
                               registered ? QVariantList{v[2], v[3], v[4], v[0], v[1]}
                                          : QVariantList{v[1], v[2], v[4], v[5], v[6], v[0], v[3]});
                }
                ++already;
            }
            break;
        }
        }
        if (!writer.Ok() || queryFailed)
            break;
    }
    if (!queryFailed && writer.Flush()) {
        fresh += int(writer.Inserted());
        already += gathered - int(writer.Inserted());
    }
    if (queryFailed || !writer.Ok() || !writer.Commit()) {
        writer.Rollback();
        result.committed = false;
        result.error = queryFailed ? QStringLiteral("A lift record could not be looked up.") : writer.Error();
        return result;
    }
    stored();
    if (m_inRun) {
        if (m_storedThisRun.size() > kLinedUnstoredMost)
            m_storedThisRun.clear();  // a bound, not a rule: the database still finds a repeat stored
        m_storedThisRun.unite(storedNow);
    }
    result.counts.fresh = fresh;
    result.counts.already += already;
    return result;
}
