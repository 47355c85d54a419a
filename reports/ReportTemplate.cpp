/*
 * Reads a report template from an ini file into a ReportTemplate. Load takes the page settings
 * from the Report section, then walks the sections Band1, Band2 and so on, and in each the
 * numbered Column and Total keys, whose values the helpers split at '|' and check. Each numbering
 * ends at the first missing number, so a gap hides what follows it without an error. The template
 * is built in a local object and copied to the caller only once everything has parsed, so a failed
 * load leaves the caller's object as it was.
 */
#include "reports/ReportTemplate.h"

#include "platform/IniFile.h"

#include <QFileInfo>

namespace {

constexpr int kMaxColumnWidthMm = 1000;
constexpr int kMaxDecimals = 6;

QStringList SplitParts(const QString &value)
{
    // Empty parts are kept because the parsers find a part by its position: in "Name||30" the
    // width is still part 2. An empty value gives one empty part, not an empty list.
    QStringList parts = value.split(QLatin1Char('|'));
    for (QString &p : parts)
        p = p.trimmed();
    return parts;
}

// "Left|Centre|Right" of a page line; fewer parts leave the rest empty.
QStringList ThreeParts(const QString &value)
{
    QStringList parts = value.isEmpty() ? QStringList() : SplitParts(value);
    while (parts.size() < 3)
        parts << QString();
    return parts.mid(0, 3);
}

// Case does not matter, and an empty part means left, so a column may leave its alignment out. An
// unknown word leaves `align` unchanged.
bool ParseAlign(const QString &text, Qt::Alignment *align)
{
    const QString t = text.toLower();
    if (t.isEmpty() || t == QLatin1String("left"))
        *align = Qt::AlignLeft;
    else if (t == QLatin1String("center") || t == QLatin1String("centre"))
        *align = Qt::AlignHCenter;
    else if (t == QLatin1String("right"))
        *align = Qt::AlignRight;
    else
        return false;
    return true;
}

// The parts are field, caption, width, alignment and decimals; only the field is required. "Name"
// alone keeps the defaults of ReportColumn: 20 mm, left, decimals -1. On failure `col` may be
// partly filled, so the caller must discard it.
bool ParseColumn(const QString &value, ReportColumn *col, QString *error)
{
    const QStringList p = SplitParts(value);
    if (p.isEmpty() || p[0].isEmpty()) {
        *error = QStringLiteral("a column names no field: ") + value;
        return false;
    }
    col->field = p[0];
    col->caption = p.value(1);
    if (p.size() > 2 && !p[2].isEmpty()) {
        bool ok = false;
        // The range test below is written as a negation because every comparison with NaN is
        // false: asking for "< 0 or > maximum" instead would let "nan" through.
        col->widthMm = p[2].toDouble(&ok);
        // "inf", "nan" or a huge width would squeeze every other column to nothing.
        if (!ok || !(col->widthMm >= 0 && col->widthMm <= kMaxColumnWidthMm)) {
            *error = QStringLiteral("a column width must be a number of millimetres from 0 to %1: ").arg(kMaxColumnWidthMm)
                     + value;
            return false;
        }
    }
    if (!ParseAlign(p.value(3), &col->align)) {
        *error = QStringLiteral("unknown alignment: ") + value;
        return false;
    }
    if (p.size() > 4 && !p[4].isEmpty()) {
        bool ok = false;
        // A fraction such as "2.5" is refused, and so is a written "-1": to print values as they
        // are, the part must be left empty.
        col->decimals = p[4].toInt(&ok);
        if (!ok || col->decimals < 0 || col->decimals > kMaxDecimals) {
            *error = QStringLiteral("decimals must be a whole number from 0 to %1: ").arg(kMaxDecimals) + value;
            return false;
        }
    }
    return true;
}

// "Sum|Amount" gives a Sum over Amount. Count needs a field as well, and parts after the second
// are ignored.
bool ParseTotal(const QString &value, ReportTotal *total, QString *error)
{
    const QStringList p = SplitParts(value);
    const QString kind = p.value(0).toLower();
    if (kind == QLatin1String("count"))
        total->kind = ReportTotal::Kind::Count;
    else if (kind == QLatin1String("sum"))
        total->kind = ReportTotal::Kind::Sum;
    else {
        *error = QStringLiteral("a total is neither Count nor Sum: ") + value;
        return false;
    }
    total->field = p.value(1);
    if (total->field.isEmpty()) {
        *error = QStringLiteral("a total names no field: ") + value;
        return false;
    }
    return true;
}

} // namespace

bool ReportTemplate::Load(const QString &path, ReportTemplate *out, QString *error)
{
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("no such file: ") + path;
        return false;
    }
    const IniFile ini(path);
    ReportTemplate t;
    t.title = ini.read(QStringLiteral("Report"), QStringLiteral("Title"));
    // Any value other than "landscape", a missing one included, means portrait and is not an
    // error.
    t.landscape = ini.read(QStringLiteral("Report"), QStringLiteral("Orientation")).toLower()
                  == QLatin1String("landscape");
    const QString size = ini.read(QStringLiteral("Report"), QStringLiteral("FontSize"));
    if (!size.isEmpty()) {
        bool ok = false;
        t.fontSize = size.toDouble(&ok);
        if (!ok || t.fontSize < 4 || t.fontSize > 72) {
            *error = QStringLiteral("FontSize must lie between 4 and 72: ") + size;
            return false;
        }
    }
    t.pageHeader = ThreeParts(ini.read(QStringLiteral("Report"), QStringLiteral("PageHeader")));
    t.pageFooter = ThreeParts(ini.read(QStringLiteral("Report"), QStringLiteral("PageFooter")));
    t.totalCaption = ini.read(QStringLiteral("Report"), QStringLiteral("TotalCaption"));

    // The band number sets the nesting: Band1 becomes the outermost level in `bands`.
    for (int b = 1;; ++b) {
        const QString section = QStringLiteral("Band%1").arg(b);
        if (!ini.sections().contains(section, Qt::CaseInsensitive))
            break;
        ReportBand band;
        band.dataSet = ini.read(section, QStringLiteral("DataSet"));
        if (band.dataSet.isEmpty()) {
            *error = section + QStringLiteral(" names no data set");
            return false;
        }
        // With Column1, Column2 and Column4 present, the band gets two columns.
        for (int c = 1; ini.contains(section, QStringLiteral("Column%1").arg(c)); ++c) {
            ReportColumn col;
            if (!ParseColumn(ini.read(section, QStringLiteral("Column%1").arg(c)), &col, error))
                return false;
            band.columns << col;
        }
        if (band.columns.isEmpty()) {
            *error = section + QStringLiteral(" has no columns");
            return false;
        }
        for (int n = 1; ini.contains(section, QStringLiteral("Total%1").arg(n)); ++n) {
            ReportTotal total;
            if (!ParseTotal(ini.read(section, QStringLiteral("Total%1").arg(n)), &total, error))
                return false;
            band.totals << total;
        }
        t.bands << band;
    }
    if (t.bands.isEmpty()) {
        *error = QStringLiteral("the template has no [Band1]");
        return false;
    }
    *out = t;
    return true;
}
