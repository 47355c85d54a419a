#include "devicelib/CopiedAnswer.h"
#include "devicelib/DeviceClock.h"
#include <QCryptographicHash>
#include <QHash>
#include <QList>
#include <QQueue>
#include <QSet>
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
// copy however late is screened too (an unchanged count or batch is then asked twice).
class AnswersEverTaken {
public:
    bool contains(const QByteArray &reply) const { return m_digests.contains(digest(reply)); }
    void add(const QByteArray &reply)
    {
        const QByteArray d = digest(reply);
        if (m_digests.contains(d))
            return;
        // A bound, far past the batches of the largest record memory.
        constexpr int kKeptMost = 4096;
        if (m_order.size() >= kKeptMost)
            m_digests.remove(m_order.dequeue());
        m_digests.insert(d);
        m_order.enqueue(d);
    }

private:
    static QByteArray digest(const QByteArray &reply) { return QCryptographicHash::hash(reply, QCryptographicHash::Sha1); }
    QSet<QByteArray> m_digests;
    QQueue<QByteArray> m_order;
};

QHash<QString, AnswersEverTaken> &answersEverTaken()
{
    static QHash<QString, AnswersEverTaken> taken;
    return taken;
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

Screen::Screen(const QString &controller, const QByteArray &request, const CommandRules &rules, bool decisive)
    : m_controller(controller), m_request(request), m_rules(rules), m_decisive(decisive)
{
}

bool Screen::mayBeCopy(const QByteArray &reply) const
{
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

Screen::Heard Screen::hear(const QByteArray &reply)
{
    if (m_rules.batch && otherBatch(m_controller, reply, m_request))
        return Heard::Refuse;
    if (!mayBeCopy(reply)) {
        m_held.clear();
        return Heard::Take;
    }
    // A copy comes before the answer: another reply after it in the same send is the answer.
    if (holding() && reply != m_held) {
        m_held.clear();
        return Heard::Take;
    }
    m_held = reply;
    return Heard::Hold;
}

bool Screen::settle()
{
    const QByteArray held = std::exchange(m_held, QByteArray());
    // Answered alike to an earlier send, whose answer was passed over: the controller's own.
    if (m_passedOver.contains(held))
        return true;
    m_passedOver.append(held);
    return false;
}

} // namespace CopiedAnswer
