#include "devicelib/CopiedAnswer.h"
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <utility>

using namespace ControllerFrame;

namespace {
struct CopiedAnswerTaken {
    QByteArray request, reply;
    bool record = false;  // "20": compared by its record
    qint64 forgetAt = 0;
};

qint64 copiedAnswerClockMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// Controller -> its answers taken, oldest first: a poll of many controllers keeps each one's.
QHash<QString, QList<CopiedAnswerTaken>> &copiedAnswersTaken()
{
    static QHash<QString, QList<CopiedAnswerTaken>> taken;
    return taken;
}

void forgetOldAnswers(QList<CopiedAnswerTaken> &list)
{
    const qint64 now = copiedAnswerClockMs();
    while (!list.isEmpty() && list.first().forgetAt <= now)
        list.removeFirst();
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
    if (rules.batch || !(rules.stateNow || rules.record) || (rules.record && recordOfAnswer(reply).isEmpty()))
        return;
    QList<CopiedAnswerTaken> &list = copiedAnswersTaken()[controller];
    forgetOldAnswers(list);
    constexpr int kKeptMost = 16;  // a bound: a copy comes within moments of its answer
    if (list.size() >= kKeptMost)
        list.removeFirst();
    list.append({request, reply, rules.record && !rules.stateNow, copiedAnswerClockMs() + keptMs});
}

bool passOver(const QString &controller, const QByteArray &reply, const QByteArray &request, bool countsToo,
              QList<QByteArray> *passedOver)
{
    const auto found = copiedAnswersTaken().find(controller);
    if (found == copiedAnswersTaken().end())
        return false;
    forgetOldAnswers(*found);
    // What makes a copy: a record by its record (the door states beside it may change), a count
    // by all its bytes.
    QByteArray copyOf;
    for (const CopiedAnswerTaken &t : std::as_const(*found)) {
        if (reply.mid(4, 1) != t.reply.mid(4, 1))
            continue;  // another code
        if (t.record) {
            const QByteArray record = recordOfAnswer(reply);
            if (!record.isEmpty() && record == recordOfAnswer(t.reply) && reply.size() == t.reply.size()
                && request != t.request) {
                copyOf = record;
                break;
            }
        } else if (countsToo && reply == t.reply) {
            copyOf = reply;
            break;
        }
    }
    if (copyOf.isEmpty() || passedOver->contains(copyOf))
        return false;
    passedOver->append(copyOf);
    return true;
}

} // namespace CopiedAnswer
