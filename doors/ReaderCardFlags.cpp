/*
 * Reads a door's multi-card flags through GetReaderFlags, choosing column bCards.
 */
#include "doors/ReaderCardFlags.h"

#include "core/ControllerSettings.h"

int GetReaderCardFlags(int controllerType, const QString &doorId)
{
    return GetReaderFlags(controllerType, doorId, QStringLiteral("bCards"));
}
