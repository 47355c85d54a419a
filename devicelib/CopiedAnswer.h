// Answers taken from each controller, kept while a copy of one may still come: a reply that
// equals one already taken from that controller for that code may be a late copy of it. Kept for
// "18" (the count), "20" holding a record and "2F" (a batch: an unchanged batch read again, and
// every empty batch, read alike).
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
// again is answered alike), a "2F" batch equal to one taken, or, when `countsToo`, a count equal
// to one taken. The same answer once more in that exchange is its answer (one card swiped twice
// in a second, a record at two slots; an unchanged count or batch). `passedOver` is the
// exchange's own, empty at its start.
bool passOver(const QString &controller, const QByteArray &reply, const QByteArray &request, bool countsToo,
              QList<QByteArray> *passedOver);
// Whether a "2F" reply holds the records of a batch taken for another batch index: a copy, never
// this request's answer (no controller answers two batches alike); the true one may still come.
bool otherBatch(const QString &controller, const QByteArray &reply, const QByteArray &request);
}
