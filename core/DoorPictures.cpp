/*
 * Picks the icon by the door's state and appends its name directly to gAppPath.
 */
#include "core/DoorPictures.h"

#include "core/Globals.h"

QString DoorPictureFile(bool open) { return gAppPath + (open ? QStringLiteral("open.ico") : QStringLiteral("close.ico")); }
