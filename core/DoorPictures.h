// The pictures of a door's state that the live displays show: a closed door and an open one,
// files of the program folder.
#pragma once

#include <QString>

QString DoorPictureFile(bool open);
