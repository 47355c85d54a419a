#include "devicelib/RepeatedBatch.h"
#include "devicelib/ControllerFrame.h"
#include <QHash>

using namespace ControllerFrame;

namespace {
struct Taken {
    QByteArray request;
    QByteArray reply;
};

QHash<QString, Taken> &lastTaken()
{
    static QHash<QString, Taken> taken;
    return taken;
}

// Empty batches (all slots F) are alike for every index past the last record: one standing for
// another loses nothing, so only a batch holding a record counts as a repeat.
bool holdsRecord(const QByteArray &reply)
{
    int pos = 0;
    while (pos + HeaderBytes + TrailerBytes <= reply.size()) {
        const int length = static_cast<quint8>(reply.at(pos + 5));
        if (length < HeaderBytes + TrailerBytes || pos + length > reply.size())
            return false;
        for (int i = pos + HeaderBytes; i < pos + length - TrailerBytes; ++i) {
            if (static_cast<quint8>(reply.at(i)) != 0xFF)
                return true;
        }
        pos += length;
    }
    return false;
}
}

namespace RepeatedBatch {

bool isRepeat(const QString &controller, const QByteArray &request, const QByteArray &reply)
{
    const auto it = lastTaken().constFind(controller);
    return it != lastTaken().constEnd() && it->request != request && it->reply == reply
           && holdsRecord(reply);
}

void remember(const QString &controller, const QByteArray &request, const QByteArray &reply)
{
    lastTaken().insert(controller, {request, reply});
}

} // namespace RepeatedBatch
