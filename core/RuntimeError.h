// A run-time error that window handlers catch and hand to ShowErrorMessage.
#pragma once

#include <QString>
#include <stdexcept>

struct RuntimeError : std::runtime_error {
    int number;
    QString description;
    QString source;
    int line;
    int systemError = 0; // the operating system's error code when a system call failed

    RuntimeError(int number, const QString &description, const QString &source = QStringLiteral("Velmora"),
                 int line = 0)
        : std::runtime_error(description.toStdString()), number(number), description(description),
          source(source), line(line) {}
};

// Error numbers the data layer raises.
namespace ErrNo {
constexpr int InvalidProcedureCall = 5;
constexpr int Overflow = 6;
constexpr int TypeMismatch = 13;
constexpr int NoCurrentRecord = 3021;     // EOF or BOF, or the row was deleted
constexpr int ItemNotFound = 3265;        // no field of that name or position
constexpr int ObjectClosed = 3704;        // the recordset is closed (its query failed)
constexpr int NotUpdatable = 3251;        // the query cannot be written back
constexpr int UpdateFailed = 3640;        // writing a row back failed
constexpr int FileNotFound = 53;
} // namespace ErrNo
