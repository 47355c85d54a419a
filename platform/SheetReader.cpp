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
#include <cstring>

int SheetReader::XlsTimeoutMs = 60000;

namespace {

QString g_xlsReader;

// The used range, built as the cells come: a row-major grid over the bounding box of the cells
// holding a value so far, grown (or moved, for a cell above or left of it) as cells fall outside.
// Cells mostly come row by row, so the box mostly grows at its end.
class RangeBuilder {
public:
    // Room for `cells` up front (the sheet's own idea of its size), when it is a sane figure.
    void Reserve(qint64 cells)
    {
        if (cells > 0 && cells <= SheetReader::kMostCells * 4)
            m_cells.reserve(int(cells));
    }
    // False when the range grows beyond the limits.
    bool Add(int row, int col, const QString &text)
    {
        if (++m_count > SheetReader::kMostCells)
            return false;
        if (m_rows == 0) {
            m_top = row;
            m_left = col;
            m_rows = m_cols = 1;
            m_cells.resize(1);
        } else if (row < m_top || col < m_left || col >= m_left + m_cols) {
            if (!Reframe(qMin(m_top, row), qMin(m_left, col), qMax(m_top + m_rows - 1, row), qMax(m_left + m_cols - 1, col)))
                return false;
        } else if (row >= m_top + m_rows) {
            const qint64 size = qint64(row - m_top + 1) * m_cols;
            if (size > SheetReader::kMostCells * 4)
                return false;
            if (size > m_cells.capacity())
                m_cells.reserve(int(qMin(qMax(size, qint64(m_cells.capacity()) * 2), SheetReader::kMostCells * 4)));
            m_rows = row - m_top + 1;
            m_cells.resize(int(size));
        }
        m_cells[(row - m_top) * m_cols + (col - m_left)] = text;
        return true;
    }
    void Finish(SheetRange *out)
    {
        out->rows = m_rows;
        out->cols = m_cols;
        if (m_cells.capacity() > m_cells.size() + m_cells.size() / 4)
            m_cells.squeeze();
        out->cells = std::move(m_cells);
        *this = RangeBuilder();
    }

private:
    bool Reframe(int top, int left, int bottom, int right)
    {
        const int rows = bottom - top + 1, cols = right - left + 1;
        if (qint64(rows) * cols > SheetReader::kMostCells * 4)
            return false;
        QVector<QString> cells(rows * cols);
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_cols; ++c)
                cells[(r + m_top - top) * cols + (c + m_left - left)] = std::move(m_cells[r * m_cols + c]);
        m_cells = std::move(cells);
        m_top = top;
        m_left = left;
        m_rows = rows;
        m_cols = cols;
        return true;
    }

    int m_top = 0, m_left = 0, m_rows = 0, m_cols = 0;
    qint64 m_count = 0;
    QVector<QString> m_cells;
};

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
        out->reserve(qsizetype(info.uncompressed_size));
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


// ---- the cells of a worksheet ----

enum class CellType { Number, Shared, Boolean, Text };

CellType TypeOf(QLatin1String t)
{
    if (t == QLatin1String("s"))
        return CellType::Shared;
    if (t == QLatin1String("b"))
        return CellType::Boolean;
    if (t == QLatin1String("inlineStr") || t == QLatin1String("str") || t == QLatin1String("e"))
        return CellType::Text;
    return CellType::Number;
}

CellType TypeOf(QStringView t) { return TypeOf(QLatin1String(t.toLatin1())); }

// How a cell's value reads by its type and style: one rule for both ways of reading a sheet.
struct CellRules {
    const QVector<QString> &shared;
    const QVector<DateKind> &styleKinds;
    bool date1904;

    // False when the value names a shared string that is not there.
    bool Text(CellType type, int style, const QString &value, QString *text) const
    {
        switch (type) {
        case CellType::Shared: {
            bool ok = false;
            const int i = value.toInt(&ok);
            if (!ok || i < 0 || i >= shared.size())
                return false;
            *text = shared.at(i);
            return true;
        }
        case CellType::Boolean:
            *text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            return true;
        case CellType::Text:
            *text = value;
            return true;
        case CellType::Number:
            break;
        }
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok) {
            *text = value;
            return true;
        }
        const DateKind kind = style >= 0 && style < styleKinds.size() ? styleKinds.at(style) : DateKind::None;
        *text = kind == DateKind::None || number < 0 || number > 2958465 ? NumberText(number) : DateText(number, kind, date1904);
        return true;
    }
};

enum class Scan { Ok, Damaged, TooLarge, Unsure };

// The text of an element without markup inside: character references and the five entities
// replaced, line ends made "\n". False for any other entity.
bool DecodeText(const char *from, const char *to, QString *out)
{
    const qsizetype size = to - from;
    if (!memchr(from, '&', size_t(size)) && !memchr(from, '\r', size_t(size))) {
        *out = QString::fromUtf8(from, size);
        return true;
    }
    QByteArray bytes;
    bytes.reserve(size);
    for (const char *p = from; p < to; ++p) {
        if (*p == '\r') {
            bytes += '\n';
            if (p + 1 < to && p[1] == '\n')
                ++p;
            continue;
        }
        if (*p != '&') {
            bytes += *p;
            continue;
        }
        const char *semi = static_cast<const char *>(memchr(p, ';', size_t(to - p)));
        if (!semi)
            return false;
        const QByteArray name(p + 1, int(semi - p - 1));
        if (name == "lt")
            bytes += '<';
        else if (name == "gt")
            bytes += '>';
        else if (name == "amp")
            bytes += '&';
        else if (name == "quot")
            bytes += '"';
        else if (name == "apos")
            bytes += '\'';
        else if (name.startsWith('#')) {
            bool ok = false;
            const uint code = name.startsWith("#x") ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            if (!ok || code == 0 || code > 0x10FFFF)
                return false;
            const char32_t c = code;
            bytes += QString::fromUcs4(&c, 1).toUtf8();
        } else {
            return false;
        }
        p = semi;
    }
    *out = QString::fromUtf8(bytes);
    return true;
}

// "B12" in bytes -> row 11, column 1, as CellPlace; false when it is no cell reference.
bool CellPlaceBytes(const char *from, const char *to, int *row, int *col)
{
    int c = 0, r = 0;
    const char *p = from;
    for (; p < to && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')); ++p) {
        c = c * 26 + ((*p & ~0x20) - 'A' + 1);
        if (c > 16384)
            return false;
    }
    if (p == from || p == to)
        return false;
    for (; p < to; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        r = r * 10 + (*p - '0');
        if (r > 1048576)
            return false;
    }
    if (r == 0)
        return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

// Digits only -> their value; false for anything else (or too many digits).
bool PlainNumber(const char *from, const char *to, int *value)
{
    if (from == to || to - from > 9)
        return false;
    int v = 0;
    for (const char *p = from; p < to; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
    }
    *value = v;
    return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A worksheet part read straight from its bytes, the way the full reader below reads it (same
// elements by local name, same cell texts), but without a general XML reader's cost per cell.
// Unsure for what it leaves to that reader: an encoding other than UTF-8, character data
// sections, a document type, markup inside a value.
Scan ScanSheet(const QByteArray &xml, const CellRules &rules, RangeBuilder *range)
{
    const char *p = xml.constData(), *const end = p + xml.size();
    if (xml.startsWith("\xEF\xBB\xBF"))
        p += 3;
    if (end - p >= 2 && (p[0] == 0 || p[1] == 0 || uchar(p[0]) >= 0xFE))
        return Scan::Unsure;
    if (end - p >= 5 && memcmp(p, "<?xml", 5) == 0) {
        const char *close = static_cast<const char *>(memmem(p, size_t(end - p), "?>", 2));
        if (!close)
            return Scan::Damaged;
        const QByteArray declaration = QByteArray(p, int(close - p)).toLower();
        const int at = declaration.indexOf("encoding");
        if (at >= 0 && !declaration.mid(at).contains("utf-8"))
            return Scan::Unsure;
    }
    int nextRow = 0, nextCol = 0;
    bool inCell = false, inIs = false, hasValue = false;
    int row = 0, col = 0, style = 0, phonetic = 0, sharedIndex = -1;
    CellType type = CellType::Number;
    QString value, part;
    // Inside <v> or a <t> of an inline string: where its text began and the tag that ends it.
    const char *textFrom = nullptr;
    QByteArray textEnd;
    while (p < end) {
        const char *lt = static_cast<const char *>(memchr(p, '<', size_t(end - p)));
        if (!lt)
            break;
        p = lt + 1;
        if (p >= end)
            return Scan::Damaged;
        if (textFrom) {
            // Only the closing tag may follow a value's text.
            if (*p != '/')
                return Scan::Unsure;
            const char *close = static_cast<const char *>(memchr(p, '>', size_t(end - p)));
            if (!close)
                return Scan::Damaged;
            QByteArray name(p + 1, int(close - p - 1));
            name = name.trimmed();
            name = name.mid(name.lastIndexOf(':') + 1);
            if (name != textEnd)
                return Scan::Unsure;
            if (textEnd == "v") {
                // Most values are shared strings: their number is read without a text made.
                int index = 0;
                if (type == CellType::Shared && PlainNumber(textFrom, lt, &index)) {
                    sharedIndex = index;
                } else {
                    if (!DecodeText(textFrom, lt, &value))
                        return Scan::Unsure;
                    sharedIndex = -1;
                }
                hasValue = true;
            } else {
                if (!DecodeText(textFrom, lt, &part))
                    return Scan::Unsure;
                value += part;
            }
            textFrom = nullptr;
            p = close + 1;
            continue;
        }
        if (*p == '?') {
            const char *close = static_cast<const char *>(memmem(p, size_t(end - p), "?>", 2));
            if (!close)
                return Scan::Damaged;
            p = close + 2;
            continue;
        }
        if (*p == '!') {
            if (end - p < 3 || memcmp(p, "!--", 3) != 0)
                return Scan::Unsure;
            const char *close = static_cast<const char *>(memmem(p + 3, size_t(end - p - 3), "-->", 3));
            if (!close)
                return Scan::Damaged;
            p = close + 3;
            continue;
        }
        const bool closing = *p == '/';
        if (closing)
            ++p;
        const char *nameFrom = p;
        while (p < end && !IsSpace(*p) && *p != '>' && *p != '/')
            ++p;
        if (p >= end || p == nameFrom)
            return Scan::Damaged;
        const char *localFrom = nameFrom;
        for (const char *q = nameFrom; q < p; ++q)
            if (*q == ':')
                localFrom = q + 1;
        const QLatin1String name(localFrom, int(p - localFrom));
        // The attributes that matter: r, s and t (of <row> and <c>).
        const char *rFrom = nullptr, *rTo = nullptr, *sFrom = nullptr, *sTo = nullptr, *tFrom = nullptr, *tTo = nullptr;
        bool empty = false;
        for (;;) {
            while (p < end && IsSpace(*p))
                ++p;
            if (p >= end)
                return Scan::Damaged;
            if (*p == '>') {
                ++p;
                break;
            }
            if (*p == '/') {
                if (p + 1 >= end || p[1] != '>')
                    return Scan::Damaged;
                empty = true;
                p += 2;
                break;
            }
            if (closing)
                return Scan::Damaged;
            const char *attrFrom = p;
            while (p < end && *p != '=' && !IsSpace(*p) && *p != '>')
                ++p;
            const char *attrTo = p;
            while (p < end && IsSpace(*p))
                ++p;
            if (p >= end || *p != '=')
                return Scan::Damaged;
            ++p;
            while (p < end && IsSpace(*p))
                ++p;
            if (p >= end || (*p != '"' && *p != '\''))
                return Scan::Damaged;
            const char quote = *p++;
            const char *valueFrom = p;
            const char *valueTo = static_cast<const char *>(memchr(p, quote, size_t(end - p)));
            if (!valueTo)
                return Scan::Damaged;
            p = valueTo + 1;
            if (attrTo - attrFrom == 1) {
                const char a = *attrFrom;
                if (a == 'r' || a == 's' || a == 't') {
                    if (memchr(valueFrom, '&', size_t(valueTo - valueFrom)))
                        return Scan::Unsure;
                    (a == 'r' ? rFrom : a == 's' ? sFrom : tFrom) = valueFrom;
                    (a == 'r' ? rTo : a == 's' ? sTo : tTo) = valueTo;
                }
            }
        }
        if (closing) {
            if (name == QLatin1String("c") && inCell) {
                inCell = false;
                if (!hasValue)
                    continue;
                QString text;
                if (sharedIndex >= 0) {
                    if (sharedIndex >= rules.shared.size())
                        return Scan::Damaged;
                    text = rules.shared.at(sharedIndex);
                } else if (!rules.Text(type, style, value, &text)) {
                    return Scan::Damaged;
                }
                if (!text.isEmpty() && !range->Add(row, col, text))
                    return Scan::TooLarge;
            } else if (name == QLatin1String("is") && inIs) {
                inIs = false;
                hasValue = true;
            } else if (name == QLatin1String("rPh") && inIs) {
                --phonetic;
            }
            continue;
        }
        if (name == QLatin1String("row")) {
            int r = 0;
            const bool ok = rFrom && PlainNumber(rFrom, rTo, &r);
            nextRow = ok && r > 0 ? r - 1 : nextRow + 1;
            nextCol = 0;
        } else if (name == QLatin1String("c")) {
            row = nextRow;
            col = nextCol;
            if (rFrom && rTo > rFrom && !CellPlaceBytes(rFrom, rTo, &row, &col))
                return Scan::Damaged;
            nextCol = col + 1;
            type = tFrom ? TypeOf(QLatin1String(tFrom, int(tTo - tFrom))) : CellType::Number;
            style = 0;
            if (sFrom && !PlainNumber(sFrom, sTo, &style))
                style = QByteArray(sFrom, int(sTo - sFrom)).toInt();
            value.clear();
            sharedIndex = -1;
            hasValue = false;
            inCell = !empty;
            inIs = false;
            phonetic = 0;
        } else if (!inCell) {
            if (name == QLatin1String("dimension") && rFrom) {
                // The sheet's own idea of its size: room for the range up front.
                const QByteArray ref(rFrom, int(rTo - rFrom));
                const int colon = ref.indexOf(':');
                int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
                if (colon > 0 && CellPlaceBytes(ref.constData(), ref.constData() + colon, &r0, &c0)
                    && CellPlaceBytes(ref.constData() + colon + 1, ref.constData() + ref.size(), &r1, &c1) && r1 >= r0 && c1 >= c0)
                    // (no more than the part's bytes could fill: a cell takes a dozen at least)
                    range->Reserve(qMin(qint64(r1 - r0 + 1) * (c1 - c0 + 1), qint64(xml.size()) / 8));
            }
        } else if (name == QLatin1String("v") && !inIs) {
            value.clear();
            sharedIndex = -1;
            if (empty) {
                hasValue = true;
            } else {
                textFrom = p;
                textEnd = "v";
            }
        } else if (name == QLatin1String("is")) {
            value.clear();
            sharedIndex = -1;
            if (empty)
                hasValue = true;
            else
                inIs = true;
        } else if (inIs && name == QLatin1String("rPh")) {
            if (!empty)
                ++phonetic;
        } else if (inIs && name == QLatin1String("t") && phonetic == 0 && !empty) {
            textFrom = p;
            textEnd = "t";
        }
    }
    if (textFrom || inCell)
        return Scan::Damaged;
    return Scan::Ok;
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
    RangeBuilder range;
    for (const QByteArray &line : lines) {
        if (!line.startsWith("C\t"))
            continue;
        const int a = line.indexOf('\t', 2), b = a < 0 ? -1 : line.indexOf('\t', a + 1);
        if (b < 0)
            return Fail(Fault::Damaged);
        const int row = line.mid(2, a - 2).toInt(), col = line.mid(a + 1, b - a - 1).toInt();
        if (row < 0 || col < 0)
            return Fail(Fault::Damaged);
        if (!range.Add(row, col, Unescape(line.mid(b + 1))))
            return Fail(Fault::TooLarge);
    }
    range.Finish(out);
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

    const CellRules rules{shared, styleKinds, date1904};
    RangeBuilder range;
    switch (ScanSheet(sheet, rules, &range)) {
    case Scan::Ok:
        range.Finish(out);
        return true;
    case Scan::Damaged:
        return Fail(Fault::Damaged);
    case Scan::TooLarge:
        return Fail(Fault::TooLarge);
    case Scan::Unsure:
        break;
    }
    // What the quick scan does not take (another encoding, character data sections, a document
    // type) goes through the full reader.
    range = RangeBuilder();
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
        const CellType type = TypeOf(a.value(QLatin1String("t")));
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
        if (!rules.Text(type, style, value, &text))
            return Fail(Fault::Damaged);
        if (!text.isEmpty() && !range.Add(row, col, text))
            return Fail(Fault::TooLarge);
    }
    if (x.hasError())
        return Fail(Fault::Damaged);
    range.Finish(out);
    return true;
}
