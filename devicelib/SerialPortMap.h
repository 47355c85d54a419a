// Where "COMn" lives on this machine. One mapping for the whole library: a path set here, else
// the environment variable VELMORA_COM<n>, else /dev/ttyS<n-1>.
#pragma once
#include "devicelib/QuillonMJGlobal.h"
#include <QString>

namespace SerialPortMap {
QUILLONMJ_EXPORT QString devicePath(int comPortNo);
// Points COMn at a device (a pseudo-terminal in tests); an empty path removes the setting.
QUILLONMJ_EXPORT void setDevicePath(int comPortNo, const QString &path);
}
