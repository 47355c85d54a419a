// The departments and doors the operator may see, as the filter boxes and door lists of the
// rights and door windows offer them.
#pragma once

#include "core/Recordset.h"

#include <QString>

class QComboBox;

// How the entry that stands for every department is written.
enum class AllEntry { Bracketed, Plain };

// "<" + allText + ">" (or allText as it stands) first, then every department the operator sees, in
// name order; the first entry chosen.
void FillDepartBox(QComboBox *box, const QString &allText, AllEntry form = AllEntry::Bracketed);
// "select <columns> from MJ_DoorInfo" for the doors the operator sees, in door-id order.
Recordset VisibleDoors(const QString &columns);
