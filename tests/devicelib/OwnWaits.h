// The device library's own waits (a hold for the answer behind a possible copy, a pause), noted
// on its clock while an OwnWaits lives: a test tells a wait the program chose from the time a
// busy machine took to let it act, without judging wall time.
#pragma once
#include "devicelib/DeviceClock.h"
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTextStream>
#include <chrono>

class OwnWaits
{
public:
    OwnWaits()
    {
        m_recording = true;
        DeviceClock::setWaitRecorder([this](const DeviceClock::Wait &wait) {
            if (wait.reason != DeviceClock::WaitReason::Reply && wait.plannedMs > 0)
                m_begun.append({wait, MachineNs()});
        });
    }
    // The waits another process noted and saved (saveTo), on the machine's clock only; notes none.
    explicit OwnWaits(const QString &savedPath)
    {
        QFile file(savedPath);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        while (!file.atEnd()) {
            const QList<QByteArray> cells = file.readLine().simplified().split(' ');
            if (cells.size() != 3)
                continue;
            DeviceClock::Wait wait;
            wait.atMs = -1;  // not on this process's device clock
            wait.reason = DeviceClock::WaitReason(cells.at(1).toInt());
            wait.plannedMs = cells.at(2).toLongLong();
            m_begun.append({wait, cells.at(0).toLongLong()});
        }
    }
    ~OwnWaits()
    {
        if (m_recording)
            DeviceClock::setWaitRecorder({});
    }
    OwnWaits(const OwnWaits &) = delete;
    OwnWaits &operator=(const OwnWaits &) = delete;

    // The machine's steady clock in ns, the same in every process: to order another process's
    // waits among events this one saw.
    static qint64 MachineNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    void clear() { m_begun.clear(); }
    // Whether one began from fromMs to toMs (DeviceClock::nowMs()).
    bool anyBetween(qint64 fromMs, qint64 toMs) const { return !between(fromMs, toMs).isEmpty(); }
    // Those that began from fromMs to toMs, as "reason planned ms at ms" (for a failure's text).
    QStringList between(qint64 fromMs, qint64 toMs) const
    {
        return Described([=](const Begun &b) { return b.wait.atMs >= fromMs && b.wait.atMs <= toMs; });
    }
    // Those of one reason that began from fromMs to toMs.
    QStringList between(DeviceClock::WaitReason reason, qint64 fromMs, qint64 toMs) const
    {
        return Described([=](const Begun &b) { return b.wait.reason == reason && b.wait.atMs >= fromMs && b.wait.atMs <= toMs; });
    }
    // Those that began from fromNs to toNs on the machine's clock (MachineNs()).
    QStringList betweenOnMachine(qint64 fromNs, qint64 toNs) const
    {
        return Described([=](const Begun &b) { return b.machineNs >= fromNs && b.machineNs <= toNs; });
    }
    // Those of one reason that began from fromMs and were planned to be over by toMs (a timer may
    // end a tenth early): the waits that held back what came at toMs, not one begun just before
    // it was seen that holds back what follows it.
    QStringList heldBack(DeviceClock::WaitReason reason, qint64 fromMs, qint64 toMs) const
    {
        return Described([=](const Begun &b) {
            return b.wait.reason == reason && b.wait.atMs >= fromMs && b.wait.atMs + b.wait.plannedMs * 9 / 10 <= toMs;
        });
    }
    // The latest planned end of those of one reason that began from fromMs to toMs (-1: none).
    qint64 latestEnd(DeviceClock::WaitReason reason, qint64 fromMs, qint64 toMs) const
    {
        qint64 end = -1;
        for (const Begun &b : m_begun) {
            if (b.wait.reason == reason && b.wait.atMs >= fromMs && b.wait.atMs <= toMs)
                end = qMax(end, b.wait.atMs + b.wait.plannedMs);
        }
        return end;
    }
    // Writes the waits begun so far for another process to read (OwnWaits(savedPath)).
    bool saveTo(const QString &path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return false;
        QTextStream out(&file);
        for (const Begun &b : m_begun)
            out << b.machineNs << ' ' << int(b.wait.reason) << ' ' << b.wait.plannedMs << '\n';
        return true;
    }

private:
    struct Begun {
        DeviceClock::Wait wait;
        qint64 machineNs = 0;
    };
    template <typename Pred>
    QStringList Described(Pred within) const
    {
        QStringList found;
        for (const Begun &b : m_begun) {
            if (within(b))
                found << QStringLiteral("%1: %2 ms at %3").arg(int(b.wait.reason)).arg(b.wait.plannedMs)
                             .arg(b.wait.atMs >= 0 ? b.wait.atMs : b.machineNs / 1000000);
        }
        return found;
    }

    QList<Begun> m_begun;
    bool m_recording = false;
};
