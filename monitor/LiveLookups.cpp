/*
 * Keeps two in-memory maps, readers by controller and persons by card, so that a find needs no
 * query. Load empties and refills both for the ids it is given; the two finds answer from the last
 * Load alone, and on a miss return false and leave the output as it was.
 */
#include "monitor/LiveLookups.h"

#include "core/Database.h"
#include "core/KeptStatements.h"
#include "core/TextRules.h"

#include <QSqlQuery>

#include <algorithm>

void LiveLookups::Load(const QStringList &macIds, const QStringList &cards)
{
    m_readers.clear();
    m_persons.clear();
    QSqlDatabase db = SharedDb();
    LookUpIn(db, QStringLiteral("select cMacId,cReadId,cDoorId,vImpact,lImpact from MJ_ReadInfo where cMacId in("), macIds, 32,
             [this](const QSqlQuery &q) {
                 m_readers[ValueToText(q.value(0)).trimmed()].append(
                     {q.value(1).toInt(), ValueToText(q.value(2)).trimmed(), ValueToText(q.value(3)), ValueToText(q.value(4)).trimmed()});
             });
    // Readers with equal ids keep the order the query gave them, which matters because FindReader
    // takes the first match.
    for (QList<Reader> &readers : m_readers)
        std::stable_sort(readers.begin(), readers.end(), [](const Reader &a, const Reader &b) { return a.readId < b.readId; });
    LookUpIn(db, QStringLiteral("select vCardNo,vEmp_id,vEmp_name,vDepart,photo from Employee where vCardNo in("), cards, 32,
             [this](const QSqlQuery &q) {
                 // Keys are stored trimmed and the finds trim their argument too, so padding on
                 // either side causes no miss.
                 const QString card = ValueToText(q.value(0)).trimmed();
                 // The first row read for a card wins.
                 if (!m_persons.contains(card))
                     m_persons.insert(card, {ValueToText(q.value(1)), ValueToText(q.value(2)), ValueToText(q.value(3)),
                                             q.value(4).toByteArray()});
             });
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
