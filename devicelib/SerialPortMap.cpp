/*
 * Finds the device path for a port number: a path set at run time comes first, then the
 * environment variable, then the numbered default.
 */
#include "devicelib/SerialPortMap.h"
#include <QHash>
#include <QMutex>

namespace SerialPortMap {

static QMutex mapMutex;
static QHash<int, QString> &settings()
{
    static QHash<int, QString> map;
    return map;
}

QString devicePath(int comPortNo)
{
    {
        QMutexLocker lock(&mapMutex);
        const auto it = settings().constFind(comPortNo);
        if (it != settings().constEnd())
            return *it;
    }
    const QByteArray env = qgetenv("VELMORA_COM" + QByteArray::number(comPortNo));
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    if (comPortNo < 1)
        return {};
    // Port numbers start at 1 and devices at 0, so port 1 is ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(comPortNo - 1);
}

void setDevicePath(int comPortNo, const QString &path)
{
    QMutexLocker lock(&mapMutex);
    // An empty path drops the entry, so devicePath falls back to the environment or default.
    if (path.isEmpty())
        settings().remove(comPortNo);
    else
        settings().insert(comPortNo, path);
}

} // namespace SerialPortMap
