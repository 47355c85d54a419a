// Workbooks for the import tests, made from one text: a line a row, cells split by tabs, "#sheet
// <name>" starting a sheet and "#at <row> <col>" moving its first cell. A cell "=n:<number>" is a
// number, "=d:<yyyy-mm-dd>" a date, "=b:1" a boolean, "=f:<formula>|<value>" (.xlsx only) a
// formula with its last value. ".xls" through the committed python3-xlwt script, ".xlsx"
// through libxlsxwriter.
#pragma once

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <xlsxwriter.h>

#ifdef VELMORA_XLS_SCRIPT
// Turns a layout text into a workbook file at the given path and reports whether that worked.
// MakeBook chooses the writer by suffix: MakeXls pipes the text unparsed to the Python script,
// while MakeXlsx parses it line by line and writes each cell as it comes. Nothing is kept between
// calls.
inline bool MakeXls(const QString &path, const QString &layout)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VELMORA_XLS_SCRIPT), path});
    if (!p.waitForStarted())
        return false;
    p.write(layout.toUtf8());
    // Signals the end of the layout; a script that reads its input to the end would otherwise keep
    // waiting.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        qWarning("%s", p.readAllStandardError().constData());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
#endif

inline bool MakeXlsx(const QString &path, const QString &layout, bool inlineStrings = false)
{
    lxw_workbook_options options{};
    // Constant memory makes the library store strings in the cells instead of a shared table. It
    // also flushes rows as it goes, so such a layout must keep its rows in ascending order.
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        return false;
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_worksheet *sheet = nullptr;
    int top = 0, left = 0, row = 0;
    for (const QString &line : layout.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("#sheet "))) {
            sheet = workbook_add_worksheet(book, line.mid(7).toUtf8().constData());
            top = left = row = 0;
            continue;
        }
        if (line.startsWith(QLatin1String("#at "))) {
            const QStringList p = line.split(QLatin1Char(' '));
            top = p.value(1).toInt();
            left = p.value(2).toInt();
            continue;
        }
        // Skipped lines don't advance row, so a final newline adds nothing. A blank row needs a
        // line holding just a tab, which reaches the ++row below.
        if (!sheet || line.isEmpty())
            continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        for (int c = 0; c < cells.size(); ++c) {
            const QString cell = cells[c];
            if (cell.isEmpty())
                continue;
            // Counted from zero: with "#at 4 2" right after the sheet line, the third cell of the
            // second line lands in row 5, column 4.
            const lxw_row_t r = lxw_row_t(top + row);
            const lxw_col_t col = lxw_col_t(left + c);
            if (cell.startsWith(QLatin1String("=n:"))) {
                worksheet_write_number(sheet, r, col, cell.mid(3).toDouble(), nullptr);
            } else if (cell.startsWith(QLatin1String("=d:"))) {
                const QDate d = QDate::fromString(cell.mid(3), QStringLiteral("yyyy-MM-dd"));
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, r, col, &dt, date);
            } else if (cell.startsWith(QLatin1String("=b:"))) {
                worksheet_write_boolean(sheet, r, col, cell.mid(3) == QLatin1String("1"), nullptr);
            } else if (cell.startsWith(QLatin1String("=f:"))) {
                const QStringList f = cell.mid(3).split(QLatin1Char('|'));
                // The formula can't contain a "|" itself; without a value after it, 0 is stored.
                worksheet_write_formula_num(sheet, r, col, f.value(0).toUtf8().constData(), nullptr, f.value(1).toDouble());
            } else {
                worksheet_write_string(sheet, r, col, cell.toUtf8().constData(), nullptr);
            }
        }
        ++row;
    }
    // Closing writes the file and frees the book with its formats, so neither may be used
    // afterwards.
    return workbook_close(book) == LXW_NO_ERROR;
}

#ifdef VELMORA_XLS_SCRIPT
inline bool MakeBook(const QString &path, const QString &layout)
{
    // A name ending in ".xlsx" doesn't end in ".xls", so this one test separates them.
    return path.endsWith(QLatin1String(".xls")) ? MakeXls(path, layout) : MakeXlsx(path, layout);
}
#endif
