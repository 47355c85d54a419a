#include "devicelib/CopiedAnswer.h"
#include <QElapsedTimer>
#include <QList>

using namespace ControllerFrame;

namespace {
struct CopiedAnswerTaken {
    QString controller;
    QByteArray request, reply;
    bool record = false;    // "20": compared by its record
    bool copySeen = false;  // "18": its one copy came
    qint64 forgetAt = 0;
};

qint64 copiedAnswerClockMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

QList<CopiedAnswerTaken> &copiedAnswersTaken()
{
    static QList<CopiedAnswerTaken> list;
    return list;
}

void forgetOldAnswers()
{
    const qint64 now = copiedAnswerClockMs();
    QList<CopiedAnswerTaken> &list = copiedAnswersTaken();
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).forgetAt <= now)
            list.removeAt(i);
    }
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
    forgetOldAnswers();
    constexpr int kKeptMost = 64;  // a bound: a copy comes within moments of its answer
    if (copiedAnswersTaken().size() >= kKeptMost)
        copiedAnswersTaken().removeFirst();
    copiedAnswersTaken().append({controller, request, reply, rules.record && !rules.stateNow, false, copiedAnswerClockMs() + keptMs});
}

bool isCopy(const QString &controller, const QByteArray &reply, const QByteArray &request, bool refuseCount)
{
    forgetOldAnswers();
    for (CopiedAnswerTaken &t : copiedAnswersTaken()) {
        // The same controller and the same code.
        if (t.controller != controller || reply.mid(1, 4) != t.reply.mid(1, 4))
            continue;
        if (t.record) {
            const QByteArray record = recordOfAnswer(reply);
            if (record.isEmpty() || record != recordOfAnswer(t.reply) || reply.size() != t.reply.size())
                continue;
            return request != t.request;
        }
        if (reply != t.reply || t.copySeen)
            continue;
        t.copySeen = true;
        return refuseCount || request.isEmpty();
    }
    return false;
}

} // namespace CopiedAnswer
