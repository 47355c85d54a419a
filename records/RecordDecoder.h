// The one decoder of controller records: a batch of record texts becomes lines of the day's
// record file and rows of the record tables (card swipes, exit-button events, alarms, lift
// records). The collection window, the timed service, the live monitor and the record-file import
// all decode through it.
//
//     RecordDecoder decoder;
//     decoder.SetController(macId);                       // the controller the texts came from
//     const DecodeResult r = decoder.Decode(texts, macSn); // texts as split at blanks
//     if (!r.Complete()) ...                              // the batch is not safely stored
//
// Each call writes the day-file lines first (flushed; a record whose rows a call before refused
// has its line already and gets none again), then stores the batch's rows in one
// transaction; every record read ends as new, already stored, or set aside by a rule (time not a
// date, status not digits where digits are needed, a pass digit other than 8 or 0, a reader
// without a door, a lift status other than 134 or 6).
#pragma once

#include "records/DayRecordFile.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSet>
#include <QString>
#include <QStringList>

// Of a committed batch, read = fresh + already + setAside.
struct DecodeCounts {
    int read = 0;      // record texts other than the empty slot
    int fresh = 0;     // rows stored now
    int already = 0;   // records already stored: before, or as a repeat within the call or run
    int setAside = 0;  // records no rule lets become a row
    // Records of batches that failed to be stored: read = fresh + already + setAside + NotStored().
    int NotStored() const { return read - fresh - already - setAside; }
    DecodeCounts &operator+=(const DecodeCounts &other);
};

// The record texts one controller gave, for a decode of several controllers at once.
struct ControllerRecords {
    QString macId, macSn;
    QStringList records;  // as Decode takes them: the last element is never read
};

// The language texts the rows take, read once a batch: a decode on a thread of its own is given
// them, read on the program's thread (the language files are read there only).
struct RecordTexts {
    QString passed, notPassed, invalidCard;
    QHash<int, QString> events;  // by event code; "" for a code without a text
    static RecordTexts Read();
};

struct DecodeResult {
    DecodeCounts counts;
    bool lined = true;      // every record has its line in the day's record file
    bool committed = true;  // the batch's rows are committed (else nothing of it is stored)
    QString error;
    bool Complete() const { return lined && committed; }
};

class RecordDecoder {
public:
    // The timed service rewrites a lift row that is already stored with this read's values;
    // the collection window leaves it as it is. Both give every other row the same form. The
    // record-file import rewrites lift rows as the timed service does and writes no day-file
    // line: its records come from such a file.
    enum class Variant { Collection, TimedService, Import };

    explicit RecordDecoder(Variant variant = Variant::Collection) : m_variant(variant) {}

    // The controller's readers are read again at its next record.
    void SetController(const QString &macId)
    {
        m_macId = macId;
        m_readerDoors.clear();
    }
    QString Controller() const { return m_macId; }
    // Records stored from here on make one run (a collection of a controller): the same record
    // read again in it, at another slot (one card swiped twice in a second), is read and counts as
    // already stored, its row being the first one's. Within one call that holds without a run.
    void BeginRun()
    {
        m_storedThisRun.clear();
        m_inRun = true;
    }
    // Reads and stores on the connection of this name (made on the thread that decodes) instead
    // of the shared one, with the texts given instead of reading them.
    void UseConnection(const QString &connectionName, const RecordTexts &texts)
    {
        m_connection = connectionName;
        m_texts = texts;
    }

    // The record texts of one reply, split at blanks: the last element (empty, after the last
    // blank) is never read. The 26-bit or the 34-bit layout as gCardProtocol says.
    DecodeResult Decode(const QStringList &records, const QString &macSn);
    DecodeResult FormatDateBase(const QStringList &records, const QString &macSn);    // 26-bit layout
    DecodeResult FormatDateBase34(const QStringList &records, const QString &macSn);  // 34-bit layout
    // The records of several controllers (a live poll's doors) in one transaction: every one
    // stored, or none. Their readers are read afresh, in one lookup.
    DecodeResult DecodeAll(const QList<ControllerRecords> &batches);

    // A note line in the day's record file, beside the records' lines; false when not written.
    bool Note(const QString &text) { return m_dayFile.AppendNote(text); }

    // The alarm text of an unregistered card: "InValidCardBJ" + "[" + card + "]", the card in its
    // decimal form when gCardShowType is 2, else as the record holds it.
    static QString UnregisteredCardText(const QString &cardField, const QString &decimal);
    // The text of an event code (empty for codes without one).
    static QString EventText(int code);

private:
    static QString unregisteredCardText(const QString &invalidCard, const QString &cardField, const QString &decimal);
    DecodeResult decode(const QList<ControllerRecords> &batches, bool wide);
    QString doorOfReader(const QString &macId, int reader, bool *failed);
    bool loadReaderDoors(const QStringList &macIds);
    bool employeeOfCard(const QString &cardField, QString *empId, bool *failed);
    bool loadEmployees(const QStringList &cards);

    QSqlDatabase database() const;

    Variant m_variant;
    QString m_macId;
    QString m_connection;  // empty: the shared connection
    RecordTexts m_texts;   // with m_connection only
    // Controller -> reader -> door, a controller's loaded at its first record after SetController.
    QHash<QString, QHash<int, QString>> m_readerDoors;
    QHash<QString, QString> m_employees; // card (display form) -> employee number, per call
    DayRecordAppender m_dayFile;
    // Serial and text of the records whose day-file line is written and whose rows are not yet
    // committed: a retry of them writes no second line.
    QSet<QString> m_linedUnstored;
    // Serial and text of the records stored since BeginRun.
    QSet<QString> m_storedThisRun;
    bool m_inRun = false;
};
