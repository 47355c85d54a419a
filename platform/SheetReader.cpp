#include "platform/SheetReader.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <cmath>

int SheetReader::XlsTimeoutMs = 60000;

namespace {

QString g_xlsReader;

// One value of the used range as it was read: its place and text.
struct CellText {
    int row, col;
    QString text;
};

// The used range of the cells read: the bounding box of those holding a value.
bool BuildRange(const QVector<CellText> &cells, SheetRange *out)
{
    out->rows = out->cols = 0;
    out->cells.clear();
    if (cells.isEmpty())
        return true;
    int top = cells.first().row, bottom = top, left = cells.first().col, right = left;
    for (const CellText &c : cells) {
        top = qMin(top, c.row);
        bottom = qMax(bottom, c.row);
        left = qMin(left, c.col);
        right = qMax(right, c.col);
    }
    const qint64 size = qint64(bottom - top + 1) * (right - left + 1);
    if (size > SheetReader::kMostCells * 4)
        return false;
    out->rows = bottom - top + 1;
    out->cols = right - left + 1;
    out->cells = QVector<QString>(int(size));
    for (const CellText &c : cells)
        out->cells[(c.row - top) * out->cols + (c.col - left)] = c.text;
    return true;
}

QString Unescape(const QByteArray &bytes)
{
    if (!bytes.contains('\\'))
        return QString::fromUtf8(bytes);
    QByteArray plain;
    plain.reserve(bytes.size());
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\\' || i + 1 == bytes.size()) {
            plain += c;
            continue;
        }
        const char n = bytes.at(++i);
        plain += n == 't' ? '\t' : n == 'r' ? '\r' : n == 'n' ? '\n' : n;
    }
    return QString::fromUtf8(plain);
}

QString NumberText(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

// ---- .xlsx ----

enum class DateKind { None, Date, DateTime, Time };

// Whether a number format shows a date or time: the built-in ids, or a code with date or time
// letters outside quoted text, brackets and escaped characters.
DateKind FormatKind(int id, const QString &code)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return DateKind::Date;
    if (id == 22)
        return DateKind::DateTime;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return DateKind::Time;
    if (code.isEmpty())
        return DateKind::None;
    bool date = false, time = false, quoted = false, bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (bracket) {
            bracket = c != QLatin1Char(']');
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = true;
        else if (c == QLatin1Char('['))
            bracket = true;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            ++i;
        else if (c == QLatin1Char('y') || c == QLatin1Char('d') || c == QLatin1Char('m'))
            date = true;
        else if (c == QLatin1Char('h') || c == QLatin1Char('s'))
            time = true;
    }
    if (date && time)
        return DateKind::DateTime;
    if (time)
        return DateKind::Time;
    return date ? DateKind::Date : DateKind::None;
}

QString DateText(double serial, DateKind kind, bool date1904)
{
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const double days = std::floor(serial);
    qint64 seconds = qint64(std::llround((serial - days) * 86400.0));
    QDate d = epoch.addDays(qint64(days));
    if (seconds >= 86400) {
        seconds -= 86400;
        d = d.addDays(1);
    }
    const QTime t = QTime(0, 0).addSecs(int(seconds));
    switch (kind) {
    case DateKind::Date:
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    case DateKind::Time:
        return t.toString(QStringLiteral("HH:mm:ss"));
    default:
        return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
    }
}

// An opened package; the parts read from it count against one byte budget.
class Package {
public:
    explicit Package(const QString &path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Package()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    bool ok() const { return m_zip != nullptr; }
    bool overBudget() const { return m_over; }
    // The part's bytes; false when it is missing or damaged (or the budget is spent).
    bool Read(const QString &name, QByteArray *out)
    {
        out->clear();
        if (!m_zip || unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK)
            return false;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        if (qint64(info.uncompressed_size) > m_budget) {
            m_over = true;
            return false;
        }
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        char buffer[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            m_budget -= n;
            if (m_budget < 0) {
                m_over = true;
                unzCloseCurrentFile(m_zip);
                return false;
            }
            out->append(buffer, n);
        }
        // A damaged entry reads short or fails its checksum here.
        return unzCloseCurrentFile(m_zip) == UNZ_OK && n == 0;
    }

private:
    unzFile m_zip;
    qint64 m_budget = SheetReader::kMostBytes;
    bool m_over = false;
};

// "B12" -> row 11, column 1; false when it is no cell reference.
bool CellPlace(const QStringView ref, int *row, int *col)
{
    int i = 0, c = 0, r = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        c = c * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        if (c > 16384)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    for (; i < ref.size(); ++i) {
        if (!ref.at(i).isDigit())
            return false;
        r = r * 10 + ref.at(i).digitValue();
        if (r > 1048576)
            return false;
    }
    if (r == 0)
        return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

// The text of an element with runs (shared or inline strings): every <t> but the phonetic ones.
QString RunText(QXmlStreamReader &xml)
{
    QString text;
    int phonetic = 0;
    const QString end = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

} // namespace

QString SheetReader::XlsReaderPath()
{
    if (!g_xlsReader.isEmpty())
        return g_xlsReader;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/VelmoraXlsRead");
}

void SheetReader::SetXlsReaderPath(const QString &path) { g_xlsReader = path; }

bool SheetReader::Fail(Fault fault, const QString &detail)
{
    m_fault = fault;
    m_detail = detail;
    return false;
}

bool SheetReader::Open(const QString &path)
{
    m_path = path;
    m_names.clear();
    m_sheetFiles.clear();
    m_fault = Fault::None;
    m_detail.clear();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return Fail(Fault::Missing);
    const QByteArray head = file.read(65536);
    file.close();
    if (head.startsWith(QByteArray("PK\x03\x04", 4))) {
        m_xlsx = true;
        return OpenXlsx();
    }
    if (head.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) {
        // A protected .xlsx is such a container with the workbook encrypted inside.
        if (head.contains(QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e", 31)))
            return Fail(Fault::Password);
        m_xlsx = false;
        return OpenXls();
    }
    return Fail(Fault::NotWorkbook);
}

bool SheetReader::ReadSheet(int index, SheetRange *out)
{
    m_fault = Fault::None;
    if (!QFileInfo(m_path).isFile())
        return Fail(Fault::Missing);
    if (index < 0 || index >= m_names.size())
        return Fail(Fault::Damaged);
    return m_xlsx ? ReadXlsx(index, out) : ReadXls(index, out);
}

namespace {
// Runs the child program; its lines, or the fault.
bool RunXlsReader(const QStringList &args, QList<QByteArray> *lines, SheetReader::Fault *fault)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(SheetReader::XlsReaderPath(), args);
    if (!child.waitForStarted(10000)) {
        *fault = SheetReader::Fault::Damaged;
        return false;
    }
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    // The output is read as it comes, so that a large sheet never fills the pipe.
    while (child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(200);
        output += child.readAllStandardOutput();
        if (output.size() > SheetReader::kMostBytes || clock.elapsed() > SheetReader::XlsTimeoutMs) {
            child.kill();
            child.waitForFinished(5000);
            *fault = output.size() > SheetReader::kMostBytes ? SheetReader::Fault::TooLarge : SheetReader::Fault::Damaged;
            return false;
        }
    }
    output += child.readAllStandardOutput();
    *lines = output.split('\n');
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    for (const QByteArray &line : *lines) {
        if (!line.startsWith("ERR\t"))
            continue;
        const QByteArray reason = line.mid(4);
        *fault = reason == "password" ? SheetReader::Fault::Password
                 : reason == "limit"  ? SheetReader::Fault::TooLarge
                                      : SheetReader::Fault::Damaged;
        return false;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || lines->isEmpty() || lines->first() != "OK") {
        *fault = SheetReader::Fault::Damaged;
        return false;
    }
    lines->removeFirst();
    return true;
}
} // namespace

bool SheetReader::OpenXls()
{
    QList<QByteArray> lines;
    Fault fault = Fault::None;
    if (!RunXlsReader({m_path, QStringLiteral("names")}, &lines, &fault))
        return Fail(fault);
    for (const QByteArray &line : lines)
        if (line.startsWith("S\t"))
            m_names << Unescape(line.mid(2));
    if (m_names.isEmpty())
        return Fail(Fault::NoSheets);
    return true;
}

bool SheetReader::ReadXls(int index, SheetRange *out)
{
    QList<QByteArray> lines;
    Fault fault = Fault::None;
    if (!RunXlsReader({m_path, QStringLiteral("sheet"), QString::number(index), QString::number(kMostCells)}, &lines, &fault))
        return Fail(fault);
    QVector<CellText> cells;
    cells.reserve(lines.size());
    for (const QByteArray &line : lines) {
        if (!line.startsWith("C\t"))
            continue;
        const int a = line.indexOf('\t', 2), b = a < 0 ? -1 : line.indexOf('\t', a + 1);
        if (b < 0)
            return Fail(Fault::Damaged);
        cells.append({line.mid(2, a - 2).toInt(), line.mid(a + 1, b - a - 1).toInt(), Unescape(line.mid(b + 1))});
    }
    if (!BuildRange(cells, out))
        return Fail(Fault::TooLarge);
    return true;
}

bool SheetReader::OpenXlsx()
{
    Package zip(m_path);
    if (!zip.ok())
        return Fail(Fault::Damaged);
    QByteArray workbook, rels;
    if (!zip.Read(QStringLiteral("xl/workbook.xml"), &workbook) || !zip.Read(QStringLiteral("xl/_rels/workbook.xml.rels"), &rels))
        return Fail(zip.overBudget() ? Fault::TooLarge : Fault::Damaged);
    QHash<QString, QString> targets;
    QXmlStreamReader r(rels);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("Relationship"))
            targets.insert(r.attributes().value(QLatin1String("Id")).toString(), r.attributes().value(QLatin1String("Target")).toString());
    }
    if (r.hasError())
        return Fail(Fault::Damaged);
    QXmlStreamReader w(workbook);
    while (!w.atEnd()) {
        w.readNext();
        if (!w.isStartElement() || w.name() != QLatin1String("sheet"))
            continue;
        QString id;
        for (const QXmlStreamAttribute &a : w.attributes())
            if (a.name() == QLatin1String("id"))
                id = a.value().toString();
        QString target = targets.value(id);
        if (target.isEmpty())
            return Fail(Fault::Damaged);
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        m_names << w.attributes().value(QLatin1String("name")).toString();
        m_sheetFiles << target;
    }
    if (w.hasError())
        return Fail(Fault::Damaged);
    if (m_names.isEmpty())
        return Fail(Fault::NoSheets);
    return true;
}

bool SheetReader::ReadXlsx(int index, SheetRange *out)
{
    Package zip(m_path);
    if (!zip.ok())
        return Fail(Fault::Damaged);
    QByteArray workbook, strings, styles, sheet;
    if (!zip.Read(QStringLiteral("xl/workbook.xml"), &workbook))
        return Fail(zip.overBudget() ? Fault::TooLarge : Fault::Damaged);
    const bool date1904 = workbook.contains("date1904=\"1\"") || workbook.contains("date1904=\"true\"");
    // Shared strings and styles are optional parts; present, they must read.
    QVector<QString> shared;
    if (zip.Read(QStringLiteral("xl/sharedStrings.xml"), &strings)) {
        QXmlStreamReader x(strings);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                shared.append(RunText(x));
        }
        if (x.hasError())
            return Fail(Fault::Damaged);
    } else if (zip.overBudget()) {
        return Fail(Fault::TooLarge);
    }
    QVector<DateKind> styleKinds;
    if (zip.Read(QStringLiteral("xl/styles.xml"), &styles)) {
        QHash<int, QString> codes;
        QXmlStreamReader x(styles);
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("numFmt"))
                    codes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                 x.attributes().value(QLatin1String("formatCode")).toString());
                else if (x.name() == QLatin1String("cellXfs"))
                    inXfs = true;
                else if (inXfs && x.name() == QLatin1String("xf")) {
                    const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                    styleKinds.append(FormatKind(id, codes.value(id)));
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                inXfs = false;
            }
        }
        if (x.hasError())
            return Fail(Fault::Damaged);
    } else if (zip.overBudget()) {
        return Fail(Fault::TooLarge);
    }
    if (!zip.Read(m_sheetFiles.at(index), &sheet))
        return Fail(zip.overBudget() ? Fault::TooLarge : Fault::Damaged);

    QVector<CellText> cells;
    QXmlStreamReader x(sheet);
    int nextRow = 0, nextCol = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            const QStringView r = x.attributes().value(QLatin1String("r"));
            bool ok = false;
            const int row = r.toInt(&ok);
            nextRow = ok && row > 0 ? row - 1 : nextRow + 1;
            nextCol = 0;
            continue;
        }
        if (x.name() != QLatin1String("c"))
            continue;
        const QXmlStreamAttributes a = x.attributes();
        int row = nextRow, col = nextCol;
        const QStringView ref = a.value(QLatin1String("r"));
        if (!ref.isEmpty() && !CellPlace(ref, &row, &col))
            return Fail(Fault::Damaged);
        nextCol = col + 1;
        const QString type = a.value(QLatin1String("t")).toString();
        const int style = a.value(QLatin1String("s")).toInt();
        QString value;
        bool hasValue = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.name() == QLatin1String("c"))
                break;
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("v")) {
                value = x.readElementText();
                hasValue = true;
            } else if (x.name() == QLatin1String("is")) {
                value = RunText(x);
                hasValue = true;
            }
        }
        if (!hasValue)
            continue;
        QString text;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = value.toInt(&ok);
            if (!ok || i < 0 || i >= shared.size())
                return Fail(Fault::Damaged);
            text = shared.at(i);
        } else if (type == QLatin1String("b")) {
            text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str") || type == QLatin1String("e")) {
            text = value;
        } else {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok) {
                text = value;
            } else {
                const DateKind kind = style >= 0 && style < styleKinds.size() ? styleKinds.at(style) : DateKind::None;
                text = kind == DateKind::None || number < 0 || number > 2958465 ? NumberText(number) : DateText(number, kind, date1904);
            }
        }
        if (text.isEmpty())
            continue;
        if (cells.size() >= kMostCells)
            return Fail(Fault::TooLarge);
        cells.append({row, col, text});
    }
    if (x.hasError())
        return Fail(Fault::Damaged);
    if (!BuildRange(cells, out))
        return Fail(Fault::TooLarge);
    return true;
}
