// The operator's rights: the rights string test, the refusal message and the visibility filters.
#pragma once

#include <QString>

// Positions of the six flags of a rights entry.
namespace RightKind {
constexpr int Open = 1, Add = 2, Change = 3, Delete = 4, Print = 5, Export = 6;
}

// True when the last entry for `id` carries "1" at `position`. A malformed string (an empty entry
// or one without "=") grants nothing, so it can never leave a command open.
bool HasRight(const QString &rights, int id, int position);

// Shows the refusal "《function name》---" + the kind's text; kinds outside 1..6 show nothing.
void ShowNoRight(int kind, const QString &idText);

// " in('')" for an empty list, else "  in('a','b')", every value quoted with quotes doubled.
QString BuildDepartFilter(const QString &departs);
QString BuildDoorFilter(const QString &doors);

// The rights string a new operator of a level (1 to 4) starts with: level 1 every right,
// level 2 all but delete, level 3 open, print and export, level 4 open only.
QString DefaultPowerDetail(int level);
