#pragma once

#include "SimReaderCore.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// The serial desk reader on a pseudo-terminal: a thread of its own reads request frames from the
// master side and answers them from the reader core, as the reader does at 57600 baud.
class PtyReaderSim
{
public:
    explicit PtyReaderSim(std::shared_ptr<SimReaderCore> core);
    ~PtyReaderSim();

    QString slavePath() const { return m_slavePath; }
    SimReaderCore &core() { return *m_core; }

    // Faults of the line.
    void setSilent(bool silent);            // requests get no answer
    void setCorruptCheck(bool corrupt);     // answers carry a wrong check byte
    void setFloodBytes(int count);          // answers are replaced by this many bytes (0 = off)
    // Bytes sent unasked, as a reader in push mode does, after a delay.
    void pushBytes(const QByteArray &bytes, int delayMs);

    QList<QByteArray> requestFrames() const; // every whole frame received, valid or not

private:
    void run();
    void takeFrames(QByteArray &buffer);
    void answer(const QByteArray &payload);
    void writeAll(const QByteArray &bytes);

    std::shared_ptr<SimReaderCore> m_core;
    int m_master = -1;
    int m_slaveKeeper = -1; // keeps the line up between the library's opens
    QString m_slavePath;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_corrupt{false};
    std::atomic<int> m_flood{0};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_frames;
    QByteArray m_push;
    qint64 m_pushAtMs = -1;
};
