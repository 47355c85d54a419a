/*
 * Builds an .xlsx workbook with libxlsxwriter under a temporary name beside the target and moves
 * it into place only when it is complete. open() comes first; cells, widths and further sheets
 * then go to the current sheet, and commit() writes the file and renames it over the target. Until
 * then the target is untouched, and discard(), which the destructor also calls, removes what was
 * begun. Failures return false and leave their reason in m_error.
 */
#include "platform/XlsxSheetWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

XlsxSheetWriter::XlsxSheetWriter(const QString &targetPath) : m_target(targetPath) {}

XlsxSheetWriter::~XlsxSheetWriter() { discard(); }

bool XlsxSheetWriter::open()
{
    // A workbook still open from an earlier call is dropped first, along with its temporary file.
    discard();
    const QFileInfo target(m_target);
    // The same folder keeps both names on one file system, which the rename in commit() relies on.
    // For "report.xlsx" the name is like ".report.AbC123.xlsx".
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName()
                        + QStringLiteral(".XXXXXX.xlsx"));
    // The file must outlive this local object: it only reserves the name, which libxlsxwriter then
    // writes to.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        m_error = temp.errorString();
        return false;
    }
    m_tempPath = temp.fileName();
    temp.close();

    m_book = workbook_new(QFile::encodeName(m_tempPath).constData());
    if (!m_book) {
        m_error = QStringLiteral("the workbook cannot be created: ") + m_tempPath;
        QFile::remove(m_tempPath);
        m_tempPath.clear();
        return false;
    }
    m_sheet = workbook_add_worksheet(m_book, nullptr);
    m_textFormat = workbook_add_format(m_book);
    format_set_num_format_index(m_textFormat, 49); // Excel's built-in text format "@"
    return m_sheet != nullptr;
}

// Formats are shared between cells through a key of size, alignment and kind: size 11, left, text
// gives "11/1/t". The workbook owns them, so the cache is emptied whenever the workbook is closed.
lxw_format *XlsxSheetWriter::format(double fontSize, Qt::Alignment horizontal, bool text)
{
    const QString key = QString::number(fontSize) + QLatin1Char('/') + QString::number(int(horizontal))
                        + (text ? QStringLiteral("/t") : QStringLiteral("/n"));
    if (lxw_format *f = m_formats.value(key))
        return f;
    lxw_format *f = workbook_add_format(m_book);
    if (text)
        format_set_num_format_index(f, 49); // Excel's built-in text format "@"
    format_set_font_size(f, fontSize);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    // The first matching flag wins; with none of the three, the horizontal alignment stays at
    // Excel's default.
    if (horizontal & Qt::AlignLeft)
        format_set_align(f, LXW_ALIGN_LEFT);
    else if (horizontal & Qt::AlignHCenter)
        format_set_align(f, LXW_ALIGN_CENTER);
    else if (horizontal & Qt::AlignRight)
        format_set_align(f, LXW_ALIGN_RIGHT);
    format_set_border(f, LXW_BORDER_THIN);
    m_formats.insert(key, f);
    return f;
}

bool XlsxSheetWriter::writeText(int row, int column, const QString &text, double fontSize, Qt::Alignment horizontal)
{
    if (!m_sheet) {
        m_error = QStringLiteral("no workbook is open");
        return false;
    }
    lxw_format *f = format(fontSize, horizontal);
    // An empty text is written as a blank cell, which still carries the format and so its border.
    const lxw_error result = text.isEmpty()
        ? worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(column), f)
        : worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), f);
    return checked(row, column, result);
}

bool XlsxSheetWriter::writeNumber(int row, int column, double value, double fontSize, Qt::Alignment horizontal)
{
    if (!m_sheet) {
        m_error = QStringLiteral("no workbook is open");
        return false;
    }
    // Passing false leaves out the text format, so the value is shown as a number.
    return checked(row, column,
                   worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value,
                                          format(fontSize, horizontal, false)));
}

bool XlsxSheetWriter::checked(int row, int column, int result)
{
    if (result != LXW_NO_ERROR) {
        // Rows and columns count from 0 in the calls but from 1 in the message: a failure at (0,
        // 2) reads "row 1, column 3".
        m_error = QStringLiteral("row %1, column %2: %3")
                      .arg(row + 1)
                      .arg(column + 1)
                      .arg(QString::fromUtf8(lxw_strerror(lxw_error(result))));
        return false;
    }
    return true;
}

bool XlsxSheetWriter::addSheet()
{
    if (!m_book) {
        m_error = QStringLiteral("no workbook is open");
        return false;
    }
    // Later writes and widths go to the new sheet. Cached formats remain usable, as they belong to
    // the workbook and not to a sheet.
    m_sheet = workbook_add_worksheet(m_book, nullptr);
    if (!m_sheet)
        m_error = QStringLiteral("the workbook takes no further sheet");
    return m_sheet != nullptr;
}

void XlsxSheetWriter::setColumnWidth(int column, double width)
{
    // The column also gets the text format, which applies to cells that have no format of their
    // own.
    if (m_sheet)
        worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, m_textFormat);
}

bool XlsxSheetWriter::commit()
{
    if (!m_book) {
        m_error = QStringLiteral("no workbook is open");
        return false;
    }
    const lxw_error result = workbook_close(m_book);
    // Closing frees the workbook even when it fails, so the pointers and cached formats are
    // dropped before the result is tested; otherwise discard() would close it a second time.
    m_book = nullptr;
    m_sheet = nullptr;
    m_formats.clear();
    if (result != LXW_NO_ERROR) {
        m_error = QString::fromUtf8(lxw_strerror(result));
        discard();
        return false;
    }
    // The new file takes the old one's permissions, or the usual ones for a new file.
    const QFileInfo target(m_target);
    // Set before the rename, so that the target never appears with the temporary file's owner-only
    // permissions.
    QFile::setPermissions(m_tempPath, target.exists() ? target.permissions()
                                                      : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                            | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    // rename() replaces the target in one step: the old file stays whole until the new one is there.
    if (std::rename(QFile::encodeName(m_tempPath).constData(), QFile::encodeName(m_target).constData()) != 0) {
        // Read before discard(), whose own file calls may change errno.
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        discard();
        return false;
    }
    // The temporary name is gone after the rename; forgetting it leaves a later discard() nothing
    // to remove.
    m_tempPath.clear();
    return true;
}

void XlsxSheetWriter::discard()
{
    if (m_book) {
        // libxlsxwriter writes the file on close; closing is the only way to free the workbook.
        workbook_close(m_book);
        m_book = nullptr;
        m_sheet = nullptr;
        m_formats.clear();
    }
    // Removal comes after closing, because closing writes the file and would otherwise leave it
    // behind.
    if (!m_tempPath.isEmpty()) {
        QFile::remove(m_tempPath);
        m_tempPath.clear();
    }
}
