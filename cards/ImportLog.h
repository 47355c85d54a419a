// The import's day log, FormDataIn/<yyyy-MM-dd>.txt in the program folder, shared by the three
// kinds of import and appended to: a start line, one line per rejected row and an end line,
// each with the time in front, UTF-8, lines ended by CR LF.
#pragma once

#include <QFile>
#include <QString>

class ImportLog {
public:
    // Opens today's file for appending (the folder is made when missing); false when it cannot
    // be written.
    bool Open();
    QString Path() const { return m_file.fileName(); }
    // "<now> <text>"
    void Line(const QString &text);
    // "<now>[row,col]<text>"
    void Rejected(int row, int col, const QString &text);
    bool Ok() const { return m_ok; }
    void Close() { m_file.close(); }
    // Lines from Hold on are kept back (with the time they were made) until Keep writes them or
    // Drop forgets them: rows written in a batch that may still be undone and run again.
    void Hold() { m_holding = true; }
    void Keep();
    void Drop();

private:
    void Write(const QString &line);
    QFile m_file;
    bool m_ok = true;
    bool m_holding = false;
    QByteArray m_held;
};
