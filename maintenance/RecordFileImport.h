// Reads a record text file (lines of the day's record file: record text and controller serial)
// into the record tables through the record decoder. The file is only read. A line is one record
// text of the system's card protocol followed by the 7-character serial; any other line (wrong
// length, a byte that is no hex digit, longer than a record line can be) is set aside and counted.
// Lines of one controller go in batches, each stored whole or not at all, so a stopped or failed
// run leaves whole batches, and a rerun adds the rest without storing a record twice.
#pragma once

#include "records/RecordDecoder.h"

#include <QHash>
#include <QString>
#include <functional>

class RecordFileImport {
public:
    enum class Outcome { Finished, Stopped, Failed, Unreadable };

    explicit RecordFileImport(const QString &path) : m_path(path) {}

    // Lines per batch (tests shorten it); the batch goes to the decoder sorted by card and time.
    void SetBatchLines(int lines) { m_batchLines = lines; }
    // Called before each batch is stored with the number of lines read so far and the first
    // record of the batch; false stops before that batch.
    using Progress = std::function<bool(int linesRead, const QString &record)>;
    Outcome Run(const Progress &progress = {});

    int LinesRead() const { return m_read; }
    int LinesHandedOver() const { return m_handed; }
    int LinesSetAside() const { return m_setAsideLines; }
    const DecodeCounts &Records() const { return m_records; }
    // For a failed batch: its first line (counted from 1) and the reason.
    int FailedLine() const { return m_failedLine; }
    QString Error() const { return m_error; }

private:
    struct Batch {
        QString serial;
        int firstLine = 0;
        QStringList records;
    };
    // Takes one line into the batch, storing the batch first when it is full or of another
    // controller; false when that store failed or was stopped.
    bool TakeLine(const QByteArray &line, Batch *batch, const Progress &progress);
    bool Store(Batch *batch, const Progress &progress);
    QString MacIdBySn(const QString &serial);

    QString m_path;
    // One transaction per batch. The lines of a day file come in the order of time, over all cards: a
    // batch changes a page of the record indexes for nearly every card it holds, and each commit
    // writes those pages out. A large batch holds many lines of each card and writes each such
    // page once for them all; it still takes the operator only a second or two to stop after it.
    int m_batchLines = 50000;
    int m_recordLength = 24;
    int m_read = 0, m_handed = 0, m_setAsideLines = 0;
    DecodeCounts m_records;
    int m_failedLine = 0;
    QString m_error;
    bool m_stopped = false;
    QHash<QString, QString> m_macIds; // serial -> controller code, looked up once
    RecordDecoder m_decoder{RecordDecoder::Variant::Import};
};
