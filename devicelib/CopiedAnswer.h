// Answers taken from each controller, kept while a copy of one may still come: a reply that
// equals one already taken from that controller for that code is a copy of it, and a copy never
// stands for the answer to a later request. Kept for "18" (the count), "20" holding a record and
// "2F" (a batch: an unchanged batch read again, and every empty batch, read alike).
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

enum class BatchCopy {
    Answer,     // the controller's answer to request
    Copy,       // the records of another batch taken: no answer, the true one may still come
    MayBeCopy,  // the same as a batch taken for this request, or an empty one taken: asked
                // again; the same once more (this answer's one copy came) is the controller's own
};
// A whole "2F" reply set against the batches taken from the controller.
BatchCopy batchCopy(const QString &controller, const QByteArray &reply, const QByteArray &request);
}
