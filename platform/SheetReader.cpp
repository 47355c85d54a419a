#include "platform/SheetReader.h"
#include "platform/TextChars.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QProcess>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <cmath>
#include <functional>
#include <cstring>

int SheetReader::XlsTimeoutMs = 60000;
int SheetReader::BreathMs = 20;
qint64 SheetReader::MostPartBytes = 1'024LL * 1024 * 1024;

namespace {

using Fault = SheetReader::Fault;

QString g_xlsReader;

// Bytes read from a part at a time, and the most that one mark with its text (or a value's text
// waiting for its end) may take: a cell's 32,767 characters are far less.
constexpr qint64 kChunk = 1 << 20;
constexpr qint64 kMostRun = 1 << 20;
// The event loop runs after every this many bytes unpacked, so that the window answers all
// through a read, whatever the part holds.
constexpr qint64 kBreathBytes = 256 << 10;
// The most blanks in a row a guarded part passes on: more than a cell can hold even when every
// character is a two-byte line end.
constexpr qint64 kMostBlanks = 2 * (SheetReader::kMostCellText + 1);

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Lets the event loop run between the small steps of a read (a cell, a text, a cell laid out)
// once BreathMs have passed since it last ran: bytes alone do not bound the time, as a slower
// machine or denser cells take longer for the same bytes. The clock is read every kLook steps.
// Anything may happen while the event loop runs, the reading window closing included: after each
// turn the read asks whether it is still wanted, and once it is not it stops at its next step.
class Pace {
public:
    // False once the read is no longer wanted.
    bool Step()
    {
        if (++m_steps < kLook)
            return !s_stopped;
        m_steps = 0;
        if (!s_since.isValid() || s_since.elapsed() >= SheetReader::BreathMs)
            Breathe();
        return !s_stopped;
    }
    static void Breathe()
    {
        QCoreApplication::processEvents();
        s_since.start();
        if (s_wanted && *s_wanted && !(*s_wanted)())
            s_stopped = true;
    }
    static bool Stopped() { return s_stopped; }

    // One read's question, for as long as the read runs (a read started meanwhile has its own).
    class Read {
    public:
        explicit Read(const std::function<bool()> *wanted) : m_outer(s_wanted), m_outerStopped(s_stopped)
        {
            s_wanted = wanted;
            s_stopped = false;
        }
        ~Read()
        {
            s_wanted = m_outer;
            s_stopped = m_outerStopped;
        }
        Read(const Read &) = delete;
        Read &operator=(const Read &) = delete;

    private:
        const std::function<bool()> *m_outer;
        bool m_outerStopped;
    };

private:
    static constexpr int kLook = 1024;
    static QElapsedTimer s_since; // the event loop's last turn during a read (one thread)
    static const std::function<bool()> *s_wanted;
    static bool s_stopped;
    int m_steps = 0;
};
QElapsedTimer Pace::s_since;
const std::function<bool()> *Pace::s_wanted = nullptr;
bool Pace::s_stopped = false;

// The used range, built as the cells come: each cell is noted (place and text) in the order it
// comes and the bounding box kept; the grid is laid out once at the end, so cells in any order
// cost the same. A box or a count beyond the limit is refused as soon as it is seen.
class RangeBuilder {
public:
    SheetTexts texts;

    // The number of a new text; a fault when it passes a limit.
    Fault AddText(QStringView text, quint32 *number)
    {
        if (text.size() > SheetReader::kMostCellText)
            return Fault::CellTooLong;
        if (texts.Characters() + text.size() > SheetReader::kMostText || texts.Count() >= 2 * SheetReader::kMostCells)
            return Fault::TooMuchText;
        texts.Append(text);
        *number = quint32(texts.Count() - 1);
        return m_pace.Step() ? Fault::None : Fault::Stopped;
    }
    // Cell (row, col) holds text number `text`.
    Fault Add(int row, int col, quint32 text)
    {
        if (row < 0 || col < 0 || row >= kRows || col >= kCols)
            return Fault::Damaged;
        if (m_notes.size() >= SheetReader::kMostCells)
            return Fault::TooManyCells;
        if (m_notes.isEmpty()) {
            m_top = m_bottom = row;
            m_left = m_right = col;
        } else if (row < m_top || row > m_bottom || col < m_left || col > m_right) {
            m_top = qMin(m_top, row);
            m_bottom = qMax(m_bottom, row);
            m_left = qMin(m_left, col);
            m_right = qMax(m_right, col);
            if (qint64(m_bottom - m_top + 1) * (m_right - m_left + 1) > SheetReader::kMostCells)
                return Fault::TooManyCells;
        }
        m_notes.append(quint64(row) << 44 | quint64(col) << 30 | quint64(text + 1));
        return m_pace.Step() ? Fault::None : Fault::Stopped;
    }
    // A cell of a new text.
    Fault Add(int row, int col, QStringView text)
    {
        if (text.isEmpty())
            return Fault::None;
        quint32 number = 0;
        const Fault fault = AddText(text, &number);
        return fault != Fault::None ? fault : Add(row, col, number);
    }
    // Back to no cells and the first `texts` texts.
    void DropCells(int keep)
    {
        m_notes.clear();
        texts.Truncate(keep);
    }
    void Finish(SheetRange *out)
    {
        out->rows = m_notes.isEmpty() ? 0 : m_bottom - m_top + 1;
        out->cols = m_notes.isEmpty() ? 0 : m_right - m_left + 1;
        out->cells = QVector<quint32>(qsizetype(out->rows) * out->cols, 0);
        // In the order they came: a cell given twice keeps its later text. Millions of cells take
        // longer than the window may wait.
        for (const quint64 note : std::as_const(m_notes)) {
            const int row = int(note >> 44), col = int((note >> 30) & 0x3FFF);
            out->cells[qsizetype(row - m_top) * out->cols + (col - m_left)] = quint32(note & 0x3FFFFFFF);
            if (!m_pace.Step())
                break; // the read reports that it stopped
        }
        m_notes = QVector<quint64>();
        texts.Squeeze();
        out->texts = std::move(texts);
        texts = SheetTexts();
    }

private:
    static constexpr int kRows = 1 << 20, kCols = 1 << 14; // the most a sheet has
    int m_top = 0, m_left = 0, m_bottom = 0, m_right = 0;
    QVector<quint64> m_notes; // row (20 bits), column (14), 1 + text (30)
    Pace m_pace;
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
        plain += n == 't' ? '\t' : n == 'r' ? '\r' : n == 'n' ? '\n' : n == '0' ? '\0' : n;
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


// One part of an opened package, unpacked as it is read; the event loop runs by bytes unpacked.
// A part larger than MostPartBytes is refused. When `guarded` (read by a general XML reader,
// which gathers a text whole), a run of blanks is cut to kMostBlanks: between elements it means
// nothing, and inside a text it still makes the text too long for a cell. A run of more than
// kMostRun bytes without a '<' is then refused (a text that no cell could hold).
class PartDevice : public QIODevice {
public:
    PartDevice(unzFile zip, bool guarded) : m_zip(zip), m_guarded(guarded) {}
    ~PartDevice() override { PartDevice::close(); }
    // False with fault() when the part is missing, too large or cannot be opened.
    bool OpenPart(const QString &name)
    {
        m_fault = Fault::None;
        if (!m_zip || unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK)
            return Failed(Fault::Damaged, true);
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return Failed(Fault::Damaged);
        if (qint64(info.uncompressed_size) > SheetReader::MostPartBytes)
            return Failed(Fault::TooLarge);
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return Failed(Fault::Damaged);
        m_entryOpen = true;
        m_read = m_run = m_blanks = m_unbreathed = 0;
        return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool missing() const { return m_missing; }
    Fault fault() const { return m_fault; }
    bool isSequential() const override { return true; }
    void close() override
    {
        if (m_entryOpen)
            unzCloseCurrentFile(m_zip);
        m_entryOpen = false;
        QIODevice::close();
    }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        if (m_fault != Fault::None)
            return -1;
        for (;;) {
            if (!m_entryOpen)
                return 0;
            const int n = unzReadCurrentFile(m_zip, data, unsigned(qMin(most, kChunk)));
            Fault fault = Fault::None;
            qint64 kept = 0;
            if (n < 0) {
                fault = Fault::Damaged;
            } else if (n == 0) {
                // A damaged entry reads short or fails its checksum here.
                m_entryOpen = false;
                if (unzCloseCurrentFile(m_zip) != UNZ_OK)
                    fault = Fault::Damaged;
            } else {
                m_read += n;
                Breathe(n);
                kept = m_guarded ? SqueezeBlanks(data, n) : n;
                const void *lt = memrchr(data, '<', size_t(kept));
                m_run = lt ? data + kept - static_cast<const char *>(lt) - 1 : m_run + kept;
                if (Pace::Stopped())
                    fault = Fault::Stopped;
                else if (m_read > SheetReader::MostPartBytes)
                    fault = Fault::TooLarge;
                else if (m_guarded && m_run > kMostRun)
                    fault = Fault::CellTooLong;
            }
            if (fault != Fault::None) {
                Failed(fault);
                return -1;
            }
            // Nothing but blanks past the kept ones: read on, as no bytes now would read as the end.
            if (n == 0 || kept > 0)
                return kept;
        }
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    bool Failed(Fault fault, bool missing = false)
    {
        m_fault = fault;
        m_missing = missing;
        return false;
    }
    void Breathe(qint64 n)
    {
        m_unbreathed += n;
        if (m_unbreathed < kBreathBytes)
            return;
        m_unbreathed = 0;
        Pace::Breathe();
    }
    // Cuts every run of blanks to kMostBlanks, in place; the bytes kept.
    qint64 SqueezeBlanks(char *data, qint64 n)
    {
        char *out = data;
        for (const char *p = data, *end = data + n; p < end; ++p) {
            if (!IsSpace(*p))
                m_blanks = 0;
            else if (++m_blanks > kMostBlanks)
                continue;
            *out++ = *p;
        }
        return out - data;
    }

    unzFile m_zip;
    bool m_guarded;
    bool m_entryOpen = false, m_missing = false;
    Fault m_fault = Fault::None;
    qint64 m_read = 0, m_run = 0, m_blanks = 0, m_unbreathed = 0;
};

// An opened package.
class Package {
public:
    explicit Package(const QString &path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Package()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    bool ok() const { return m_zip != nullptr; }
    unzFile zip() const { return m_zip; }

private:
    unzFile m_zip;
};

// Why an XML part read through `part` failed: the part's own fault, else damage.
Fault PartFault(const PartDevice &part) { return part.fault() != Fault::None ? part.fault() : Fault::Damaged; }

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

// A run's text as written, added to `out`: workbook writers put a character XML cannot hold (a
// carriage return, say) as "_xHHHH_", and an underscore that would start such a text as "_x005F_".
// True when an escape gave half of a surrogate pair: its other half may come in the next run, so
// the halves are looked at once the runs are joined (see MendLoneSurrogates).
bool AppendUnescaped(const QString &text, QString *out)
{
    qsizetype at = text.indexOf(QLatin1String("_x"));
    if (at < 0) {
        *out += text;
        return false;
    }
    const auto hexAt = [&text](qsizetype i) {
        const QChar c = text.at(i);
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
               || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    };
    out->reserve(out->size() + text.size());
    qsizetype from = 0;
    bool surrogates = false;
    for (; at >= 0; at = text.indexOf(QLatin1String("_x"), at)) {
        if (at + 7 > text.size() || text.at(at + 6) != QLatin1Char('_') || !hexAt(at + 2) || !hexAt(at + 3) || !hexAt(at + 4)
            || !hexAt(at + 5)) {
            ++at;
            continue;
        }
        *out += QStringView(text).mid(from, at - from);
        const QChar c(char16_t(QStringView(text).mid(at + 2, 4).toUShort(nullptr, 16)));
        surrogates = surrogates || c.isSurrogate();
        *out += c;
        at += 7;
        from = at;
    }
    *out += QStringView(text).mid(from);
    return surrogates;
}

// Half of a pair escaped alone is no character: a database would take it and the character
// after it for a pair. It reads as the replacement character; a whole pair stays.
void MendLoneSurrogates(QString *text)
{
    for (qsizetype i = LoneSurrogateAt(*text); i >= 0; i = LoneSurrogateAt(*text, i + 1))
        (*text)[i] = QChar::ReplacementCharacter;
}

// A text of one run, its escapes decoded.
QString Unescaped(const QString &text)
{
    QString out;
    if (AppendUnescaped(text, &out))
        MendLoneSurrogates(&out);
    return out;
}

// The text of an element with runs (shared or inline strings): every <t> but the phonetic ones,
// joined; cut short once it is longer than a cell may be.
QString RunText(QXmlStreamReader &xml)
{
    QString text;
    bool surrogates = false;
    int phonetic = 0;
    const QString end = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0) {
                surrogates = AppendUnescaped(xml.readElementText(), &text) || surrogates;
                if (text.size() > SheetReader::kMostCellText)
                    break; // refused by the caller
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    if (surrogates)
        MendLoneSurrogates(&text);
    return text;
}


// ---- the cells of a worksheet ----

// FormulaText: a formula's text value, written with the escapes of a run's text.
enum class CellType { Number, Shared, Boolean, Text, FormulaText };

CellType TypeOf(QLatin1String t)
{
    if (t == QLatin1String("s"))
        return CellType::Shared;
    if (t == QLatin1String("b"))
        return CellType::Boolean;
    if (t == QLatin1String("str"))
        return CellType::FormulaText;
    if (t == QLatin1String("inlineStr") || t == QLatin1String("e"))
        return CellType::Text;
    return CellType::Number;
}

CellType TypeOf(QStringView t) { return TypeOf(QLatin1String(t.toLatin1())); }

// How a cell's value reads by its type and style: one rule for both ways of reading a sheet.
struct CellRules {
    const SheetTexts &shared; // the shared strings are its first `sharedCount` texts
    int sharedCount;
    const QVector<DateKind> &styleKinds;
    bool date1904;

    // False when the value names a shared string that is not there.
    bool Text(CellType type, int style, const QString &value, QString *text) const
    {
        switch (type) {
        case CellType::Shared: {
            bool ok = false;
            const int i = value.toInt(&ok);
            if (!ok || i < 0 || i >= sharedCount)
                return false;
            *text = shared.At(i);
            return true;
        }
        case CellType::Boolean:
            *text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            return true;
        case CellType::Text:
            *text = value;
            return true;
        case CellType::FormulaText:
            *text = Unescaped(value);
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

enum class Scan { Ok, More, Damaged, Refused, Unsure };

// Where the mark that begins at `p` ends: its '>' outside quoted values; null when it is not all here.
const char *MarkEnd(const char *p, const char *end)
{
    for (char quote = 0; p < end; ++p) {
        if (quote) {
            if (*p == quote)
                quote = 0;
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        } else if (*p == '>') {
            return p;
        }
    }
    return nullptr;
}

// A worksheet part read straight from its bytes, the way the full reader below reads it (same
// elements by local name, same cell texts), but without a general XML reader's cost per cell.
// Unsure for what it leaves to that reader: an encoding other than UTF-8, character data
// sections, a document type, markup inside a value. The bytes come a piece at a time: Run takes
// what is whole and leaves the rest (a mark cut at the end, a value's text) for the next piece.
class SheetScanner {
public:
    SheetScanner(const CellRules &rules, RangeBuilder *range) : m_rules(rules), m_range(range) {}
    Fault fault() const { return m_fault; }

    // Scans `buffer` from *at (moved past what was taken); More when the rest waits for bytes.
    Scan Run(const QByteArray &buffer, qsizetype *at, bool last)
    {
        const char *const begin = buffer.constData(), *const end = begin + buffer.size();
        const char *p = begin + *at;
        // What is not whole yet waits for the next piece, unless it could never be a cell.
        const auto wait = [&](const char *from) {
            *at = from - begin;
            if (last)
                return Scan::Damaged;
            if (end - from > kMostRun)
                return Refuse(m_textEnd.isEmpty() ? Fault::Damaged : Fault::CellTooLong);
            return Scan::More;
        };
        if (!m_begun) {
            if (end - p < 8 && !last)
                return wait(p);
            m_begun = true;
            if (end - p >= 3 && memcmp(p, "\xEF\xBB\xBF", 3) == 0)
                p += 3;
            if (end - p >= 2 && (p[0] == 0 || p[1] == 0 || uchar(p[0]) >= 0xFE))
                return Scan::Unsure;
            m_first = true;
        }
        while (p < end) {
            if (!m_textEnd.isEmpty()) {
                // Inside <v> or a <t> of an inline string: only its closing mark may follow the text.
                const char *lt = static_cast<const char *>(memchr(p, '<', size_t(end - p)));
                const char *close = lt ? static_cast<const char *>(memchr(lt, '>', size_t(end - lt))) : nullptr;
                if (!close)
                    return wait(p);
                if (lt[1] != '/')
                    return Scan::Unsure;
                QByteArray name(lt + 2, int(close - lt - 2));
                name = name.trimmed();
                name = name.mid(name.lastIndexOf(':') + 1);
                if (name != m_textEnd)
                    return Scan::Unsure;
                if (m_textEnd == "v") {
                    // Most values are shared strings: their number is read without a text made.
                    int index = 0;
                    if (m_type == CellType::Shared && PlainNumber(p, lt, &index)) {
                        m_sharedIndex = index;
                    } else {
                        if (!DecodeText(p, lt, &m_value))
                            return Scan::Unsure;
                        m_sharedIndex = -1;
                    }
                    m_hasValue = true;
                } else {
                    if (!DecodeText(p, lt, &m_part))
                        return Scan::Unsure;
                    m_surrogates = AppendUnescaped(m_part, &m_value) || m_surrogates;
                    if (m_value.size() > SheetReader::kMostCellText)
                        return Refuse(Fault::CellTooLong);
                }
                m_textEnd.clear();
                p = close + 1;
                continue;
            }
            const char *lt = static_cast<const char *>(memchr(p, '<', size_t(end - p)));
            if (!lt) {
                p = end; // text between marks means nothing here
                break;
            }
            const bool first = m_first;
            m_first = false;
            p = lt + 1;
            if (p >= end)
                return wait(lt);
            if (*p == '?') {
                const char *close = static_cast<const char *>(memmem(p, size_t(end - p), "?>", 2));
                if (!close)
                    return wait(lt);
                if (first && close - p >= 4 && memcmp(p, "?xml", 4) == 0) {
                    const QByteArray declaration = QByteArray(p, int(close - p)).toLower();
                    const int encoding = declaration.indexOf("encoding");
                    if (encoding >= 0 && !declaration.mid(encoding).contains("utf-8"))
                        return Scan::Unsure;
                }
                p = close + 2;
                continue;
            }
            if (*p == '!') {
                if (end - p < 3)
                    return wait(lt);
                if (memcmp(p, "!--", 3) != 0)
                    return Scan::Unsure;
                const char *close = static_cast<const char *>(memmem(p + 3, size_t(end - p - 3), "-->", 3));
                if (!close)
                    return wait(lt);
                p = close + 3;
                continue;
            }
            const char *markEnd = MarkEnd(p, end);
            if (!markEnd)
                return wait(lt);
            const Scan scan = Mark(p, markEnd + 1);
            if (scan != Scan::Ok)
                return scan;
            p = markEnd + 1;
            if (!m_textEnd.isEmpty()) {
                *at = p - begin; // the value's text begins here
                continue;
            }
        }
        *at = p - begin;
        if (!last)
            return Scan::More;
        return m_textEnd.isEmpty() && !m_inCell ? Scan::Ok : Scan::Damaged;
    }

private:
    Scan Refuse(Fault fault)
    {
        m_fault = fault;
        return Scan::Refused;
    }
    Scan Added(Fault fault) { return fault == Fault::None ? Scan::Ok : fault == Fault::Damaged ? Scan::Damaged : Refuse(fault); }

    // One whole mark, from after its '<' to after its '>'.
    Scan Mark(const char *p, const char *end)
    {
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
            if (name == QLatin1String("c") && m_inCell) {
                m_inCell = false;
                if (!m_hasValue)
                    return Scan::Ok;
                if (m_sharedIndex >= 0) {
                    if (m_sharedIndex >= m_rules.sharedCount)
                        return Scan::Damaged;
                    // A shared text is kept once, whatever the cells that show it.
                    return m_range->texts.Length(m_sharedIndex) == 0 ? Scan::Ok : Added(m_range->Add(m_row, m_col, quint32(m_sharedIndex)));
                }
                QString text;
                if (!m_rules.Text(m_type, m_style, m_value, &text))
                    return Scan::Damaged;
                return Added(m_range->Add(m_row, m_col, text));
            }
            if (name == QLatin1String("is") && m_inIs) {
                m_inIs = false;
                m_hasValue = true;
                if (m_surrogates)
                    MendLoneSurrogates(&m_value);
            } else if (name == QLatin1String("rPh") && m_inIs) {
                --m_phonetic;
            }
            return Scan::Ok;
        }
        if (name == QLatin1String("row")) {
            int r = 0;
            const bool ok = rFrom && PlainNumber(rFrom, rTo, &r);
            m_nextRow = ok && r > 0 ? r - 1 : m_nextRow + 1;
            m_nextCol = 0;
        } else if (name == QLatin1String("c")) {
            m_row = m_nextRow;
            m_col = m_nextCol;
            if (rFrom && rTo > rFrom && !CellPlaceBytes(rFrom, rTo, &m_row, &m_col))
                return Scan::Damaged;
            m_nextCol = m_col + 1;
            m_type = tFrom ? TypeOf(QLatin1String(tFrom, int(tTo - tFrom))) : CellType::Number;
            m_style = 0;
            if (sFrom && !PlainNumber(sFrom, sTo, &m_style))
                m_style = QByteArray(sFrom, int(sTo - sFrom)).toInt();
            m_value.clear();
            m_sharedIndex = -1;
            m_hasValue = false;
            m_inCell = !empty;
            m_inIs = false;
            m_phonetic = 0;
        } else if (!m_inCell) {
            // Nothing else outside a cell matters.
        } else if (name == QLatin1String("v") && !m_inIs) {
            m_value.clear();
            m_sharedIndex = -1;
            if (empty)
                m_hasValue = true;
            else
                m_textEnd = "v";
        } else if (name == QLatin1String("is")) {
            m_value.clear();
            m_surrogates = false;
            m_sharedIndex = -1;
            if (empty)
                m_hasValue = true;
            else
                m_inIs = true;
        } else if (m_inIs && name == QLatin1String("rPh")) {
            if (!empty)
                ++m_phonetic;
        } else if (m_inIs && name == QLatin1String("t") && m_phonetic == 0 && !empty) {
            m_textEnd = "t";
        }
        return Scan::Ok;
    }

    const CellRules &m_rules;
    RangeBuilder *m_range;
    Fault m_fault = Fault::None;
    bool m_begun = false, m_first = false;
    int m_nextRow = 0, m_nextCol = 0;
    bool m_inCell = false, m_inIs = false, m_hasValue = false;
    bool m_surrogates = false; // an inline string's runs so far hold half of a pair escaped
    int m_row = 0, m_col = 0, m_style = 0, m_phonetic = 0, m_sharedIndex = -1;
    CellType m_type = CellType::Number;
    QString m_value, m_part;
    QByteArray m_textEnd; // inside <v> or an inline string's <t>: the mark that ends its text
};

// Scans a sheet part a piece at a time through `scanner` (the part lets the event loop run).
Scan ScanPart(PartDevice &part, SheetScanner &scanner, Fault *fault)
{
    QByteArray buffer;
    qsizetype at = 0;
    bool last = false;
    for (;;) {
        buffer.remove(0, at);
        at = 0;
        const qsizetype had = buffer.size();
        buffer.resize(had + kChunk);
        const qint64 n = part.read(buffer.data() + had, kChunk);
        if (n < 0) {
            *fault = PartFault(part);
            return Scan::Refused;
        }
        buffer.resize(had + n);
        last = n == 0;
        const Scan scan = scanner.Run(buffer, &at, last);
        if (scan == Scan::Refused)
            *fault = scanner.fault();
        if (scan != Scan::More)
            return scan;
    }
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
    const Pace::Read read(&m_wanted);
    const bool opened = OpenFile(path);
    return Pace::Stopped() ? Fail(Fault::Stopped) : opened;
}

bool SheetReader::OpenFile(const QString &path)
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
    const Pace::Read read(&m_wanted);
    const bool done = m_xlsx ? ReadXlsx(index, out) : ReadXls(index, out);
    return Pace::Stopped() ? Fail(Fault::Stopped) : done;
}

namespace {
// Runs the child program, handing each line of its answer (after "OK") to `line` as it comes;
// the event loop runs while it waits. False with the fault when the child fails or `line` does.
bool RunXlsReader(const QStringList &args, const std::function<Fault(const QByteArray &)> &line, Fault *fault)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(SheetReader::XlsReaderPath(), args);
    if (!child.waitForStarted(10000)) {
        *fault = Fault::NoXlsReader;
        return false;
    }
    const auto stop = [&child, fault](Fault why) {
        child.kill();
        child.waitForFinished(5000);
        *fault = why;
        return false;
    };
    QByteArray pending;
    bool answered = false;
    // Takes the whole lines of `pending`; the fault of the first that fails.
    const auto take = [&]() -> Fault {
        qsizetype from = 0;
        for (qsizetype nl; (nl = pending.indexOf('\n', from)) >= 0; from = nl + 1) {
            const QByteArray text = pending.mid(from, nl - from);
            if (text.startsWith("ERR\t")) {
                const QByteArray reason = text.mid(4);
                return reason == "password" ? Fault::Password : reason == "limit" ? Fault::TooManyCells : Fault::Damaged;
            }
            if (!answered) {
                if (text != "OK")
                    return Fault::Damaged;
                answered = true;
                continue;
            }
            const Fault f = line(text);
            if (f != Fault::None)
                return f;
        }
        pending.remove(0, from);
        // No line of a cell the reader would take is this long.
        return pending.size() > kMostRun ? Fault::CellTooLong : Fault::None;
    };
    QElapsedTimer clock;
    clock.start();
    while (child.state() != QProcess::NotRunning) {
        // A short wait, then the window's events: it answers while the child reads.
        child.waitForReadyRead(20);
        pending += child.readAllStandardOutput();
        const Fault f = take();
        if (f != Fault::None)
            return stop(f);
        if (clock.elapsed() > SheetReader::XlsTimeoutMs)
            return stop(Fault::Damaged);
        Pace::Breathe();
        if (Pace::Stopped())
            return stop(Fault::Stopped);
    }
    pending += child.readAllStandardOutput();
    if (!pending.isEmpty() && !pending.endsWith('\n'))
        pending += '\n';
    const Fault f = take();
    if (f != Fault::None) {
        *fault = f;
        return false;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !answered) {
        *fault = Fault::Damaged;
        return false;
    }
    return true;
}
} // namespace

bool SheetReader::OpenXls()
{
    Fault fault = Fault::None;
    const auto name = [this](const QByteArray &line) {
        if (line.startsWith("S\t")) {
            if (m_names.size() >= 65536)
                return Fault::Damaged;
            m_names << Unescape(line.mid(2));
        }
        return Fault::None;
    };
    if (!RunXlsReader({m_path, QStringLiteral("names")}, name, &fault))
        return Fail(fault);
    if (m_names.isEmpty())
        return Fail(Fault::NoSheets);
    return true;
}

bool SheetReader::ReadXls(int index, SheetRange *out)
{
    Fault fault = Fault::None;
    RangeBuilder range;
    const auto cell = [&range](const QByteArray &line) {
        if (!line.startsWith("C\t"))
            return Fault::None;
        const int a = line.indexOf('\t', 2), b = a < 0 ? -1 : line.indexOf('\t', a + 1);
        if (b < 0)
            return Fault::Damaged;
        bool rowOk = false, colOk = false;
        const int row = line.mid(2, a - 2).toInt(&rowOk), col = line.mid(a + 1, b - a - 1).toInt(&colOk);
        if (!rowOk || !colOk)
            return Fault::Damaged;
        return range.Add(row, col, Unescape(line.mid(b + 1)));
    };
    if (!RunXlsReader({m_path, QStringLiteral("sheet"), QString::number(index), QString::number(kMostCells)}, cell, &fault))
        return Fail(fault);
    range.Finish(out);
    return true;
}

namespace {
// Reads part `name` of the package a token at a time through `token` (which gives a fault to stop
// there). A missing part is damage, unless `missing` is given to be told of it.
Fault ReadXmlPart(unzFile zip, const QString &name, const std::function<Fault(QXmlStreamReader &)> &token, bool *missing = nullptr)
{
    PartDevice part(zip, true);
    if (!part.OpenPart(name)) {
        if (missing && part.missing()) {
            *missing = true;
            return Fault::None;
        }
        return part.fault();
    }
    QXmlStreamReader x(&part);
    while (!x.atEnd()) {
        x.readNext();
        const Fault fault = token(x);
        if (fault != Fault::None)
            return fault;
    }
    return x.hasError() ? PartFault(part) : Fault::None;
}
} // namespace

bool SheetReader::OpenXlsx()
{
    Package zip(m_path);
    if (!zip.ok())
        return Fail(Fault::Damaged);
    QHash<QString, QString> targets;
    Fault fault = ReadXmlPart(zip.zip(), QStringLiteral("xl/_rels/workbook.xml.rels"), [&targets](QXmlStreamReader &r) {
        if (!r.isStartElement() || r.name() != QLatin1String("Relationship"))
            return Fault::None;
        if (targets.size() >= 65536)
            return Fault::Damaged;
        targets.insert(r.attributes().value(QLatin1String("Id")).toString(), r.attributes().value(QLatin1String("Target")).toString());
        return Fault::None;
    });
    if (fault != Fault::None)
        return Fail(fault);
    fault = ReadXmlPart(zip.zip(), QStringLiteral("xl/workbook.xml"), [this, &targets](QXmlStreamReader &w) {
        if (!w.isStartElement() || w.name() != QLatin1String("sheet"))
            return Fault::None;
        QString id;
        for (const QXmlStreamAttribute &a : w.attributes())
            if (a.name() == QLatin1String("id"))
                id = a.value().toString();
        QString target = targets.value(id);
        if (target.isEmpty() || m_names.size() >= 65536)
            return Fault::Damaged;
        target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        m_names << w.attributes().value(QLatin1String("name")).toString();
        m_sheetFiles << target;
        return Fault::None;
    });
    if (fault != Fault::None)
        return Fail(fault);
    if (m_names.isEmpty())
        return Fail(Fault::NoSheets);
    return true;
}

bool SheetReader::ReadXlsx(int index, SheetRange *out)
{
    Package zip(m_path);
    if (!zip.ok())
        return Fail(Fault::Damaged);
    bool date1904 = false;
    Fault fault = ReadXmlPart(zip.zip(), QStringLiteral("xl/workbook.xml"), [&date1904](QXmlStreamReader &w) {
        if (w.isStartElement() && w.name() == QLatin1String("workbookPr")) {
            const QStringView v = w.attributes().value(QLatin1String("date1904"));
            date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        }
        return Fault::None;
    });
    if (fault != Fault::None)
        return Fail(fault);
    RangeBuilder range;
    // Shared strings and styles are optional parts; present, they must read.
    bool missing = false;
    fault = ReadXmlPart(
        zip.zip(), QStringLiteral("xl/sharedStrings.xml"),
        [&](QXmlStreamReader &x) {
            if (!x.isStartElement() || x.name() != QLatin1String("si"))
                return Fault::None;
            quint32 number = 0;
            return range.AddText(RunText(x), &number);
        },
        &missing);
    if (fault != Fault::None)
        return Fail(fault);
    const int sharedCount = range.texts.Count();
    QVector<DateKind> styleKinds;
    QHash<int, QString> codes;
    bool inXfs = false;
    fault = ReadXmlPart(
        zip.zip(), QStringLiteral("xl/styles.xml"),
        [&](QXmlStreamReader &x) {
            if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = false;
            if (!x.isStartElement())
                return Fault::None;
            // No workbook has more styles than a cell's style number can name.
            if (codes.size() > 65536 || styleKinds.size() > 65536)
                return Fault::Damaged;
            if (x.name() == QLatin1String("numFmt")) {
                codes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(), x.attributes().value(QLatin1String("formatCode")).toString());
            } else if (x.name() == QLatin1String("cellXfs")) {
                inXfs = true;
            } else if (inXfs && x.name() == QLatin1String("xf")) {
                const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                styleKinds.append(FormatKind(id, codes.value(id)));
            }
            return Fault::None;
        },
        &missing);
    if (fault != Fault::None)
        return Fail(fault);

    const CellRules rules{range.texts, sharedCount, styleKinds, date1904};
    {
        PartDevice part(zip.zip(), false);
        if (!part.OpenPart(m_sheetFiles.at(index)))
            return Fail(part.fault());
        SheetScanner scanner(rules, &range);
        switch (ScanPart(part, scanner, &fault)) {
        case Scan::Ok:
            range.Finish(out);
            return true;
        case Scan::Damaged:
            return Fail(Fault::Damaged);
        case Scan::Refused:
            return Fail(fault);
        case Scan::Unsure:
        case Scan::More:
            break;
        }
    }
    // What the quick scan does not take (another encoding, character data sections, a document
    // type) goes through the full reader, from the part's start, with the cells so far dropped.
    range.DropCells(sharedCount);
    PartDevice part(zip.zip(), true);
    if (!part.OpenPart(m_sheetFiles.at(index)))
        return Fail(part.fault());
    QXmlStreamReader x(&part);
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
        const Fault f = range.Add(row, col, text);
        if (f != Fault::None)
            return Fail(f);
    }
    if (x.hasError())
        return Fail(PartFault(part));
    range.Finish(out);
    return true;
}
