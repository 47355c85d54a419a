// The day's record file: Data/DCJL<yyyy-MM-dd>.txt under the program folder, one line per record
// read from a controller (the record text and the controller's serial, CR LF), the workstation's
// date naming the file. It holds every record read, whatever became of it in the tables, and the
// record-file import reads it back.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

QString DayRecordFilePath(const QDate &day = QDate::currentDate());

// Appends one line per record text, creating the file (and Data/) when missing, and flushes it.
// An empty list still creates the file. False, with the reason, when a line could not be written.
bool AppendDayRecordLines(const QStringList &recordTexts, const QString &macSn, QString *error = nullptr);
