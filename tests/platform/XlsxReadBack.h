// Reads back what the tests need of an .xlsx workbook: one sheet's cells (text, font size,
// horizontal alignment, text format) and column widths, straight from the zipped XML.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>
#include <unzip.h>

// Unpacks a workbook once, in the constructor, and leaves plain lookups for afterwards. Three
// parts of the zip are copied into memory: the sheet, the shared strings and the styles. Strings
// and styles are parsed before the sheet, because a cell holds indexes into them; the sheet pass
// resolves those indexes and fills the cells, the columns and the row count. Check ok first: a
// file that did not open otherwise looks like an empty sheet.
struct XlsxReadBack {
    struct Cell {
        QString text;
        double fontSize = 0;
        QString horizontal; // "left", "center", "right" or ""
        bool textFormat = false;
        bool number = false; // a number cell (no type, or type "n"), not a string
    };
    struct Column {
        int min = 0, max = 0;
        double width = 0;
        bool hidden = false;
    };

    // Set last, so it stays false when the zip does not open or the sheet's part is absent or
    // empty; absent strings or styles do not clear it.
    bool ok = false;
    QMap<QString, Cell> cells; // by reference, "A1"
    QVector<Column> columns;
    int rowCount = 0;          // highest row number that holds a cell

    // Reads in 8 KB pieces until the count is 0 at the end or negative on an error; an entry that
    // is not there gives an empty array.
    static QByteArray Entry(unzFile zip, const char *name)
    {
        QByteArray data;
        if (unzLocateFile(zip, name, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
            return data;
        char buf[8192];
        int n;
        while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0)
            data.append(buf, n);
        unzCloseCurrentFile(zip);
        return data;
    }

    // `sheet` counts from 1.
    explicit XlsxReadBack(const QString &path, int sheetNumber = 1)
    {
        unzFile zip = unzOpen(path.toLocal8Bit().constData());
        if (!zip)
            return;
        const QByteArray sheet = Entry(zip, QByteArray("xl/worksheets/sheet" + QByteArray::number(sheetNumber) + ".xml").constData());
        const QByteArray shared = Entry(zip, "xl/sharedStrings.xml");
        const QByteArray styles = Entry(zip, "xl/styles.xml");
        unzClose(zip);
        if (sheet.isEmpty())
            return;

        // One string for each "si", even an empty one, so that positions match the cells' indexes.
        // Rich text splits an item into several "t" runs, which are joined: "Gate " and "in" give
        // "Gate in".
        QStringList strings;
        for (QXmlStreamReader x(shared); !x.atEnd();) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                strings << QString();
            else if (x.isStartElement() && x.name() == QLatin1String("t") && !strings.isEmpty())
                strings.last() += x.readElementText();
        }

        // Styles: fonts by index, then each cell format's font, alignment and number format.
        QVector<double> fontSizes;
        struct Xf { int font = 0; QString horizontal; bool text = false; };
        QVector<Xf> xfs;
        // "font" and "xf" also occur outside these two sections, in "dxfs" and "cellStyleXfs";
        // counting those would shift the indexes.
        bool inFonts = false, inCellXfs = false;
        for (QXmlStreamReader x(styles); !x.atEnd();) {
            x.readNext();
            const auto name = x.name();
            if (x.isStartElement()) {
                if (name == QLatin1String("fonts")) inFonts = true;
                else if (name == QLatin1String("cellXfs")) inCellXfs = true;
                else if (inFonts && name == QLatin1String("font")) fontSizes << 0;
                else if (inFonts && name == QLatin1String("sz") && !fontSizes.isEmpty())
                    fontSizes.last() = x.attributes().value(QLatin1String("val")).toDouble();
                else if (inCellXfs && name == QLatin1String("xf")) {
                    Xf xf;
                    xf.font = x.attributes().value(QLatin1String("fontId")).toInt();
                    // 49 is SpreadsheetML's built-in text format, "@".
                    xf.text = x.attributes().value(QLatin1String("numFmtId")).toInt() == 49;
                    xfs << xf;
                } else if (inCellXfs && name == QLatin1String("alignment") && !xfs.isEmpty())
                    xfs.last().horizontal = x.attributes().value(QLatin1String("horizontal")).toString();
            } else if (x.isEndElement()) {
                if (name == QLatin1String("fonts")) inFonts = false;
                else if (name == QLatin1String("cellXfs")) inCellXfs = false;
            }
        }

        QString ref;
        Cell current;
        bool sharedType = false;
        for (QXmlStreamReader x(sheet); !x.atEnd();) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("col")) {
                Column c;
                c.min = x.attributes().value(QLatin1String("min")).toInt();
                c.max = x.attributes().value(QLatin1String("max")).toInt();
                c.width = x.attributes().value(QLatin1String("width")).toDouble();
                c.hidden = x.attributes().value(QLatin1String("hidden")) == QLatin1String("1");
                columns << c;
            } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
                ref = x.attributes().value(QLatin1String("r")).toString();
                sharedType = x.attributes().value(QLatin1String("t")) == QLatin1String("s");
                const auto type = x.attributes().value(QLatin1String("t"));
                current = Cell();
                current.number = type.isEmpty() || type == QLatin1String("n");
                // A missing "s" attribute converts to 0, the first format. Without styles the list
                // is empty and the cell keeps size 0.
                const int s = x.attributes().value(QLatin1String("s")).toInt();
                if (s < xfs.size()) {
                    current.fontSize = fontSizes.value(xfs[s].font);
                    current.horizontal = xfs[s].horizontal;
                    current.textFormat = xfs[s].text;
                }
            } else if (x.isStartElement() && x.name() == QLatin1String("v")) {
                const QString v = x.readElementText();
                current.text = sharedType ? strings.value(v.toInt()) : v;
            } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                if (current.text.isEmpty())
                    current.number = false; // a blank cell holds nothing
                // Stored at the end tag, since the value comes between the tags.
                cells.insert(ref, current);
                // Counts back from the end to the last letter: "AB12" gives 2 digits and so row
                // 12. A blank cell counts towards rowCount too.
                int digits = 0;
                while (digits < ref.size() && !ref[ref.size() - 1 - digits].isLetter())
                    ++digits;
                rowCount = qMax(rowCount, ref.right(digits).toInt());
            }
        }
        ok = true;
    }

    QString text(const QString &ref) const { return cells.value(ref).text; }
    // The first range that holds the column decides: min 2, max 4 and width 12.5 give 12.5 for
    // column 3. A hidden column still gives its width; -1 means that no range covers it.
    double width(int column1) const // 1-based column number
    {
        for (const Column &c : columns)
            if (column1 >= c.min && column1 <= c.max)
                return c.width;
        return -1;
    }
};
