// Lays a report's lines out on pages and paints them onto a printer or PDF writer: page header,
// the title on the first page, the outer band's column header on every page, lines, page footer.
#pragma once

#include "platform/ReportLines.h"
#include "platform/ReportTemplate.h"

#include <QMap>
#include <QString>

class QPagedPaintDevice;
class QPainter;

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

private:
    struct Geometry {
        double indent = 0;        // per level, device units
        QVector<QVector<double>> widths; // per band, per column
        double pad = 0;
    };
    struct Page {
        QList<int> lines;
    };

    Geometry layoutColumns(double pageWidth, double unitsPerMm) const;
    double lineHeight(const QPainter &p, const ReportLine &line) const;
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
};
