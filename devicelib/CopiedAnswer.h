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
// An answer taken is found to be no answer to its request (a copy of another's, by what the caller
// knows): it no longer stands for that request's answer.
void disown(const QString &controller, const QByteArray &request, const QByteArray &reply);
// Whether a "2F" reply holds the records of a batch taken for another batch index: a copy, never
// this request's answer (no controller answers two batches alike); the true one may still come.
bool otherBatch(const QString &controller, const QByteArray &reply, const QByteArray &request);

// One exchange's screen of the replies that may be copies of answers taken before. A copy comes
// before the answer it precedes, however late, and may come twice (a datagram delivered twice):
// so a reply that may be a copy is held a moment, and a different reply after it in the same send
// is the answer; when only the held reply came, it is passed over and the request asked again,
// and the same reply alone to that send too is taken (an unchanged count or batch, one card
// swiped twice in a second). Two copies back to back, or a copy before each of two sends, never
// stand for the answer; a copy before each send of the exchange, with the true answers lost, can.
class Screen {
public:
    enum class Heard {
        Take,    // the answer
        Hold,    // may be a copy: wait a moment for another reply before it counts
        Refuse,  // never this request's answer (another batch's records)
    };
    Screen(const QString &controller, const QByteArray &request, const ControllerFrame::CommandRules &rules,
           bool decisive);
    // A whole reply heard in the current send.
    Heard hear(const QByteArray &reply);
    bool holding() const { return !m_held.isEmpty(); }
    const QByteArray &held() const { return m_held; }
    // The moment after the held reply passed with nothing else: true when it is taken (the same
    // reply came alone to an earlier send), false when it is passed over and asked again.
    bool settle();

private:
    bool mayBeCopy(const QByteArray &reply) const;

    QString m_controller;
    QByteArray m_request;
    ControllerFrame::CommandRules m_rules;
    bool m_decisive;
    QByteArray m_held;               // held in this send
    QList<QByteArray> m_passedOver;  // held alone in an earlier send, then asked again
};
}
