#include "records/LiveLookups.h"

#include "core/Database.h"
#include "core/KeptStatements.h"
#include "core/TextRules.h"
#include "records/LivePoll.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

void LiveLookups::Load(const QStringList &macIds, const QStringList &cards)
{
    m_readers.clear();
    m_persons.clear();
    QSqlDatabase db = SharedDb();
    // Lists long enough for the controllers and cards of a busy showing: on a server each list
    // is an exchange.
    LookUpIn(db, QStringLiteral("select cMacId,cReadId,cDoorId,vImpact,lImpact from MJ_ReadInfo where cMacId in("), macIds, 64,
             [this](const QSqlQuery &q) {
                 m_readers[ValueToText(q.value(0)).trimmed()].append(
                     {q.value(1).toInt(), ValueToText(q.value(2)).trimmed(), ValueToText(q.value(3)), ValueToText(q.value(4)).trimmed()});
             });
    for (QList<Reader> &readers : m_readers)
        std::stable_sort(readers.begin(), readers.end(), [](const Reader &a, const Reader &b) { return a.readId < b.readId; });
    LookUpIn(db, QStringLiteral("select vCardNo,vEmp_id,vEmp_name,vDepart,photo from Employee where vCardNo in("), cards, 256,
             [this](const QSqlQuery &q) {
                 const QString card = ValueToText(q.value(0)).trimmed();
                 if (!m_persons.contains(card))
                     m_persons.insert(card, {ValueToText(q.value(1)), ValueToText(q.value(2)), ValueToText(q.value(3)),
                                             q.value(4).toByteArray()});
             });
}

void LiveLookups::LoadFor(const QList<LiveRead> &reads)
{
    QStringList macIds, cards;
    QSet<QString> listed;  // a showing holds a few hundred records: each is listed once
    for (const LiveRead &r : reads) {
        if (r.record.isEmpty())
            continue;
        if (!listed.contains(QLatin1Char('M') + r.door.address.macId)) {
            listed.insert(QLatin1Char('M') + r.door.address.macId);
            macIds << r.door.address.macId;
        }
        const QString card = LiveRecord::Parse(r.record).card;
        if (!listed.contains(QLatin1Char('C') + card)) {
            listed.insert(QLatin1Char('C') + card);
            cards << card;
        }
    }
    if (!macIds.isEmpty())
        Load(macIds, cards);
}

bool LiveLookups::FindReader(const QString &macId, int readId, Reader *reader) const
{
    for (const Reader &r : m_readers.value(macId.trimmed())) {
        if (r.readId == readId) {
            *reader = r;
            return true;
        }
    }
    return false;
}

bool LiveLookups::FindPerson(const QString &card, Person *person) const
{
    const auto it = m_persons.constFind(card.trimmed());
    if (it == m_persons.constEnd())
        return false;
    *person = *it;
    return true;
}
