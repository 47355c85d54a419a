// The report's lines before layout: data sets joined band by band through their relations into
// master rows, detail headers, detail rows and totals.
#pragma once

#include "reports/ReportTemplate.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct ReportDataSet {
    QStringList fields;
    QVector<QVector<QVariant>> rows;
    int fieldIndex(const QString &name) const; // case-insensitive; -1 when missing
};

// Rows of `detail` belong to a row of `master` when every pair of fields holds equal values.
struct ReportRelation {
    QString master;
    QString detail;
    QList<QPair<QString, QString>> pairs; // master field, detail field

    // "a=b" or "a=b,c=d" (also "a=b and c=d"); false when the text holds no pair.
    static bool Parse(const QString &text, QList<QPair<QString, QString>> *pairs);
};

struct ReportLine {
    enum class Kind { ColumnHeader, Row, Total };
    Kind kind = Kind::Row;
    int level = 0;     // band index
    QStringList cells; // one per column of the band
};

class ReportLineBuilder {
public:
    ReportLineBuilder(const ReportTemplate &tpl, const QMap<QString, ReportDataSet> &dataSets,
                      const QList<ReportRelation> &relations);

    // Checks that every band's data set, relation and field exists, then builds the lines.
    // The header of band 0 is not among them: it repeats on every page.
    bool build(QList<ReportLine> *lines, QString *error);

private:
    struct BandBinding {
        const ReportDataSet *data = nullptr;
        QVector<int> columnFields;              // field index per column
        QVector<QPair<int, int>> relationToUpper; // upper field, own field
        QHash<QStringList, QVector<int>> rowsByKey; // own rows by their relation fields, in order
    };

    bool bind(QString *error);
    void emitBand(int level, const QVector<int> &rows, QList<ReportLine> *lines) const;
    ReportLine header(int level) const;
    ReportLine totals(int level, const QVector<int> &rows) const;
    QVector<int> detailRows(int level, int masterRow) const;

    const ReportTemplate &m_tpl;
    const QMap<QString, ReportDataSet> &m_dataSets;
    const QList<ReportRelation> &m_relations;
    QVector<BandBinding> m_bind;
};

// A value as the report prints it: empty for null, dates as "yyyy-MM-dd[ HH:mm:ss]".
QString ReportText(const QVariant &value);
// The same in a column, numbers rounded to the column's decimals when it has them.
QString CellText(const ReportColumn &column, const QVariant &value);
