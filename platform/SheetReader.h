// Reading a workbook for the import: the names of its worksheets in order, and one worksheet's
// used range (the bounding box of the cells holding a value) as text, row by row. ".xls" files
// are read by a child program (VelmoraXlsRead beside the program), so that a damaged file which
// crashes or hangs the reader is only a bad file; ".xlsx" files are unpacked here. The kind is
// told by the file's first bytes, not by its name.
//
// Cell texts: whole numbers without a fraction or exponent, dates as "yyyy-MM-dd", date-times
// as "yyyy-MM-dd HH:mm:ss", times as "HH:mm:ss", booleans as "TRUE"/"FALSE", a formula by its
// last computed value.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

struct SheetRange {
    int rows = 0, cols = 0;
    QVector<QString> cells; // row-major, rows x cols
    const QString &At(int row, int col) const { return cells.at(row * cols + col); }
};

class SheetReader {
public:
    // A workbook that would unpack beyond these is refused as too large.
    static constexpr qint64 kMostCells = 5'000'000;
    static constexpr qint64 kMostBytes = 1'024LL * 1024 * 1024;

    enum class Fault { None, Missing, NotWorkbook, Damaged, Password, NoSheets, TooLarge };

    // Reads the sheet names; false with Why() when the file is no readable workbook.
    bool Open(const QString &path);
    QStringList SheetNames() const { return m_names; }
    // The used range of sheet `index` (of SheetNames()); false with Why() when it cannot be read.
    bool ReadSheet(int index, SheetRange *out);

    Fault Why() const { return m_fault; }
    QString Detail() const { return m_detail; }
    // The child program's path (tests point elsewhere); beside the program by default.
    static QString XlsReaderPath();
    static void SetXlsReaderPath(const QString &path);
    // How long the child may take for one call (ms).
    static int XlsTimeoutMs;

private:
    bool Fail(Fault fault, const QString &detail = QString());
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
};
