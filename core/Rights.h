// The operator's rights: the rights string test, the refusal message and the visibility filters.
#pragma once

#include <QString>
#include <QVariantList>

// Positions of the six flags of a rights entry.
namespace RightKind {
constexpr int Open = 1, Add = 2, Change = 3, Delete = 4, Print = 5, Export = 6;
}

// True when the last entry for `id` carries "1" at `position`. A malformed string (an empty entry
// or one without "=") grants nothing, so it can never leave a command open.
bool HasRight(const QString &rights, int id, int position);

// Shows the refusal: the quoted function name (Public/FunctionQuote) + the kind's text; kinds outside 1..6 show nothing.
void ShowNoRight(int kind, const QString &idText);

// A condition that follows a column, and the values bound to its "?" marks in order. No name of
// a list ever reaches the statement's text: on the server kind a "#" in it would turn into a quote.
struct SqlFilter {
    QString sql;
    QVariantList params;
    bool operator==(const SqlFilter &other) const { return sql == other.sql && params == other.params; }
};

// The operator's department (or door) list as a condition on `column`: `joiner` + column + the
// list test, with its bound values; empty when the operator is not limited.
SqlFilter DepartCondition(const QString &column, const QString &joiner = QStringLiteral(" and "));
SqlFilter DoorCondition(const QString &column, const QString &joiner = QStringLiteral(" and "));
// The door condition's text after " and ", its values appended to `params`.
QString DoorCondition(const QString &column, QVariantList *params);

// " in(?,?)" with one value per name of the "/"-separated list; an empty list is " in(?)" with
// the empty name, which matches nothing that has a name.
SqlFilter BuildDepartFilter(const QString &departs);
SqlFilter BuildDoorFilter(const QString &doors);

// The rights string a new operator of a level (1 to 4) starts with: level 1 every right,
// level 2 all but delete, level 3 open, print and export, level 4 open only.
QString DefaultPowerDetail(int level);
