/*
 * Lays out the report's lines and paints them on a paged device, in the device's own units. A run
 * first fixes the column widths, then measures line heights to divide the lines into pages, and
 * only then draws, because the page lines may name the total page count. Measuring and drawing
 * share the same fonts, geometry and cell layout; if they differed, text would run over the room
 * reserved for it. While drawing, it also records the cells that did not fit on one line. The
 * geometry is set in paint and the measuring methods depend on it.
 */
#include "reports/ReportPainter.h"

#include "core/TextRules.h"

#include <algorithm>

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

namespace {

// Lengths are kept in millimetres and multiplied by the device's units per millimetre, so that the
// layout has the same size on a printer, in the preview and in a PDF.
constexpr double kMarginMm = 12;
constexpr double kIndentMm = 6;  // each detail level moves this far right
constexpr double kPadMm = 0.8;   // space inside a cell
constexpr double kGapMm = 3;     // below the page header and the title, above the footer
constexpr double kWordSlackMm = 0.2; // beyond a word's measured advance, for the layout's rounding

// Tells whether a page header or footer has a part to print; when all its parts are empty, no room
// is reserved for it.
bool HasText(const QStringList &parts)
{
    for (const QString &p : parts)
        if (!p.isEmpty())
            return true;
    return false;
}

// The advance of the widest run of characters between spaces: what a column must give a text so
// that no line of it ends inside a word.
double WidestWord(const QFontMetricsF &metrics, const QString &text)
{
    double widest = 0;
    int start = -1;
    // Runs one step past the end so that a word reaching the end of the text is closed too. In "ab
    // cde", "ab" is measured at i = 2 and "cde" at i = 6. A start of -1 means that no word is
    // open.
    for (int i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text.at(i).isSpace();
        if (space && start >= 0) {
            widest = qMax(widest, metrics.horizontalAdvance(text.mid(start, i - start)));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return widest;
}

// True when a line of the laid-out text ends inside a word rather than at a space.
bool BreaksAWord(const QTextLayout &layout, const QString &text)
{
    // The last line is left out, since it ends with the text itself. "Main gate" cut before "gate"
    // has a space beside the cut and passes; "Maingate" cut at the same letter counts as broken.
    // Only spaces count as word ends, so a cut after a hyphen is reported as well.
    for (int i = 0; i + 1 < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const int end = line.textStart() + line.textLength();
        if (end > 0 && end < text.size() && !text.at(end - 1).isSpace() && !text.at(end).isSpace())
            return true;
    }
    return false;
}

} // namespace

ReportPainter::ReportPainter(const ReportTemplate &tpl, const QList<ReportLine> &lines,
                             const QMap<QString, QString> &variables)
    : m_tpl(tpl), m_lines(lines), m_variables(variables)
{
}

// Kept apart from paint so that the preview can set the page once and then repaint on whatever
// layout the operator has chosen. On upright A4 the margins leave 210 - 2 x 12 = 186 mm of width.
void ReportPainter::preparePage(QPagedPaintDevice *device) const
{
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      m_tpl.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                      QPageLayout::Millimeter));
}

// Names match in any case, as the key is lower-cased; the variables must be keyed in lower case
// for this. "{Page} / {Pages}" on page 2 of 5 gives "2 / 5". A name that is neither a variable nor
// built in leaves nothing behind, while braces around anything but word characters stay as text.
QString ReportPainter::expand(const QString &text, int page, int pages) const
{
    static const QRegularExpression name(QStringLiteral("\\{(\\w+)\\}"));
    QString out;
    int last = 0;
    auto it = name.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString key = m.captured(1).toLower();
        // System variables given by the caller win over the built-in ones of the same name.
        if (m_variables.contains(key))
            out += m_variables.value(key);
        else if (key == QLatin1String("page"))
            out += QString::number(page);
        else if (key == QLatin1String("pages"))
            out += QString::number(pages);
        else if (key == QLatin1String("date"))
            out += DateToText(QDate::currentDate());
        else if (key == QLatin1String("time"))
            out += TimeToText(QTime::currentTime());
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

// The one source of the line fonts, for measuring as well as for drawing. Headers and totals are
// bold and so need more width than a row with the same text.
QFont ReportPainter::fontFor(ReportLine::Kind kind) const
{
    QFont f;
    f.setPointSizeF(m_tpl.fontSize);
    f.setBold(kind != ReportLine::Kind::Row);
    return f;
}

// Works out the widths band by band, since each level has its own columns and loses its indent
// from the page width.
ReportPainter::Geometry ReportPainter::layoutColumns(const QPaintDevice *device, double pageWidth, double unitsPerMm) const
{
    Geometry g;
    g.unitsPerMm = unitsPerMm;
    g.indent = kIndentMm * unitsPerMm;
    // Small print needs less space around its text: many narrow columns then still fit the page.
    g.pad = kPadMm * qMin(1.0, m_tpl.fontSize / 9) * unitsPerMm;
    for (int level = 0; level < m_tpl.bands.size(); ++level) {
        double total = 0;
        for (const ReportColumn &c : m_tpl.bands[level].columns)
            total += c.widthMm * unitsPerMm;
        const double room = pageWidth - level * g.indent;
        // Columns wider than the page shrink together, so that nothing is cut off at the edge.
        const double scale = total > room && total > 0 ? room / total : 1.0;
        QVector<double> w;
        for (const ReportColumn &c : m_tpl.bands[level].columns)
            w << c.widthMm * unitsPerMm * scale;
        // The scale is exactly 1.0 unless the band was shrunk, and a shrunk band has no room left
        // to share out.
        if (scale == 1.0)
            widenForWords(device, level, room, g, &w);
        g.widths << w;
    }
    return g;
}

// Gives for each column the width of its widest single word and of its widest whole text, without
// padding.
ReportPainter::TextNeeds ReportPainter::textNeeds(const QPaintDevice *device, int level) const
{
    const QList<ReportColumn> &columns = m_tpl.bands[level].columns;
    const QFontMetricsF rowMetrics(fontFor(ReportLine::Kind::Row), device);
    const QFontMetricsF boldMetrics(fontFor(ReportLine::Kind::ColumnHeader), device);
    TextNeeds needs;
    needs.word.fill(0.0, columns.size());
    needs.line.fill(0.0, columns.size());
    const auto add = [&needs](int c, double word, double line) {
        needs.word[c] = qMax(needs.word[c], word);
        needs.line[c] = qMax(needs.line[c], line);
    };
    // Captions come from the template and not from the lines, because the outermost header is not
    // among the lines. That is also why header lines are skipped below.
    for (int c = 0; c < columns.size(); ++c)
        add(c, WidestWord(boldMetrics, columns[c].caption), boldMetrics.horizontalAdvance(columns[c].caption));
    // Values repeat down a column (dates, figures, markers): each distinct text is measured once.
    QHash<QString, QPair<double, double>> measured;
    for (const ReportLine &line : m_lines) {
        if (line.level != level || line.kind == ReportLine::Kind::ColumnHeader)
            continue;
        for (int c = 0; c < line.cells.size() && c < columns.size(); ++c) {
            const QString &text = line.cells[c];
            if (text.isEmpty())
                continue;
            // Totals are measured in bold and kept out of the cache, which holds widths in the row
            // font and serves all the band's columns.
            if (line.kind == ReportLine::Kind::Total) {
                add(c, WidestWord(boldMetrics, text), boldMetrics.horizontalAdvance(text));
                continue;
            }
            auto it = measured.constFind(text);
            if (it == measured.constEnd())
                it = measured.insert(text, {WidestWord(rowMetrics, text), rowMetrics.horizontalAdvance(text)});
            add(c, it->first, it->second);
        }
    }
    return needs;
}

// Hands the band's unused width to the columns whose text would wrap. Widths only grow here, and
// their sum stays within the room.
void ReportPainter::widenForWords(const QPaintDevice *device, int level, double room, const Geometry &g,
                                  QVector<double> *widths) const
{
    double spare = room;
    for (double w : *widths)
        spare -= w;
    if (spare <= 0)
        return;
    const TextNeeds needs = textNeeds(device, level);
    // First every word whole, then every text on one line. In each round the smallest shortfalls
    // are met first, so that as many columns as the room allows are helped, and a column gets
    // room only when it is enough.
    for (const QVector<double> *widest : {&needs.word, &needs.line}) {
        QVector<QPair<double, int>> shortfalls;
        for (int c = 0; c < widths->size() && c < widest->size(); ++c) {
            const double need = widest->at(c) + 2 * g.pad + kWordSlackMm * g.unitsPerMm;
            // A column of width 0 is not drawn, so it is given no room.
            if ((*widths)[c] > 0 && need > (*widths)[c])
                shortfalls.append({need - (*widths)[c], c});
        }
        std::sort(shortfalls.begin(), shortfalls.end());
        for (const auto &[shortfall, column] : shortfalls) {
            // The list is sorted, so every later shortfall is at least as large and would not fit
            // either. With 10 mm spare and shortfalls of 3, 4 and 8, the first two are met and 3
            // mm stay unused.
            if (shortfall > spare)
                break;
            (*widths)[column] += shortfall;
            spare -= shortfall;
        }
    }
}

// Breaks one cell's text into lines within the given width and returns their total height, leaving
// the layout ready to draw. lineHeight uses only the height and drawLine draws the result, so both
// see the same line breaks.
double ReportPainter::layCell(QTextLayout &layout, const ReportLine &line, int column, double width) const
{
    const QString &text = line.cells[column];
    // The layout keeps the font it was made with for the page's device: a font set anew here
    // would be measured at the screen's resolution, and every cell would seem to fit.
    layout.setText(text);
    QTextOption option(m_tpl.bands[line.level].columns[column].align);
    // Breaks at word boundaries where possible and inside a word only when the word alone is wider
    // than the cell.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        // The width must be set first: a line has no height until it has been filled with text.
        l.setLineWidth(width);
        l.setPosition(QPointF(0, y));
        y += l.height();
    }
    layout.endLayout();
    return y;
}

// The tallest cell decides, with one text line as the least, so a row of empty cells still takes
// up room. The cell width is held to at least one unit in case the padding uses up a narrow
// column.
double ReportPainter::lineHeight(const QPainter &p, const ReportLine &line) const
{
    double h = QFontMetricsF(fontFor(line.kind), p.device()).height();
    const QVector<double> &w = m_geo.widths[line.level];
    for (int c = 0; c < line.cells.size() && c < w.size(); ++c) {
        QTextLayout layout(QString(), fontFor(line.kind), p.device());
        h = qMax(h, layCell(layout, line, c, qMax(1.0, w[c] - 2 * m_geo.pad)));
    }
    return h + 2 * m_geo.pad;
}

// Divides the lines into pages that hold indexes into m_lines. There is at least one page, so a
// report without lines still prints its title and column header.
QList<ReportPainter::Page> ReportPainter::paginate(QPainter &p, double pageHeight, double fixedTop,
                                                   double fixedBottom, double firstPageExtra) const
{
    QList<Page> pages{Page()};
    double y = fixedTop + firstPageExtra;
    for (int i = 0; i < m_lines.size(); ++i) {
        double need = lineHeight(p, m_lines[i]);
        // A detail header stays with the first row under it.
        if (m_lines[i].kind == ReportLine::Kind::ColumnHeader && i + 1 < m_lines.size())
            need += lineHeight(p, m_lines[i + 1]);
        // With a page height of 1000, a bottom of 50 and y at 900, a detail header of 30 and its
        // row of 30 reach 960, past 950, so both move to the next page. A line too tall for the
        // page is still placed when the page is empty; otherwise a blank page would come before
        // it.
        if (y + need > pageHeight - fixedBottom && !pages.last().lines.isEmpty()) {
            pages << Page();
            y = fixedTop;
        }
        pages.last().lines << i;
        // Adds only this line's own height; the row counted along with a header is added on its
        // own turn.
        y += lineHeight(p, m_lines[i]);
    }
    return pages;
}

// The height must be the one lineHeight gives for this line, as the background and the rules are
// placed by it.
void ReportPainter::drawLine(QPainter &p, const ReportLine &line, double y, double height) const
{
    p.setFont(fontFor(line.kind));
    const QVector<double> &w = m_geo.widths[line.level];
    double x = line.level * m_geo.indent;
    double width = 0;
    for (double cw : w)
        width += cw;
    if (line.kind == ReportLine::Kind::ColumnHeader)
        p.fillRect(QRectF(x, y, width, height), QColor(230, 230, 230));
    for (int c = 0; c < line.cells.size() && c < w.size(); ++c) {
        if (w[c] > 0 && !line.cells[c].isEmpty()) {
            QTextLayout layout(QString(), fontFor(line.kind), p.device());
            const double inner = qMax(1.0, w[c] - 2 * m_geo.pad);
            layCell(layout, line, c, inner);
            layout.draw(&p, QPointF(x + m_geo.pad, y + m_geo.pad));
            // The width is checked as well as the line count, because a single character wider
            // than the cell also makes just one line. The 0.01 absorbs rounding.
            const bool oneLine = layout.lineCount() == 1 && layout.lineAt(0).naturalTextWidth() <= inner + 0.01;
            if (!oneLine) {
                const bool broken = BreaksAWord(layout, line.cells[c]);
                // What one line of it would need, beside what the column gives (millimetres).
                const double needs = QFontMetricsF(fontFor(line.kind), p.device()).horizontalAdvance(line.cells[c]) + 2 * m_geo.pad;
                const ReportColumn &col = m_tpl.bands[line.level].columns[c];
                const QString kind = line.kind == ReportLine::Kind::ColumnHeader ? QStringLiteral("header")
                                     : line.kind == ReportLine::Kind::Total      ? QStringLiteral("total")
                                                                                 : QStringLiteral("value");
                const QString cell = kind + QStringLiteral(" of ") + col.caption + QStringLiteral(" [") + col.field
                                     + QStringLiteral("]: ") + line.cells[c]
                                     + QStringLiteral(" (needs %1 mm, has %2 mm)")
                                           .arg(needs / m_geo.unitsPerMm, 0, 'f', 1)
                                           .arg(w[c] / m_geo.unitsPerMm, 0, 'f', 1);
                // Keyed by the full description, so a header repeated on each page, or the same
                // value in many rows, is listed once.
                m_wrapped.insert(cell, cell);
                if (broken)
                    m_brokenWords.insert(cell, cell);
            }
        }
        x += w[c];
    }
    // A header is ruled off below and a total above, so the rows stand between the two lines.
    const double left = line.level * m_geo.indent;
    if (line.kind == ReportLine::Kind::ColumnHeader)
        p.drawLine(QPointF(left, y + height), QPointF(left + width, y + height));
    else if (line.kind == ReportLine::Kind::Total)
        p.drawLine(QPointF(left, y), QPointF(left + width, y));
}

// Prints up to three parts at the left, centre and right of one line, each over the full page
// width, so long parts can overlap. The font size must match the one paint measures with, or the
// reserved height would be wrong.
double ReportPainter::drawPageLine(QPainter &p, const QStringList &parts, double y, int page, int pages) const
{
    QFont f;
    f.setPointSizeF(m_tpl.fontSize * 0.9);
    p.setFont(f);
    const double width = m_device->width();
    const double h = QFontMetricsF(f, p.device()).height();
    const Qt::Alignment aligns[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        p.drawText(QRectF(0, y, width, h), int(aligns[i] | Qt::AlignVCenter), expand(parts[i], page, pages));
    return h;
}

// Returns the number of pages, or 0 when the painter cannot start on the device. The records of
// wrapped cells are cleared first, so they describe this run alone.
int ReportPainter::paint(QPagedPaintDevice *device)
{
    m_device = device;
    m_wrapped.clear();
    m_brokenWords.clear();
    QPainter p;
    if (!p.begin(device))
        return 0;
    // At 1200 dpi this is about 47.2 units per millimetre.
    const double unitsPerMm = device->logicalDpiY() / 25.4;
    const double width = device->width(), height = device->height();
    // Comes before any lineHeight call, which reads the widths and the padding from m_geo.
    m_geo = layoutColumns(device, width, unitsPerMm);
    const double gap = kGapMm * unitsPerMm;

    QFont small;
    small.setPointSizeF(m_tpl.fontSize * 0.9);
    const double pageLineHeight = QFontMetricsF(small, device).height();
    QFont titleFont;
    titleFont.setPointSizeF(m_tpl.fontSize * 1.6);
    titleFont.setBold(true);
    // The page count is not known yet, because pagination itself needs the title's height; 1
    // stands in for it here, and the drawing below uses the real count.
    const QString title = expand(m_tpl.title, 1, 1);
    const double titleHeight = title.isEmpty() ? 0
        : QFontMetricsF(titleFont, device).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, title).height() + gap;

    // The builder leaves out the header of the outermost band, so it is made here, with the
    // default level 0, and drawn at the top of each page.
    ReportLine outerHeader;
    outerHeader.kind = ReportLine::Kind::ColumnHeader;
    for (const ReportColumn &c : m_tpl.bands[0].columns)
        outerHeader.cells << c.caption;
    const double outerHeaderHeight = lineHeight(p, outerHeader);

    // These heights must add up to what the drawing loop below advances by, or the rows would run
    // into the footer.
    const double top = (HasText(m_tpl.pageHeader) ? pageLineHeight + gap : 0) + outerHeaderHeight;
    const double bottom = HasText(m_tpl.pageFooter) ? pageLineHeight + gap : 0;
    // The title takes room on the first page only.
    const QList<Page> pages = paginate(p, height, top, bottom, titleHeight);
    const int count = pages.size();

    for (int n = 0; n < count; ++n) {
        // Beginning the painter has already opened the first page.
        if (n > 0)
            device->newPage();
        double y = 0;
        if (HasText(m_tpl.pageHeader))
            y += drawPageLine(p, m_tpl.pageHeader, y, n + 1, count) + gap;
        if (n == 0 && !title.isEmpty()) {
            p.setFont(titleFont);
            // titleHeight includes the gap below the title, which is not part of the text's own
            // box.
            const QRectF r(0, y, width, titleHeight - gap);
            p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, expand(m_tpl.title, 1, count));
            y += titleHeight;
        }
        drawLine(p, outerHeader, y, outerHeaderHeight);
        y += outerHeaderHeight;
        for (int i : pages[n].lines) {
            const double h = lineHeight(p, m_lines[i]);
            drawLine(p, m_lines[i], y, h);
            y += h;
        }
        // Placed from the bottom edge, not from y, so the footer stands at the same height on a
        // page that is only partly filled.
        if (HasText(m_tpl.pageFooter))
            drawPageLine(p, m_tpl.pageFooter, height - pageLineHeight, n + 1, count);
    }
    p.end();
    return count;
}
