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

// Forgets every answer taken and every link's times.
void forgetAll();

// How long this controller's answers of the request's kind take, from the send to the whole reply,
// over its last few answers taken: how long a possible copy waits for the answer behind it
// follows the link.
struct LinkTimes {
    qint64 fastestMs = -1;  // -1 while none is known
    qint64 slowestMs = 0;
};
LinkTimes linkTimes(const QString &controller, const QByteArray &request);

// One exchange's screen of the replies that may be copies of answers taken before. A copy comes
// before the answer it precedes, however late, and may come twice (a datagram delivered twice).
// A reply that may be a copy is held while the answer behind it may still come: as long as this
// controller's answers of its kind take, twice over, from the send. A reply after it that is no
// possible copy is the answer, and its time is the link's, however quick. When only possible
// copies came, they are passed over and the request asked again. The likeliest of them (the
// last, of those that came no sooner than the controller answers) coming again to a later send,
// in its time, is taken at once: the wait lies before the answer taken, never after it, so what
// the caller does next follows that answer by one round trip. A possible copy arriving sooner
// than any answer of this controller could (on a link slower than the least hold) may be a copy
// sent at once with the answer behind it; when nothing came behind it, the same again as soon is
// the controller on a faster link, and is taken at once too.
class Screen {
public:
    enum class Heard {
        Take,  // the answer
        Hold,  // may be a copy: held until settleAtMs()
    };
    // settleFloorMs: the least a possible copy is held after it came (a copy and the answer behind
    // it may come a moment apart).
    Screen(const QString &controller, const QByteArray &request, const ControllerFrame::CommandRules &rules,
           bool decisive, qint64 settleFloorMs);
    // A send goes out: what is held is what this send heard.
    void beginSend();
    // A whole reply heard sinceSendMs after the current send.
    Heard hear(const QByteArray &reply, qint64 sinceSendMs);
    bool holding() const { return !m_held.isEmpty(); }
    // When, from the current send, the held replies are settled (at once when one of them is due).
    qint64 settleAtMs() const { return m_settleAtMs; }
    // Settles the held replies: true with the one taken, false when all are passed over (ask again).
    bool settle(QByteArray *taken);

private:
    bool mayBeCopy(const QByteArray &reply) const;

    QString m_controller;
    QByteArray m_request;
    ControllerFrame::CommandRules m_rules;
    bool m_decisive;
    qint64 m_settleFloorMs;
    LinkTimes m_link;                // as known when the exchange began
    QList<QByteArray> m_held;        // possible copies heard in this send, in order
    QByteArray m_due;                // of them, the one to take at once
    QByteArray m_likeliest;          // of them, the last that came
    qint64 m_settleAtMs = 0;
    // Of each earlier send whose replies were all passed over, the likeliest answer (a copy comes
    // before the answer): the same again is the controller's own.
    QList<QByteArray> m_passedOver;
    QByteArray m_earlyNow;            // of the held, the one that came sooner than an answer can
    int m_heardNow = 0;               // replies this send heard, alike ones each counted
    // Of earlier sends, a reply that came that soon with nothing behind it within the wait.
    QList<QByteArray> m_earlyAlone;
};
}
