// Reading a workbook for the import: the names of its worksheets in order, and one worksheet's
// used range (the bounding box of the cells holding a value) as text, row by row. ".xls" files
// are read by a child program (VelmoraXlsRead beside the program), so that a damaged file which
// crashes or hangs the reader is only a bad file; ".xlsx" files are unpacked here, a part at a
// time as it inflates. The kind is told by the file's first bytes, not by its name.
//
// Any file is read in bounded memory and in time that grows with its cells, or refused with the
// limit it passes. The event loop runs while a sheet is read, so the window stays answering.
//
// Cell texts: whole numbers without a fraction or exponent, dates as "yyyy-MM-dd", date-times
// as "yyyy-MM-dd HH:mm:ss", times as "HH:mm:ss", booleans as "TRUE"/"FALSE", a formula by its
// last computed value.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// The texts of a sheet's cells, each kept once, end to end in one string (a cell costs its
// characters and four bytes, not a string object of its own).
class SheetTexts {
public:
    int Count() const { return int(m_ends.size()); }
    qsizetype Characters() const { return m_all.size(); }
    QString At(int index) const
    {
        const quint32 from = index > 0 ? m_ends.at(index - 1) : 0;
        return m_all.mid(from, m_ends.at(index) - from);
    }
    qsizetype Length(int index) const { return m_ends.at(index) - (index > 0 ? m_ends.at(index - 1) : 0); }
    void Append(QStringView text)
    {
        m_all += text;
        m_ends.append(quint32(m_all.size()));
    }
    void Truncate(int count)
    {
        m_ends.resize(qMin(count, Count()));
        m_all.truncate(m_ends.isEmpty() ? 0 : m_ends.last());
    }
    void Squeeze()
    {
        m_all.squeeze();
        m_ends.squeeze();
    }

private:
    QString m_all;
    QVector<quint32> m_ends;
};

struct SheetRange {
    int rows = 0, cols = 0;
    QVector<quint32> cells; // row-major, rows x cols: 0 for an empty cell, else 1 + its text's number
    SheetTexts texts;
    QString At(int row, int col) const
    {
        const quint32 text = cells.at(row * cols + col);
        return text ? texts.At(int(text - 1)) : QString();
    }
};

class SheetReader {
public:
    // The limits a workbook is read within; each has its own refusal.
    // Cells of the used range (its rows times its columns), and cells read.
    static constexpr qint64 kMostCells = 10'000'000;
    // Characters of one cell: the format's own limit.
    static constexpr int kMostCellText = 32'767;
    // Characters of all the texts a sheet holds (shared strings included).
    static constexpr qint64 kMostText = 48'000'000;
    // Bytes of one part of the package, unpacked (tests lower it).
    static qint64 MostPartBytes;

    // NoXlsReader: the child program that reads .xls files is not there or does not start.
    // Stopped: the read was no longer wanted (see SetWanted); nothing to tell the operator.
    enum class Fault { None, Missing, NotWorkbook, Damaged, Password, NoSheets, TooLarge, TooManyCells, CellTooLong, TooMuchText, NoXlsReader,
                       Stopped };

    // Reads the sheet names; false with Why() when the file is no readable workbook.
    bool Open(const QString &path);
    QStringList SheetNames() const { return m_names; }
    // The used range of sheet `index` (of SheetNames()); false with Why() when it cannot be read.
    bool ReadSheet(int index, SheetRange *out);

    // Asked each time the event loop has run during a read: false stops the read (fault Stopped),
    // as when the window that reads has closed meanwhile. Read always when not given.
    void SetWanted(std::function<bool()> wanted) { m_wanted = std::move(wanted); }

    Fault Why() const { return m_fault; }
    QString Detail() const { return m_detail; }
    // The child program's path (tests point elsewhere); beside the program by default.
    static QString XlsReaderPath();
    static void SetXlsReaderPath(const QString &path);
    // How long the child may take for one call (ms).
    static int XlsTimeoutMs;
    // How long a read holds the event loop at most between two turns, short of one cell's work (ms).
    static int BreathMs;

private:
    bool Fail(Fault fault, const QString &detail = QString());
    bool OpenFile(const QString &path);
    bool OpenXls();
    bool ReadXls(int index, SheetRange *out);
    bool OpenXlsx();
    bool ReadXlsx(int index, SheetRange *out);

    QString m_path;
    bool m_xlsx = false;
    QStringList m_names;
    QStringList m_sheetFiles; // .xlsx: the part of each sheet
    Fault m_fault = Fault::None;
    QString m_detail;
    std::function<bool()> m_wanted;
};
