// The day's record file: Data/DCJL<yyyy-MM-dd>.txt under the program folder, one line per record
// read from a controller (the record text and the controller's serial, CR LF), the workstation's
// date naming the file. It holds every record read, whatever became of it in the tables, and the
// record-file import reads it back. A line starting with kNoteMark is a note for the reader (a
// controller emptied by someone else, say), no record.
#pragma once

#include <QDate>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

QString DayRecordFilePath(const QDate &day = QDate::currentDate());

constexpr char kNoteMark[] = "# ";

// Appends the lines of batch after batch to the day's file. The file stays open between batches;
// it is opened again when the day changes, when the file at the path is no longer the one held
// open (removed or replaced), or when others may read it.
class DayRecordAppender {
public:
    // Appends one line per record text, creating the file (and Data/) when missing, and flushes
    // it. An empty list still creates the file. False, with the reason, when a line could not be
    // written.
    bool Append(const QStringList &recordTexts, const QString &macSn, QString *error = nullptr);
    // The same for the records of several controllers (texts, serial) in one write.
    bool Append(const QList<QPair<QStringList, QString>> &batches, QString *error = nullptr);
    // One note line (kNoteMark and the text).
    bool AppendNote(const QString &note, QString *error = nullptr);

private:
    bool heldFileStands() const;
    // Writes the lines whole, or cuts the file back to its length before the write.
    bool write(const QByteArray &lines, QString *error);

    QFile m_file;
};
