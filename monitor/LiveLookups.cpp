#include "monitor/LiveLookups.h"

#include "core/Database.h"

#include <algorithm>
#include <functional>

namespace {
constexpr int kValuesPerLookup = 32;

// Runs `select` (ending in "in(") over `values` in lists of one length, the rest of the last list
// null, so one statement text serves every showing.
void LookUp(const QString &select, const QStringList &values, const std::function<void(Recordset &)> &row)
{
    QStringList marks;
    for (int i = 0; i < kValuesPerLookup; ++i)
        marks << QStringLiteral("?");
    const QString sql = select + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    for (int from = 0; from < values.size(); from += kValuesPerLookup) {
        QVariantList params;
        for (int i = from; i < from + kValuesPerLookup; ++i)
            params << (i < values.size() ? QVariant(values.at(i)) : QVariant());
        Recordset rs = ExecuteSql(sql, params, true);
        for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
            row(rs);
    }
}
} // namespace

void LiveLookups::Load(const QStringList &macIds, const QStringList &cards)
{
    m_readers.clear();
    m_persons.clear();
    LookUp(QStringLiteral("select cMacId,cReadId,cDoorId,vImpact,lImpact from MJ_ReadInfo where cMacId in("), macIds,
           [this](Recordset &rs) {
               m_readers[rs.Text(0).trimmed()].append({rs.Value(1).toInt(), rs.Text(2).trimmed(), rs.Text(3), rs.Text(4).trimmed()});
           });
    for (QList<Reader> &readers : m_readers)
        std::stable_sort(readers.begin(), readers.end(), [](const Reader &a, const Reader &b) { return a.readId < b.readId; });
    LookUp(QStringLiteral("select vCardNo,vEmp_id,vEmp_name,vDepart,photo from Employee where vCardNo in("), cards,
           [this](Recordset &rs) {
               const QString card = rs.Text(0).trimmed();
               if (!m_persons.contains(card))
                   m_persons.insert(card, {rs.Text(1), rs.Text(2), rs.Text(3), rs.Value(4).toByteArray()});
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
