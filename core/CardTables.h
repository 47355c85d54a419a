// The tables outside Employee that hold a person's card, in the order a card change rewrites them.
#pragma once

#include <QList>

struct CardColumn {
    const char *table;
    // The column that holds the card and by which a card change chooses the rows.
    const char *column;
    // True where the table holds all three forms (vCardNoH, vCardNoD, vCardNo) and the rows are
    // chosen by the display form; otherwise `column` holds the hex form.
    bool threeForms;
};

const QList<CardColumn> &CardBearingTables();

class QString;
#include <QVariant>
// The one card-taken rule: whether an employee holds the card by its display form or by its hex
// form (two display forms, 26-bit "00165536" and "00200000", name one card). `exceptEid`, when
// given, leaves that employee row (EId) out. RuntimeError when the lookup fails.
bool EmployeeHoldsCard(const QString &display, const QString &hex, const QVariant &exceptEid);
bool EmployeeHoldsCard(const QString &display, const QString &hex);
// The same rule over the temporary cards (CardTempManage); `exceptId`, when given, leaves that
// card (Id) out.
bool TempCardHoldsCard(const QString &display, const QString &hex, const QVariant &exceptId = QVariant());
// Who already holds a card that a person is to get: an employee or a temporary card, since a
// controller knows a card by its number alone. Every road that gives a card asks this one rule.
// `self` (an employee by EId, a temporary card by Id; none: a new one) leaves the person's own row
// out. RuntimeError when a lookup fails.
enum class CardHolderKind { None, TempCard, Employee };
struct CardSelf {
    CardHolderKind kind = CardHolderKind::None;
    QVariant key;
};
CardHolderKind CardTakenBy(const QString &display, const QString &hex, const CardSelf &self = CardSelf());
// Why an employee cannot get a card that a temporary card holds.
QString TempCardTakenText();
#include <QStringList>
// Those of the temporary cards (by Id) that have rights rows in CardTempPower, in the order given:
// the controllers keep those cards when the row is deleted or given another card, until the rights
// go up again.
QStringList TempCardsWithRights(const QStringList &ids);

#include <QHash>
#include <QString>
// The same rule for many cards at once: the employees' (or the temporary cards') cards read in
// one query, kept up to date by Set as a run stores rows.
class HeldCards {
public:
    // RuntimeError when the employees cannot be read.
    void Load();
    // The temporary cards instead, keyed by their Id.
    void LoadTempCards();
    // The employee number (or the temporary card's Id) holding the card by either form ("" when none).
    QString Holder(const QString &display, const QString &hex) const;
    bool Holds(const QString &display, const QString &hex) const { return !Holder(display, hex).isEmpty(); }
    bool HasEmployee(const QString &empId) const { return m_ids.contains(empId); }
    bool Has(const QString &id) const { return m_ids.contains(id); }
    // The hex form the row `id` holds ("" when none or no such row).
    QString HexOf(const QString &id) const { return m_ids.value(id).second; }
    // The row `id` (added when new) now holds this card (empty forms: none).
    void Set(const QString &id, const QString &display, const QString &hex);

private:
    void Read(const QString &sql);
    QMultiHash<QString, QString> m_byDisplay, m_byHex;
    QHash<QString, QPair<QString, QString>> m_ids; // id -> (display, hex)
};

// Both kinds of holder read at once, for runs that give many cards: the rule of CardTakenBy over
// the cards read in two queries. Set on `employees` or `tempCards` as a run stores rows.
struct CardHolders {
    HeldCards employees, tempCards;
    // RuntimeError when a table cannot be read.
    void Load();
    // `ownEmployee` (an employee number) leaves that employee's card out.
    CardHolderKind TakenBy(const QString &display, const QString &hex, const QString &ownEmployee = QString()) const;
};
