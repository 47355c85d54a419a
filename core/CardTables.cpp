/*
 * Answers whether a card already belongs to an employee or a temporary card, by two routes. A
 * single check queries the tables directly through TableHoldsCard, and CardTakenBy asks the
 * employees before the temporary cards. A run over many cards loads both tables into HeldCards
 * hashes and looks cards up there; those hashes do not see later database writes, so Load comes
 * first and Set must follow each stored row.
 */
#include "core/CardTables.h"

#include "core/Database.h"
#include "core/LangText.h"
#include "core/RuntimeError.h"

#include <QStringList>

const QList<CardColumn> &CardBearingTables()
{
    static const QList<CardColumn> tables{
        {"MJ_MacFirstOpenDoor", "cCardNo", false}, {"MJ_MacInOutConfirm", "vCardNo", false},
        {"MJ_MacMoreCardsInfo", "vCardNo", false}, {"MJ_MacPower", "cCardNo", false},
        {"MJ_MacRecord", "cCardNo", false},        {"TimeMealRecordsTmp", "cCardNo", false},
        {"TimeRecords", "card_id", false},         {"TmpR", "cCardNo", false},
        {"MJ_LiftRecords", "vCardNo", false},      {"MJ_LiftBJRecords", "vCardNo", true},
        {"MJ_LiftPowerInfo", "vCardNo", false},    {"DoorInOutPersonDistribute", "vCardNo", true},
    };
    return tables;
}

namespace {
// Whether a row of `table` other than the one keyed `except` holds the card by either form.
bool TableHoldsCard(const QString &table, const QString &keyColumn, const QString &display, const QString &hex,
                    const QVariant &except)
{
    // "vCardNoH<>''" lets the partial card index serve (without it every row is read), and keeps
    // an empty hex form from matching every row without a card.
    QString sql = QStringLiteral("select %1 from %2 where (vCardNo=? or (vCardNoH=? and vCardNoH<>''))").arg(keyColumn, table);
    // The values follow the order of the question marks: display, hex, then the excluded key,
    // whose placeholder is appended last.
    QVariantList params{display, hex};
    if (except.isValid()) {
        sql += QStringLiteral(" and %1<>?").arg(keyColumn);
        params << except;
    }
    Recordset rs = ExecuteSql(sql, params);
    // A failed lookup must throw: returning false would report the card as free and let it be
    // given twice.
    if (!rs.IsOpen())
        throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("select %1 from %2").arg(keyColumn, table));
    return !rs.Eof();
}
} // namespace

bool EmployeeHoldsCard(const QString &display, const QString &hex, const QVariant &exceptEid)
{
    return TableHoldsCard(QStringLiteral("Employee"), QStringLiteral("EId"), display, hex, exceptEid);
}

bool TempCardHoldsCard(const QString &display, const QString &hex, const QVariant &exceptId)
{
    return TableHoldsCard(QStringLiteral("CardTempManage"), QStringLiteral("Id"), display, hex, exceptId);
}

CardHolderKind CardTakenBy(const QString &display, const QString &hex, const CardSelf &self)
{
    const QVariant noOne;
    // The key is passed on only to the table it belongs to. EId and Id are separate number series,
    // so employee 12 must not hide temporary card 12.
    if (EmployeeHoldsCard(display, hex, self.kind == CardHolderKind::Employee ? self.key : noOne))
        return CardHolderKind::Employee;
    if (TempCardHoldsCard(display, hex, self.kind == CardHolderKind::TempCard ? self.key : noOne))
        return CardHolderKind::TempCard;
    return CardHolderKind::None;
}

QString TempCardTakenText() { return LangText(QStringLiteral("mdlCardNo"), QStringLiteral("TempCardTaken")); }

void CardHolders::Load()
{
    employees.Load();
    tempCards.LoadTempCards();
}

CardHolderKind CardHolders::TakenBy(const QString &display, const QString &hex, const QString &ownEmployee) const
{
    const QString employee = employees.Holder(display, hex);
    // The own number is compared with vEmp_id, the key Load reads, not with the EId that
    // CardTakenBy uses. An employee's own card still goes on to the temporary-card check.
    if (!employee.isEmpty() && employee != ownEmployee)
        return CardHolderKind::Employee;
    return tempCards.Holds(display, hex) ? CardHolderKind::TempCard : CardHolderKind::None;
}

QStringList TempCardsWithRights(const QStringList &ids)
{
    QStringList with;
    for (const QString &id : ids) {
        Recordset rs = ExecuteSql(QStringLiteral("select Id from CardTempPower where Id=?"), {id.toInt()}, true);
        if (rs.IsOpen() && !rs.Eof())
            with << id;
    }
    return with;
}

bool EmployeeHoldsCard(const QString &display, const QString &hex) { return EmployeeHoldsCard(display, hex, QVariant()); }

void HeldCards::Load() { Read(QStringLiteral("select vEmp_id,vCardNo,vCardNoH from Employee")); }

void HeldCards::LoadTempCards() { Read(QStringLiteral("select Id,vCardNo,vCardNoH from CardTempManage")); }

void HeldCards::Read(const QString &sql)
{
    // Emptied before the query, so a reload keeps no old rows and a failed read leaves no holders.
    m_byDisplay.clear();
    m_byHex.clear();
    m_ids.clear();
    Recordset rs = ExecuteSql(sql);
    if (!rs.IsOpen())
        throw RuntimeError(ErrNo::ObjectClosed, sql);
    for (; !rs.Eof(); rs.MoveNext())
        Set(rs.Text(0).trimmed(), rs.Text(1).trimmed(), rs.Text(2).trimmed());
}

void HeldCards::Set(const QString &id, const QString &display, const QString &hex)
{
    // The old forms leave both hashes before the row is overwritten; otherwise Holder would still
    // name this id for its former card. Removing by key and id spares another row with the same
    // card.
    const auto old = m_ids.constFind(id);
    if (old != m_ids.constEnd()) {
        m_byDisplay.remove(old->first, id);
        m_byHex.remove(old->second, id);
    }
    m_ids.insert(id, {display, hex});
    if (!display.isEmpty())
        m_byDisplay.insert(display, id);
    if (!hex.isEmpty())
        m_byHex.insert(hex, id);
}

QString HeldCards::Holder(const QString &display, const QString &hex) const
{
    // Display first, then hex: with "00200000" stored under hex 00020000, asking for "00165536"
    // misses by display but matches by hex, as 1 x 65536 + 65536 equals 2 x 65536.
    const QString byDisplay = m_byDisplay.value(display);
    return byDisplay.isEmpty() ? m_byHex.value(hex) : byDisplay;
}
