#include "devicelib/CopiedAnswer.h"
#include "devicelib/DeviceClock.h"
#include <QCryptographicHash>
#include <QHash>
#include <QList>
#include <QQueue>
#include <utility>

using namespace ControllerFrame;

namespace {
struct CopiedAnswerTaken {
    QByteArray request, reply;
    bool record = false;  // "20": compared by its record
    bool batch = false;   // "2F": compared whole, with the batch it was taken for
    qint64 forgetAt = 0;
};

// Controller -> its answers taken, oldest first: a poll of many controllers keeps each one's.
QHash<QString, QList<CopiedAnswerTaken>> &copiedAnswersTaken()
{
    static QHash<QString, QList<CopiedAnswerTaken>> taken;
    return taken;
}

// Counts and batches taken, of any age, by a digest of their bytes: where an answer decides, a
// copy however late is screened too (an unchanged count or batch is then asked twice). The bound
// forgets by the last taking: an answer taken again stays as long as a new one.
class AnswersEverTaken {
public:
    bool contains(const QByteArray &reply) const { return m_lastTaking.contains(digest(reply)); }
    void add(const QByteArray &reply)
    {
        const QByteArray d = digest(reply);
        m_lastTaking.insert(d, ++m_takings);
        m_order.enqueue({d, m_takings});
        // A bound, far past the batches of the largest record memory.
        constexpr int kKeptMost = 4096;
        while (m_lastTaking.size() > kKeptMost) {
            const auto [oldest, taking] = m_order.dequeue();
            if (m_lastTaking.value(oldest) == taking)
                m_lastTaking.remove(oldest);
        }
        // Takings passed over by a later one of the same answer are dropped from the order now
        // and then, so that it stays near the bound.
        if (m_order.size() > 2 * kKeptMost) {
            QQueue<QPair<QByteArray, quint64>> kept;
            for (const auto &entry : std::as_const(m_order)) {
                if (m_lastTaking.value(entry.first) == entry.second)
                    kept.enqueue(entry);
            }
            m_order = kept;
        }
    }

private:
    static QByteArray digest(const QByteArray &reply) { return QCryptographicHash::hash(reply, QCryptographicHash::Sha1); }
    QHash<QByteArray, quint64> m_lastTaking;  // digest -> its last taking
    QQueue<QPair<QByteArray, quint64>> m_order;  // takings, oldest first
    quint64 m_takings = 0;
};

QHash<QString, AnswersEverTaken> &answersEverTaken()
{
    static QHash<QString, AnswersEverTaken> taken;
    return taken;
}

// Controller and kind of answer (its code) -> the times its last answers taken came after their
// send, oldest first. By kind, so that like is compared with like: on a serial line a batch takes
// many times a count's time on the wire.
QHash<QString, QList<qint64>> &roundTrips()
{
    static QHash<QString, QList<qint64>> trips;
    return trips;
}

QString tripKey(const QString &controller, const QByteArray &request)
{
    return controller + QLatin1Char(' ') + QString::fromLatin1(request.mid(4, 1).toHex());
}

void noteRoundTrip(const QString &key, qint64 ms)
{
    QList<qint64> &trips = roundTrips()[key];
    // Enough to ride out one slow answer, few enough to follow a link that changed.
    constexpr int kTripsKept = 16;
    if (trips.size() >= kTripsKept)
        trips.removeFirst();
    trips.append(ms);
}

void forgetOldAnswers(QList<CopiedAnswerTaken> &list)
{
    const qint64 now = DeviceClock::nowMs();
    while (!list.isEmpty() && list.first().forgetAt <= now)
        list.removeFirst();
}

// Whether a reply of one or more frames holds a record (a slot not all F).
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

// The record bytes of a "20" reply; empty when it holds none (an empty slot is alike for every
// slot past the last record: one standing for another loses nothing).
QByteArray recordOfAnswer(const QByteArray &reply)
{
    if (reply.size() <= HeaderBytes)
        return {};
    const int length = static_cast<quint8>(reply.at(5)) == RecordUnit34 ? 11 : 10;
    const QByteArray record = reply.mid(HeaderBytes, length);
    if (record.size() != length || record.count('\xFF') == length)
        return {};
    return record;
}
// Whether a "2F" reply holds the records of a batch taken for another batch index: no controller
// answers two batches alike unless they hold the same records, so it is held as a possible copy.
bool otherBatch(const QString &controller, const QByteArray &reply, const QByteArray &request)
{
    const auto found = copiedAnswersTaken().find(controller);
    if (found == copiedAnswersTaken().end() || !holdsRecord(reply))
        return false;
    forgetOldAnswers(*found);
    for (const CopiedAnswerTaken &t : std::as_const(*found)) {
        if (t.batch && reply == t.reply && request != t.request)
            return true;
    }
    return false;
}
} // namespace

namespace CopiedAnswer {

void remember(const QString &controller, const QByteArray &request, const QByteArray &reply,
              const CommandRules &rules, qint64 keptMs)
{
    if (!(rules.stateNow || rules.record || rules.batch) || (rules.record && recordOfAnswer(reply).isEmpty()))
        return;
    QList<CopiedAnswerTaken> &list = copiedAnswersTaken()[controller];
    forgetOldAnswers(list);
    // A bound: a copy comes within moments of its answer (a collection looks again at batches
    // read a few dozen requests before).
    constexpr int kKeptMost = 64;
    if (list.size() >= kKeptMost)
        list.removeFirst();
    list.append({request, reply, rules.record && !rules.stateNow, rules.batch, DeviceClock::nowMs() + keptMs});
    if (rules.batch || rules.stateNow)
        answersEverTaken()[controller].add(reply);
}

void disown(const QString &controller, const QByteArray &request, const QByteArray &reply)
{
    const auto found = copiedAnswersTaken().find(controller);
    if (found == copiedAnswersTaken().end())
        return;
    found->removeIf([&](const CopiedAnswerTaken &t) { return t.request == request && t.reply == reply; });
}

void forgetAll()
{
    copiedAnswersTaken().clear();
    answersEverTaken().clear();
    roundTrips().clear();
}

LinkTimes linkTimes(const QString &controller, const QByteArray &request)
{
    LinkTimes times;
    for (const qint64 ms : roundTrips().value(tripKey(controller, request))) {
        times.fastestMs = times.fastestMs < 0 ? ms : qMin(times.fastestMs, ms);
        times.slowestMs = qMax(times.slowestMs, ms);
    }
    return times;
}

Screen::Screen(const QString &controller, const QByteArray &request, const CommandRules &rules, bool decisive,
               qint64 settleFloorMs)
    : m_controller(controller), m_request(request), m_rules(rules), m_decisive(decisive),
      m_settleFloorMs(settleFloorMs), m_link(linkTimes(controller, request))
{
}

bool Screen::mayBeCopy(const QByteArray &reply) const
{
    if (m_rules.batch && otherBatch(m_controller, reply, m_request))
        return true;
    // Every empty slot answers alike, and only empty records are not kept: where the answer
    // decides, an empty one may be a copy of any of them.
    if (m_decisive && m_rules.record && !m_rules.stateNow && recordOfAnswer(reply).isEmpty())
        return true;
    if (m_decisive && (m_rules.batch || m_rules.stateNow)) {
        const auto ever = answersEverTaken().constFind(m_controller);
        if (ever != answersEverTaken().constEnd() && ever->contains(reply))
            return true;
    }
    const auto found = copiedAnswersTaken().find(m_controller);
    if (found == copiedAnswersTaken().end())
        return false;
    forgetOldAnswers(*found);
    // A record by its record (the door states beside it may change), a count or a batch by all
    // its bytes.
    for (const CopiedAnswerTaken &t : std::as_const(*found)) {
        if (reply.mid(4, 1) != t.reply.mid(4, 1))
            continue;  // another code
        if (t.batch) {
            if (reply == t.reply)
                return true;
        } else if (t.record) {
            const QByteArray record = recordOfAnswer(reply);
            if (!record.isEmpty() && record == recordOfAnswer(t.reply) && reply.size() == t.reply.size()
                && m_request != t.request)
                return true;
        } else if (m_decisive && reply == t.reply) {
            return true;
        }
    }
    return false;
}

void Screen::beginSend()
{
    m_held.clear();
    m_due.clear();
    m_likeliest.clear();
    m_earlyNow.clear();
    m_heardNow = 0;
    m_settleAtMs = 0;
}

Screen::Heard Screen::hear(const QByteArray &reply, qint64 sinceSendMs)
{
    // Sooner than half the fastest answer of this kind: no answer to this send, but a copy sent at
    // once or an earlier send's late answer. Told only on a link slower than the least hold.
    const bool early = m_link.fastestMs > m_settleFloorMs && 2 * sinceSendMs < m_link.fastestMs;
    if (!mayBeCopy(reply)) {
        // A copy comes before the answer: a reply after the held ones that is no copy is it. It is
        // the controller's own, however quick: a link that got faster is learnt from it.
        beginSend();
        noteRoundTrip(tripKey(m_controller, m_request), sinceSendMs);
        return Heard::Take;
    }
    ++m_heardNow;
    if (!m_held.contains(reply))
        m_held.append(reply);
    if (!early)
        m_likeliest = reply;
    if (early && !m_earlyAlone.contains(reply))
        m_earlyNow = reply;
    if ((!early && m_passedOver.contains(reply)) || (early && m_earlyAlone.contains(reply))) {
        // The likeliest answer of an earlier send, again and in its time: taken once what has
        // come with it is heard. Or one that came as soon again after an earlier send with
        // nothing behind it: the link got faster, and this is its time now.
        m_due = reply;
        m_settleAtMs = sinceSendMs;
        noteRoundTrip(tripKey(m_controller, m_request), sinceSendMs);
    } else {
        // Another possible copy after the one due: the answer may still be behind it.
        m_due.clear();
        m_settleAtMs = qMax(m_settleAtMs, qMax(sinceSendMs + m_settleFloorMs, 2 * m_link.slowestMs));
    }
    return Heard::Hold;
}

bool Screen::settle(QByteArray *taken)
{
    const QList<QByteArray> held = m_held;
    const QByteArray due = m_due;
    const QByteArray likeliest = m_likeliest.isEmpty() && !held.isEmpty() ? held.last() : m_likeliest;
    const QByteArray earlyNow = m_earlyNow;
    const int heard = m_heardNow;
    beginSend();
    if (!due.isEmpty()) {
        *taken = due;
        return true;
    }
    // Only the same as an earlier send's answer came, and nothing else within the wait: the
    // controller's own, though sooner than it answers (an earlier send's late answer).
    if (held.size() == 1 && m_passedOver.contains(held.first())) {
        *taken = held.first();
        return true;
    }
    if (!likeliest.isEmpty() && !m_passedOver.contains(likeliest))
        m_passedOver.append(likeliest);
    // Only one reply came, sooner than any answer could, and no answer behind it within the
    // wait: no copy sent at once before its answer, but the controller on a faster link. An
    // answer alike to the copy in front of it is held as the same reply, so replies are counted.
    if (heard == 1 && held.first() == earlyNow && !m_earlyAlone.contains(earlyNow))
        m_earlyAlone.append(earlyNow);
    return false;
}

} // namespace CopiedAnswer
