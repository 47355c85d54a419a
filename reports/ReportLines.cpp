/*
 * Joins the report's data sets into one flat, ordered list of lines that the painter can lay out
 * without knowing the data. First bind resolves the names in the template to field indexes and
 * indexes detail rows by their relation key; then emitBand walks the master rows and calls itself
 * for the details of each. Header and total lines are put in around the details as it goes. The
 * walk relies on the bindings, so it runs only after bind has succeeded.
 */
#include "reports/ReportLines.h"

#include "core/NumberText.h"
#include "core/TextRules.h"

#include <QRegularExpression>

// When two fields differ only in case, the first one is found.
int ReportDataSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// One bad part refuses the whole text, and the pairs read before it remain in the output, so a
// caller should drop them on false. An empty text gives false too.
bool ReportRelation::Parse(const QString &text, QList<QPair<QString, QString>> *pairs)
{
    pairs->clear();
    // The word "and" separates only with space on both sides, so a field name that contains those
    // letters is not cut.
    static const QRegularExpression separator(QStringLiteral("\\s*,\\s*|\\s+and\\s+"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (const QString &part : text.split(separator, Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        // Refuses a part without "=" (-1) as well as one that starts with it (0).
        if (eq <= 0)
            return false;
        const QString m = part.left(eq).trimmed(), d = part.mid(eq + 1).trimmed();
        if (m.isEmpty() || d.isEmpty())
            return false;
        pairs->append({m, d});
    }
    return !pairs->isEmpty();
}

QString ReportText(const QVariant &value) { return ValueToText(value); }

// Keeps references, not copies: the template, the data sets and the relations must outlive the
// builder and stay unchanged while it builds.
ReportLineBuilder::ReportLineBuilder(const ReportTemplate &tpl, const QMap<QString, ReportDataSet> &dataSets,
                                     const QList<ReportRelation> &relations)
    : m_tpl(tpl), m_dataSets(dataSets), m_relations(relations)
{
}

// Resolves each band against the data once, so that emitting rows works with indexes alone. It
// stops at the first mismatch with a message that names it, and the bindings made so far are then
// not used.
bool ReportLineBuilder::bind(QString *error)
{
    m_bind.clear();
    for (int level = 0; level < m_tpl.bands.size(); ++level) {
        const ReportBand &band = m_tpl.bands[level];
        const auto it = m_dataSets.constFind(band.dataSet.toLower());
        if (it == m_dataSets.constEnd()) {
            *error = QStringLiteral("no data set named ") + band.dataSet;
            return false;
        }
        BandBinding b;
        b.data = &it.value();
        for (const ReportColumn &col : band.columns) {
            const int f = b.data->fieldIndex(col.field);
            if (f < 0) {
                *error = QStringLiteral("data set %1 has no field %2").arg(band.dataSet, col.field);
                return false;
            }
            b.columnFields << f;
        }
        // A total is printed under its column, so one whose field has no column in the band would
        // have no place to stand.
        for (const ReportTotal &t : band.totals) {
            bool shown = false;
            for (const ReportColumn &col : band.columns)
                shown = shown || col.field.compare(t.field, Qt::CaseInsensitive) == 0;
            if (!shown) {
                *error = QStringLiteral("a total of %1 names %2, which is no column of it").arg(band.dataSet, t.field);
                return false;
            }
        }
        // Each detail band joins to the band just above it, whose binding is already in m_bind
        // because the levels are taken in order. If several relations fit the same two sets, the
        // last one added is used.
        if (level > 0) {
            const QString master = m_tpl.bands[level - 1].dataSet;
            const ReportRelation *rel = nullptr;
            for (const ReportRelation &r : m_relations)
                if (r.master.compare(master, Qt::CaseInsensitive) == 0
                    && r.detail.compare(band.dataSet, Qt::CaseInsensitive) == 0)
                    rel = &r;
            if (!rel) {
                *error = QStringLiteral("no relation between %1 and %2").arg(master, band.dataSet);
                return false;
            }
            for (const auto &pair : rel->pairs) {
                const int mf = m_bind[level - 1].data->fieldIndex(pair.first);
                const int df = b.data->fieldIndex(pair.second);
                if (mf < 0 || df < 0) {
                    *error = QStringLiteral("the relation %1=%2 names a missing field").arg(pair.first, pair.second);
                    return false;
                }
                b.relationToUpper.append({mf, df});
            }
            // Detail rows indexed once by their relation fields, so each master finds its own
            // without a pass over every detail row.
            for (int i = 0; i < b.data->rows.size(); ++i) {
                // Keys are made of printed text, as in detailRows, so the two fields may differ in
                // type as long as their text agrees. Pairs keep the same order on both sides.
                QStringList key;
                for (const auto &pair : b.relationToUpper)
                    key << ReportText(b.data->rows[i].value(pair.second));
                b.rowsByKey[key] << i;
            }
        }
        m_bind << b;
    }
    return true;
}

// Relies on the template having at least one band. If that band has no rows but has totals, a
// total line still comes out, with counts and sums of 0.
bool ReportLineBuilder::build(QList<ReportLine> *lines, QString *error)
{
    lines->clear();
    if (!bind(error))
        return false;
    QVector<int> all(m_bind[0].data->rows.size());
    for (int i = 0; i < all.size(); ++i)
        all[i] = i;
    emitBand(0, all, lines);
    if (!m_tpl.bands[0].totals.isEmpty())
        lines->append(totals(0, all));
    return true;
}

// Goes depth first, so each master is followed directly by its own details. For two bands with
// totals on the second, a master with two details gives Row 0, ColumnHeader 1, Row 1, Row 1, Total
// 1.
void ReportLineBuilder::emitBand(int level, const QVector<int> &rows, QList<ReportLine> *lines) const
{
    const BandBinding &b = m_bind[level];
    const bool hasDetail = level + 1 < m_bind.size();
    for (int r : rows) {
        ReportLine line;
        line.kind = ReportLine::Kind::Row;
        line.level = level;
        for (int c = 0; c < b.columnFields.size(); ++c)
            line.cells << CellText(m_tpl.bands[level].columns[c], b.data->rows[r].value(b.columnFields[c]));
        lines->append(line);
        if (!hasDetail)
            continue;
        // A master without details prints alone, without an empty detail header or total.
        const QVector<int> details = detailRows(level + 1, r);
        if (details.isEmpty())
            continue;
        lines->append(header(level + 1));
        emitBand(level + 1, details, lines);
        if (!m_tpl.bands[level + 1].totals.isEmpty())
            lines->append(totals(level + 1, details));
    }
}

// Gives the matching rows in data set order, or an empty list when no detail has the master's key.
QVector<int> ReportLineBuilder::detailRows(int level, int masterRow) const
{
    const BandBinding &b = m_bind[level];
    const QVector<QVariant> &master = m_bind[level - 1].data->rows[masterRow];
    QStringList key;
    for (const auto &pair : b.relationToUpper)
        key << ReportText(master.value(pair.first));
    return b.rowsByKey.value(key);
}

ReportLine ReportLineBuilder::header(int level) const
{
    ReportLine line;
    line.kind = ReportLine::Kind::ColumnHeader;
    line.level = level;
    for (const ReportColumn &col : m_tpl.bands[level].columns)
        line.cells << col.caption;
    return line;
}

namespace {

// Decimal places of a number's text, so that sums print as the values do (at most 4).
int DecimalsOf(const QString &text)
{
    const int dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : qMin(4, int(text.size() - dot - 1));
}

} // namespace

QString CellText(const ReportColumn &column, const QVariant &value)
{
    const QString text = ReportText(value);
    // A column with decimals rounds its numbers (a stored 0.166666666666667 prints as 0.17); other
    // texts in it, such as a day's marker, print as they are.
    if (column.decimals < 0 || !IsNumeric(text.trimmed()))
        return text;
    return FixedNumberText(Val(text.trimmed()), column.decimals);
}

// Makes one cell per column, empty where no total applies, so the figures stay under their
// columns. A count is the number of rows given, whatever their values.
ReportLine ReportLineBuilder::totals(int level, const QVector<int> &rows) const
{
    const ReportBand &band = m_tpl.bands[level];
    const BandBinding &b = m_bind[level];
    ReportLine line;
    line.kind = ReportLine::Kind::Total;
    line.level = level;
    for (int c = 0; c < band.columns.size(); ++c) {
        QString cell;
        for (const ReportTotal &t : band.totals) {
            if (t.field.compare(band.columns[c].field, Qt::CaseInsensitive) != 0)
                continue;
            if (t.kind == ReportTotal::Kind::Count) {
                cell = QString::number(rows.size());
            } else {
                double sum = 0;
                int decimals = 0;
                for (int r : rows) {
                    // Sums the figures as printed, not as stored, so the total agrees with what
                    // the reader can add up: three values of 0.1667 shown with two decimals give 3
                    // x 0.17 = 0.51, not 0.50.
                    const QString text = CellText(band.columns[c], b.data->rows[r].value(b.columnFields[c])).trimmed();
                    sum += Val(text);
                    decimals = qMax(decimals, DecimalsOf(text));
                }
                // Takes the most decimals seen among the rows: 1.5 and 2.25 give 3.75.
                cell = QString::number(sum, 'f', decimals);
            }
        }
        line.cells << cell;
    }
    // The caption says what the figures are; a figure of the first column follows it there, rather
    // than standing alone under the rows.
    if (!line.cells.isEmpty())
        line.cells[0] = line.cells[0].isEmpty() || m_tpl.totalCaption.isEmpty()
                            ? m_tpl.totalCaption + line.cells[0]
                            : m_tpl.totalCaption + QStringLiteral(": ") + line.cells[0];
    return line;
}
