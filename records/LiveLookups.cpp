/*
 * Gathers the controllers and cards of a set of records, reads their rows in two queries and
 * answers from memory afterwards. Both LoadFor overloads pass each non-empty record through List,
 * which keeps only what this object has not asked for yet, and Load then fills the maps that
 * FindReader and FindPerson search. Keys are trimmed on storing and on searching, so padded column
 * values still match.
 */
#include "records/LiveLookups.h"

#include "core/Database.h"
#include "core/KeptStatements.h"
#include "core/TextRules.h"
#include "records/LivePoll.h"
#include "records/RecordDecoder.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

void LiveLookups::Load(QSqlDatabase &db, const QStringList &macIds, const QStringList &cards)
{
    // Lists long enough for the controllers and cards of a busy showing: on a server each list
    // is an exchange.
    LookUpIn(db, QStringLiteral("select cMacId,cReadId,cDoorId,vImpact,lImpact from MJ_ReadInfo where cMacId in("), macIds, 64,
             [this](const QSqlQuery &q) {
                 m_readers[ValueToText(q.value(0)).trimmed()].append(
                     {q.value(1).toInt(), ValueToText(q.value(2)).trimmed(), ValueToText(q.value(3)), ValueToText(q.value(4)).trimmed()});
             });
    // The sort is stable so that rows with the same reader number keep the query's order: numbers
    // 2, 1, 2 become 1, 2, 2 with the earlier 2 still first, and that is the row FindReader
    // returns.
    for (const QString &macId : macIds) {
        const auto readers = m_readers.find(macId.trimmed());
        if (readers != m_readers.end())
            std::stable_sort(readers->begin(), readers->end(), [](const Reader &a, const Reader &b) { return a.readId < b.readId; });
    }
    LookUpIn(db, QStringLiteral("select vCardNo,vEmp_id,vEmp_name,vDepart,photo from Employee where vCardNo in("), cards, 256,
             [this](const QSqlQuery &q) {
                 const QString card = ValueToText(q.value(0)).trimmed();
                 // A later row with the same card is ignored, so the first holder stays.
                 if (!m_persons.contains(card))
                     m_persons.insert(card, {ValueToText(q.value(1)), ValueToText(q.value(2)), ValueToText(q.value(3)),
                                             q.value(4).toByteArray()});
             });
}

void LiveLookups::List(const QString &macId, const QString &record, QStringList *macIds, QStringList *cards)
{
    if (!m_askedMacs.contains(macId)) {
        // Marked before the query runs, so a controller without rows is not asked for again by
        // this object.
        m_askedMacs.insert(macId);
        macIds->append(macId);
    }
    const QString card = LiveRecord::CardOf(record);
    if (!m_askedCards.contains(card)) {
        m_askedCards.insert(card);
        cards->append(card);
    }
}

void LiveLookups::LoadFor(const QList<LiveRead> &reads)
{
    QStringList macIds, cards;
    for (const LiveRead &r : reads) {
        if (!r.record.isEmpty())
            List(r.door.address.macId, r.record, &macIds, &cards);
    }
    // When an earlier load covered everything, the shared connection is not touched.
    if (macIds.isEmpty() && cards.isEmpty())
        return;
    QSqlDatabase db = SharedDb();
    Load(db, macIds, cards);
}

void LiveLookups::LoadFor(QSqlDatabase &db, const QList<ControllerRecords> &batches)
{
    QStringList macIds, cards;
    for (const ControllerRecords &batch : batches) {
        for (const QString &record : batch.records) {
            // SendQueued ends each batch with an empty string, which holds no card.
            if (!record.isEmpty())
                List(batch.macId, record, &macIds, &cards);
        }
    }
    if (!macIds.isEmpty() || !cards.isEmpty())
        Load(db, macIds, cards);
}

bool LiveLookups::FindReader(const QString &macId, int readId, Reader *reader) const
{
    // An unknown controller gives an empty list, hence false.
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
