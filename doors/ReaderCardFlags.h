// The multi-card flags of a door's readers, as the door picker and the multi-card window read them.
#pragma once

#include <QString>

// 0 to 3 from bCards of the door's readers (types 1 and 2: 1 the entry reader, 2 the exit reader,
// 3 both; type 4: the door's one reader, 0 or 1; any other type or door 0). The door number is
// the part of the door id after "-". A failing query counts as not flagged.
int GetReaderCardFlags(int controllerType, const QString &doorId);
