#include "devicelib/CopiedAnswer.h"
#include "devicelib/DeviceClock.h"
#include <QHash>
#include <QList>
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
}

bool passOver(const QString &controller, const QByteArray &reply, const QByteArray &request, bool countsToo,
              QList<QByteArray> *passedOver)
{
    const auto found = copiedAnswersTaken().find(controller);
    if (found == copiedAnswersTaken().end())
        return false;
    forgetOldAnswers(*found);
    // What makes a copy: a record by its record (the door states beside it may change), a count
    // or a batch by all its bytes.
    QByteArray copyOf;
    for (const CopiedAnswerTaken &t : std::as_const(*found)) {
        if (reply.mid(4, 1) != t.reply.mid(4, 1))
            continue;  // another code
        if (t.batch) {
            if (reply == t.reply) {
                copyOf = reply;
                break;
            }
        } else if (t.record) {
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

} // namespace CopiedAnswer
