// Answers taken from each controller, kept while a copy of one may still come: a reply that
// equals one already taken from that controller for that code is a copy of it, and a copy never
// stands for the answer to a later request. Kept for "18" (the count) and for "20" holding a
// record; "2F" batches have RepeatedBatch.
#pragma once
#include "devicelib/ControllerFrame.h"
#include <QByteArray>
#include <QString>

namespace CopiedAnswer {
// controller names the controller on its transport (address and port, or line); the answer is
// kept for keptMs (as long as any send of its exchange may still be answered).
void remember(const QString &controller, const QByteArray &request, const QByteArray &reply,
              const ControllerFrame::CommandRules &rules, qint64 keptMs);
// Whether reply is a copy of an answer taken before, and so no answer to request (empty: no
// request waits for it). A "20" is a copy when it holds the record taken for another slot (the
// same slot asked again is answered alike). A count is a copy once per answer taken: it is
// refused when refuseCount is set or no request waits, else it is taken as before.
bool isCopy(const QString &controller, const QByteArray &reply, const QByteArray &request,
            bool refuseCount);
}
