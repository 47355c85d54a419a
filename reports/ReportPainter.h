// Lays a report's lines out on pages and paints them onto a printer or PDF writer: page header,
// the title on the first page, the outer band's column header on every page, lines, page footer.
#pragma once

#include "reports/ReportLines.h"
#include "reports/ReportTemplate.h"

#include <QMap>
#include <QString>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QTextLayout;

class ReportPainter {
public:
    // `variables` are the system variables by lower-cased name.
    ReportPainter(const ReportTemplate &tpl, const QList<ReportLine> &lines,
                  const QMap<QString, QString> &variables);

    // Sets the page layout of the device (A4, the template's orientation) before painting.
    void preparePage(QPagedPaintDevice *device) const;
    // Paints every page; returns the number of pages.
    int paint(QPagedPaintDevice *device);

    // A text with {Name} replaced by system variables and Page, Pages, Date, Time.
    QString expand(const QString &text, int page, int pages) const;

    // The cells of the last paint that did not stand on one line within their column, one
    // "header|value|total of caption [field]: text" each: nothing is cut (a long word breaks inside the column), but a
    // template whose column cannot hold its header or value shows here.
    QStringList wrappedCells() const { return m_wrapped.values(); }
    // Of those, the cells in which a line ends inside a word rather than at a space.
    QStringList brokenWordCells() const { return m_brokenWords.values(); }

private:
    struct Geometry {
        double indent = 0;        // per level, device units
        QVector<QVector<double>> widths; // per band, per column
        double pad = 0;
        double unitsPerMm = 1;
    };
    struct Page {
        QList<int> lines;
    };

    Geometry layoutColumns(const QPaintDevice *device, double pageWidth, double unitsPerMm) const;
    // Per column of a band, the advance of its widest word and of its widest text on one line,
    // among caption, rows and totals.
    struct TextNeeds {
        QVector<double> word, line;
    };
    TextNeeds textNeeds(const QPaintDevice *device, int level) const;
    // Room the columns leave on the page goes to the columns whose widest word does not fit, then
    // to those whose texts would wrap.
    void widenForWords(const QPaintDevice *device, int level, double room, const Geometry &g, QVector<double> *widths) const;
    double lineHeight(const QPainter &p, const ReportLine &line) const;
    // A cell's text laid out in its column: at word boundaries, and inside a word longer than the
    // column, so that no character falls outside. Gives the height the lines take. `layout` is
    // made with the line's font for the page's device.
    double layCell(QTextLayout &layout, const ReportLine &line, int column, double width) const;
    QList<Page> paginate(QPainter &p, double pageHeight, double fixedTop, double fixedBottom,
                         double firstPageExtra) const;
    void drawLine(QPainter &p, const ReportLine &line, double y, double height) const;
    double drawPageLine(QPainter &p, const QStringList &parts, double y, int page, int pages) const;
    QFont fontFor(ReportLine::Kind kind) const;

    const ReportTemplate &m_tpl;
    const QList<ReportLine> &m_lines;
    const QMap<QString, QString> &m_variables;
    Geometry m_geo;
    QPagedPaintDevice *m_device = nullptr;
    mutable QMap<QString, QString> m_wrapped; // by cell, so that a header repeated on every page counts once
    mutable QMap<QString, QString> m_brokenWords;
};
