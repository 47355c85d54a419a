// Answers taken from each controller, kept while a copy of one may still come: a reply that
// equals one already taken from that controller for that code may be a late copy of it. Kept for
// "18" (the count) and for "20" holding a record; "2F" batches have RepeatedBatch.
#pragma once
#include "devicelib/ControllerFrame.h"
#include <QByteArray>
#include <QList>
#include <QString>

namespace CopiedAnswer {
// controller names the controller on its transport (address and port, or line); the answer is
// kept for keptMs (as long as any send of its exchange may still be answered).
void remember(const QString &controller, const QByteArray &request, const QByteArray &reply,
              const ControllerFrame::CommandRules &rules, qint64 keptMs);
// Whether the exchange asking `request` passes reply over as a possible copy of an answer taken
// before, and asks again: a "20" holding the record taken for another slot (the same slot asked
// again is answered alike), or, when `countsToo`, a count equal to one taken. The same answer once
// more in that exchange is its answer (one card swiped twice in a second, a record at two slots;
// an unchanged count). `passedOver` is the exchange's own, empty at its start.
bool passOver(const QString &controller, const QByteArray &reply, const QByteArray &request, bool countsToo,
              QList<QByteArray> *passedOver);
}
