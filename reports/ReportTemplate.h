// A report template (.apt): title, page header and footer, and one band of columns per level of
// data. The format is described in app/Reports/README.md.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct ReportColumn {
    QString field;
    QString caption;
    double widthMm = 20;
    Qt::Alignment align = Qt::AlignLeft;
    int decimals = -1; // numbers print with this many decimals; -1 prints values as they are
};

struct ReportTotal {
    enum class Kind { Count, Sum };
    Kind kind = Kind::Count;
    QString field;
};

struct ReportBand {
    QString dataSet;
    QList<ReportColumn> columns;
    QList<ReportTotal> totals;
};

struct ReportTemplate {
    QString title;
    bool landscape = false;
    double fontSize = 9;
    QStringList pageHeader; // left, centre, right
    QStringList pageFooter;
    QString totalCaption;
    QList<ReportBand> bands; // outermost level first

    // Reads a template file; false with a reason in `error` when it cannot be read or is malformed.
    static bool Load(const QString &path, ReportTemplate *out, QString *error);
};
