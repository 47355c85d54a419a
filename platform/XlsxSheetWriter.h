// Writes one worksheet of text and number cells into an .xlsx workbook. The workbook is built in a temporary
// file beside the target and moved over it only by commit(), so a stopped or failed export never
// leaves the operator's old file deleted with nothing in its place.
#pragma once

#include <QMap>
#include <QString>
#include <Qt>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class XlsxSheetWriter {
public:
    explicit XlsxSheetWriter(const QString &targetPath);
    ~XlsxSheetWriter(); // discards an uncommitted workbook

    XlsxSheetWriter(const XlsxSheetWriter &) = delete;
    XlsxSheetWriter &operator=(const XlsxSheetWriter &) = delete;

    // Rows a worksheet holds.
    static constexpr int MaxRows = 1048576;

    // Creates the temporary workbook; false (see error()) when the folder is not writable.
    bool open();
    // Starts a further worksheet; the cells and widths written after it go there.
    bool addSheet();

    // Every cell is text-formatted, so numbers with leading zeros and dates keep their text.
    // `horizontal` is Qt::AlignLeft, AlignHCenter or AlignRight, or 0 to leave it unset.
    // False (see error()) for a cell the workbook cannot hold: past the sheet's last row or
    // column, or a text longer than a cell takes.
    bool writeText(int row, int column, const QString &text, double fontSize, Qt::Alignment horizontal);
    // A number cell (general number format), so the sheet can sum and sort it.
    bool writeNumber(int row, int column, double value, double fontSize, Qt::Alignment horizontal);
    // Width in Excel's character units; 0 hides the column's content as a zero-width column.
    void setColumnWidth(int column, double width);

    // Closes the workbook and moves it over the target; false (see error()) on failure.
    bool commit();
    // Drops the temporary workbook; the target stays as it was.
    void discard();

    QString error() const { return m_error; }
    QString temporaryPath() const { return m_tempPath; }

private:
    lxw_format *format(double fontSize, Qt::Alignment horizontal, bool text = true);
    bool checked(int row, int column, int result);

    QString m_target;
    QString m_tempPath;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_textFormat = nullptr;
    QMap<QString, lxw_format *> m_formats;
    QString m_error;
};
