#include "core/RowStore.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>

namespace {

enum Tag : unsigned char {
    Null,     // + the value's type id
    Int,      // + zigzag varint
    LongLong, // + zigzag varint
    UInt,     // + varint
    ULongLong,
    Double,   // + 8 bytes
    False,
    True,
    Text,     // + varint byte count + UTF-8
    Bytes,    // + varint byte count + bytes
    Date,     // + zigzag julian day
    Time,     // + varint milliseconds of the day
    DateTime, // + zigzag julian day + varint milliseconds + spec byte (+ zigzag offset seconds)
    Other,    // + varint index into the values kept aside
};

constexpr size_t kBlockSize = size_t(1) << 20;

inline quint64 ZigZag(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
inline qint64 UnZigZag(quint64 v) { return qint64(v >> 1) ^ -qint64(v & 1); }

inline void PutVarint(std::vector<char> &out, quint64 v)
{
    while (v >= 0x80) {
        out.push_back(char(v | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}

inline quint64 GetVarint(const char *&p)
{
    quint64 v = 0;
    int shift = 0;
    for (;;) {
        const unsigned char b = static_cast<unsigned char>(*p++);
        v |= quint64(b & 0x7f) << shift;
        if (b < 0x80)
            return v;
        shift += 7;
    }
}

inline void SkipVarint(const char *&p)
{
    while (static_cast<unsigned char>(*p++) >= 0x80) {
    }
}

// UTF-16 to UTF-8 without a temporary; a lone surrogate becomes U+FFFD.
void PutUtf8(std::vector<char> &out, const QString &s)
{
    const char16_t *u = reinterpret_cast<const char16_t *>(s.constData());
    const qsizetype n = s.size();
    size_t bytes = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = u[i];
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    PutVarint(out, bytes);
    const size_t at = out.size();
    out.resize(at + bytes);
    unsigned char *o = reinterpret_cast<unsigned char *>(out.data() + at);
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = u[i];
        if (c < 0x80) {
            *o++ = static_cast<unsigned char>(c);
            continue;
        }
        if (c < 0x800) {
            *o++ = static_cast<unsigned char>(0xc0 | (c >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3f));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            c = QChar::surrogateToUcs4(char16_t(c), u[++i]);
            *o++ = static_cast<unsigned char>(0xf0 | (c >> 18));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3f));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3f));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3f));
            continue;
        }
        if (QChar::isSurrogate(c))
            c = 0xfffd;
        *o++ = static_cast<unsigned char>(0xe0 | (c >> 12));
        *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3f));
        *o++ = static_cast<unsigned char>(0x80 | (c & 0x3f));
    }
}

void PutBytes(std::vector<char> &out, const char *data, size_t n)
{
    PutVarint(out, n);
    out.insert(out.end(), data, data + n);
}

// Moves past one encoded cell.
void SkipCell(const char *&p)
{
    switch (static_cast<unsigned char>(*p++)) {
    case Null: case Int: case LongLong: case UInt: case ULongLong: case Date: case Time: case Other:
        SkipVarint(p);
        return;
    case Double: p += 8; return;
    case False: case True: return;
    case Text: case Bytes: {
        const quint64 n = GetVarint(p);
        p += n;
        return;
    }
    case DateTime: {
        SkipVarint(p);
        SkipVarint(p);
        const unsigned char spec = static_cast<unsigned char>(*p++);
        if (spec == Qt::OffsetFromUTC)
            SkipVarint(p);
        return;
    }
    }
}

} // namespace

void RowStore::encode(const QVariant &v)
{
    std::vector<char> &out = m_scratch;
    if (v.isNull()) {
        out.push_back(char(Null));
        PutVarint(out, quint64(v.typeId()));
        return;
    }
    const void *data = v.constData();
    switch (v.typeId()) {
    case QMetaType::Int:
        out.push_back(char(Int));
        PutVarint(out, ZigZag(*static_cast<const int *>(data)));
        return;
    case QMetaType::LongLong:
        out.push_back(char(LongLong));
        PutVarint(out, ZigZag(*static_cast<const qlonglong *>(data)));
        return;
    case QMetaType::UInt:
        out.push_back(char(UInt));
        PutVarint(out, *static_cast<const uint *>(data));
        return;
    case QMetaType::ULongLong:
        out.push_back(char(ULongLong));
        PutVarint(out, *static_cast<const qulonglong *>(data));
        return;
    case QMetaType::Double: {
        out.push_back(char(Double));
        const size_t at = out.size();
        out.resize(at + 8);
        std::memcpy(out.data() + at, data, 8);
        return;
    }
    case QMetaType::Bool:
        out.push_back(char(*static_cast<const bool *>(data) ? True : False));
        return;
    case QMetaType::QString:
        out.push_back(char(Text));
        PutUtf8(out, *static_cast<const QString *>(data));
        return;
    case QMetaType::QByteArray: {
        const QByteArray &b = *static_cast<const QByteArray *>(data);
        out.push_back(char(Bytes));
        PutBytes(out, b.constData(), size_t(b.size()));
        return;
    }
    case QMetaType::QDate: {
        const QDate &d = *static_cast<const QDate *>(data);
        if (!d.isValid())
            break;
        out.push_back(char(Date));
        PutVarint(out, ZigZag(d.toJulianDay()));
        return;
    }
    case QMetaType::QTime: {
        const QTime &t = *static_cast<const QTime *>(data);
        if (!t.isValid())
            break;
        out.push_back(char(Time));
        PutVarint(out, quint64(t.msecsSinceStartOfDay()));
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime &dt = *static_cast<const QDateTime *>(data);
        const Qt::TimeSpec spec = dt.timeSpec();
        if (!dt.isValid() || spec == Qt::TimeZone)
            break;
        out.push_back(char(DateTime));
        PutVarint(out, ZigZag(dt.date().toJulianDay()));
        PutVarint(out, quint64(dt.time().msecsSinceStartOfDay()));
        out.push_back(char(spec));
        if (spec == Qt::OffsetFromUTC)
            PutVarint(out, ZigZag(dt.offsetFromUtc()));
        return;
    }
    default:
        break;
    }
    out.push_back(char(Other));
    PutVarint(out, m_others.size());
    m_others.push_back(v);
}

quint64 RowStore::store()
{
    const size_t n = m_scratch.size();
    if (m_blocks.empty() || m_blockUsed + n > m_blockSize) {
        m_blockSize = qMax(kBlockSize, n);
        m_blocks.emplace_back(new char[m_blockSize]);
        m_blockUsed = 0;
    }
    std::memcpy(m_blocks.back().get() + m_blockUsed, m_scratch.data(), n);
    const quint64 ref = (quint64(m_blocks.size() - 1) << 32) | quint64(m_blockUsed);
    m_blockUsed += n;
    return ref;
}

void RowStore::AppendRow(const QVector<QVariant> &row)
{
    Append([&row](int i) -> const QVariant & { return row[i]; });
}

void RowStore::Replace(int row, const QVector<QVariant> &values)
{
    m_scratch.clear();
    for (int i = 0; i < m_columns; ++i)
        encode(values[i]);
    m_rows[size_t(row)] = store();
    m_cachedRow = -1;
}

void RowStore::RemoveLast()
{
    m_rows.pop_back();
    m_cachedRow = -1;
}

void RowStore::Clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_others.clear();
    m_blockUsed = m_blockSize = 0;
    m_cachedRow = -1;
}

const char *RowStore::cell(int row, int column) const
{
    if (row != m_cachedRow) {
        const quint64 ref = m_rows[size_t(row)];
        const char *p = m_blocks[size_t(ref >> 32)].get() + (ref & 0xffffffffu);
        m_cellStart.resize(size_t(m_columns));
        for (int i = 0; i < m_columns; ++i) {
            m_cellStart[size_t(i)] = p;
            SkipCell(p);
        }
        m_cachedRow = row;
    }
    return m_cellStart[size_t(column)];
}

QVariant RowStore::Value(int row, int column) const
{
    const char *p = cell(row, column);
    switch (static_cast<unsigned char>(*p++)) {
    case Null: return QVariant(QMetaType(int(GetVarint(p))));
    case Int: return QVariant(int(UnZigZag(GetVarint(p))));
    case LongLong: return QVariant(qlonglong(UnZigZag(GetVarint(p))));
    case UInt: return QVariant(uint(GetVarint(p)));
    case ULongLong: return QVariant(qulonglong(GetVarint(p)));
    case Double: {
        double d;
        std::memcpy(&d, p, 8);
        return QVariant(d);
    }
    case False: return QVariant(false);
    case True: return QVariant(true);
    case Text: {
        const quint64 n = GetVarint(p);
        return QVariant(QString::fromUtf8(p, qsizetype(n)));
    }
    case Bytes: {
        const quint64 n = GetVarint(p);
        return QVariant(QByteArray(p, qsizetype(n)));
    }
    case Date: return QVariant(QDate::fromJulianDay(UnZigZag(GetVarint(p))));
    case Time: return QVariant(QTime::fromMSecsSinceStartOfDay(int(GetVarint(p))));
    case DateTime: {
        const QDate date = QDate::fromJulianDay(UnZigZag(GetVarint(p)));
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(GetVarint(p)));
        const auto spec = Qt::TimeSpec(static_cast<unsigned char>(*p++));
        const int offset = spec == Qt::OffsetFromUTC ? int(UnZigZag(GetVarint(p))) : 0;
        return QVariant(QDateTime(date, time, spec, offset));
    }
    case Other: return m_others[size_t(GetVarint(p))];
    }
    return QVariant();
}

QVector<QVariant> RowStore::Row(int row) const
{
    QVector<QVariant> out(m_columns);
    for (int i = 0; i < m_columns; ++i)
        out[i] = Value(row, i);
    return out;
}
