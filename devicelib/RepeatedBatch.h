// Record batches taken from each controller: a "2F" reply that repeats the batch last taken from
// the same controller, for another batch index, is a late copy of it and never the next batch.
#pragma once
#include <QByteArray>
#include <QString>

namespace RepeatedBatch {
// controller names the controller on its transport (address and port, or line); request is the
// request frame the reply came for.
bool isRepeat(const QString &controller, const QByteArray &request, const QByteArray &reply);
void remember(const QString &controller, const QByteArray &request, const QByteArray &reply);
}
