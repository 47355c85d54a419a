/*
 * Encodes each row into one run of bytes and decodes it cell by cell on demand. A row passes
 * through `encode` into a scratch buffer; `store` copies it into the current block and returns a
 * reference of block index and offset, which is what the row list keeps. On a read, `cell` follows
 * the reference, walks the row once to find where its cells begin and remembers that for the last
 * row read, and `Value` decodes one cell. Blocks stay in place until Clear, so the remembered
 * pointers survive appends, but replacing or removing a row must drop them. Row and column indexes
 * are not range-checked.
 */
#include "core/RowStore.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdlib>
#include <cstring>
#include <new>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// `encode` writes these tags, SkipCell and `Value` read them. A new tag needs a case in all three
// with the same payload length, or the cells behind it are read from the wrong place.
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
    DateTime, // + zigzag julian day + varint milliseconds + time-zone kind byte (+ zigzag offset seconds)
    Other,    // + varint index into the values kept aside
};

// Blocks grow to one huge page: a snapshot of millions of rows then costs one page fault per 2 MB
// instead of one per 4 KB, which is most of the time spent taking it on some machines. They start
// small: a lookup of a row or two must not map and clear a huge page.
constexpr size_t kBlockSize = size_t(2) << 20;
constexpr size_t kFirstBlockSize = size_t(4) << 10;

// Both paths give memory that std::free takes back; null means that malloc failed too. Only a
// full-size block is aligned to its own size, so that one huge page can cover it. The madvise call
// is a hint, so its result is not looked at.
char *NewBlock(size_t bytes)
{
    if (bytes == kBlockSize) {
        if (void *p = std::aligned_alloc(kBlockSize, kBlockSize)) {
#ifdef MADV_HUGEPAGE
            madvise(p, kBlockSize, MADV_HUGEPAGE);
#endif
            return static_cast<char *>(p);
        }
    }
    return static_cast<char *>(std::malloc(bytes));
}

// Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
// become 0, 1, 2, 3. Taken as a plain unsigned value, -1 would need ten bytes.
inline quint64 ZigZag(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
inline qint64 UnZigZag(quint64 v) { return qint64(v >> 1) ^ -qint64(v & 1); }

// Seven bits a byte, lowest first, with the top bit set on each byte but the last: 300 is written
// as 0xAC 0x02.
inline void PutVarint(char *&p, quint64 v)
{
    while (v >= 0x80) {
        *p++ = char(v | 0x80);
        v >>= 7;
    }
    *p++ = char(v);
}

inline int VarintSize(quint64 v)
{
    int n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// A varint written in exactly `width` bytes (continuation bits on the padding), so a length can
// be reserved before the text is written.
inline void PutPaddedVarint(char *p, quint64 v, int width)
{
    for (int k = 0; k < width; ++k) {
        p[k] = char((v & 0x7f) | (k + 1 < width ? 0x80 : 0));
        v >>= 7;
    }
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

// UTF-16 to UTF-8 without a temporary, behind its byte count; a lone surrogate becomes U+FFFD.
// `p` has room for 3 bytes per UTF-16 unit and the count.
void PutUtf8(char *&p, const QString &s)
{
    const char16_t *u = reinterpret_cast<const char16_t *>(s.constData());
    const qsizetype n = s.size();
    // The UTF-8 length is known only once the text is written, so its count gets the width of the
    // longest possible one. 50 ASCII letters could need 150 bytes, so two bytes are reserved and
    // end up as 0xB2 0x00, which GetVarint reads as 50.
    const int width = VarintSize(quint64(n) * 3);
    char *count = p;
    unsigned char *o = reinterpret_cast<unsigned char *>(p + width);
    unsigned char *const start = o;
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
        // A pair takes four bytes for its two units, which stays within the three bytes per unit
        // reserved: U+1F600 (D83D DE00) becomes F0 9F 98 80.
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
    PutPaddedVarint(count, quint64(o - start), width);
    p = reinterpret_cast<char *>(o);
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
        // The offset is there only for this one zone kind, the same test that `encode` makes when
        // writing.
        const unsigned char zoneKind = static_cast<unsigned char>(*p++);
        if (zoneKind == Qt::OffsetFromUTC)
            SkipVarint(p);
        return;
    }
    }
}

} // namespace

// Makes room for `bytes` more behind the m_used bytes of finished cells. The buffer may move, so a
// pointer from an earlier call must not be used afterwards; m_used itself grows only when a cell
// is complete.
char *RowStore::room(size_t bytes)
{
    if (m_used + bytes > m_scratch.size())
        m_scratch.resize(qMax(m_scratch.size() * 2, m_used + bytes + 256));
    return m_scratch.data() + m_used;
}

void RowStore::encode(const QVariant &v)
{
    char *p = room(20); // a type byte and the widest fixed payload
    char *const begin = p;
    const auto done = [&] { m_used += size_t(p - begin); };
    if (v.isNull()) {
        *p++ = char(Null);
        PutVarint(p, quint64(v.typeId()));
        return done();
    }
    const void *data = v.constData();
    switch (v.typeId()) {
    case QMetaType::Int:
        *p++ = char(Int);
        PutVarint(p, ZigZag(*static_cast<const int *>(data)));
        return done();
    case QMetaType::LongLong:
        *p++ = char(LongLong);
        PutVarint(p, ZigZag(*static_cast<const qlonglong *>(data)));
        return done();
    case QMetaType::UInt:
        *p++ = char(UInt);
        PutVarint(p, *static_cast<const uint *>(data));
        return done();
    case QMetaType::ULongLong:
        *p++ = char(ULongLong);
        PutVarint(p, *static_cast<const qulonglong *>(data));
        return done();
    case QMetaType::Double:
        *p++ = char(Double);
        std::memcpy(p, data, 8);
        p += 8;
        return done();
    case QMetaType::Bool:
        *p++ = char(*static_cast<const bool *>(data) ? True : False);
        return done();
    case QMetaType::QString: {
        const QString &s = *static_cast<const QString *>(data);
        // Asks again, now for the longest the text can get, and measures from the new `start`:
        // `begin` may point into the old buffer, so `done` cannot be used here.
        p = room(size_t(s.size()) * 3 + 12);
        char *const start = p;
        *p++ = char(Text);
        PutUtf8(p, s);
        m_used += size_t(p - start);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray &b = *static_cast<const QByteArray *>(data);
        p = room(size_t(b.size()) + 12);
        char *const start = p;
        *p++ = char(Bytes);
        PutVarint(p, quint64(b.size()));
        std::memcpy(p, b.constData(), size_t(b.size()));
        p += b.size();
        m_used += size_t(p - start);
        return;
    }
    case QMetaType::QDate: {
        const QDate &d = *static_cast<const QDate *>(data);
        if (!d.isValid())
            break;
        *p++ = char(Date);
        PutVarint(p, ZigZag(d.toJulianDay()));
        return done();
    }
    case QMetaType::QTime: {
        const QTime &t = *static_cast<const QTime *>(data);
        if (!t.isValid())
            break;
        *p++ = char(Time);
        PutVarint(p, quint64(t.msecsSinceStartOfDay()));
        return done();
    }
    case QMetaType::QDateTime: {
        const QDateTime &dt = *static_cast<const QDateTime *>(data);
        const Qt::TimeSpec zoneKind = dt.timeSpec();
        // A named zone does not fit in the kind byte and offset, so such a value is kept aside
        // whole, as an invalid one is.
        if (!dt.isValid() || zoneKind == Qt::TimeZone)
            break;
        p = room(40);
        char *const start = p;
        *p++ = char(DateTime);
        PutVarint(p, ZigZag(dt.date().toJulianDay()));
        PutVarint(p, quint64(dt.time().msecsSinceStartOfDay()));
        *p++ = char(zoneKind);
        if (zoneKind == Qt::OffsetFromUTC)
            PutVarint(p, ZigZag(dt.offsetFromUtc()));
        m_used += size_t(p - start);
        return;
    }
    default:
        break;
    }
    // Reached by types without a case and by the values that broke out above. None of them wrote a
    // byte or called `room` a second time, so `begin` is still the cell's place.
    p = begin;
    *p++ = char(Other);
    PutVarint(p, m_others.size());
    m_others.push_back(v);
    done();
}

void RowStore::FreeBlock::operator()(char *p) const { std::free(p); }

quint64 RowStore::store()
{
    const size_t n = m_used;
    if (m_blocks.empty() || m_blockUsed + n > m_blockSize) {
        // Sizes run 4 KB, 8 KB, 16 KB and so on up to 2 MB; a row longer than the next size gets a
        // block of exactly its length. A row is never split, so the tail of the block left behind
        // stays unused.
        m_blockSize = qMax(m_blocks.empty() ? kFirstBlockSize : qMin(kBlockSize, m_blockSize * 2), n);
        char *block = NewBlock(m_blockSize);
        if (!block)
            throw std::bad_alloc();
        m_blocks.emplace_back(block);
        m_blockUsed = 0;
    }
    std::memcpy(m_blocks.back().get() + m_blockUsed, m_scratch.data(), n);
    // A row at offset 100 of the third block gets 2 << 32 | 100, which `cell` takes apart again.
    const quint64 ref = (quint64(m_blocks.size() - 1) << 32) | quint64(m_blockUsed);
    m_blockUsed += n;
    return ref;
}

void RowStore::AppendRow(const QVector<QVariant> &row)
{
    // `row` must hold at least m_columns values; the lambda returns a reference so that no
    // QVariant is copied on the way to `encode`.
    Append([&row](int i) -> const QVariant & { return row[i]; });
}

void RowStore::Replace(int row, const QVector<QVariant> &values)
{
    m_used = 0;
    for (int i = 0; i < m_columns; ++i)
        encode(values[i]);
    // Only the reference changes. Values the old row kept in m_others also stay there until Clear,
    // since other rows refer to that list by index.
    m_rows[size_t(row)] = store();
    m_cachedRow = -1;
}

void RowStore::RemoveLast()
{
    m_rows.pop_back();
    // The next append takes this index again, and a cache still naming it would give the removed
    // row's cells.
    m_cachedRow = -1;
}

void RowStore::Clear()
{
    // The column count stays, so the store can be filled again, starting with a small block.
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_others.clear();
    m_blockUsed = m_blockSize = 0;
    m_cachedRow = -1;
}

// Cells differ in length, so a column is found only by skipping those before it. The first read of
// a row records every start, and further reads of that row are a plain lookup. Even this const
// method writes the cache, so threads sharing a store need a lock around reads too.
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
    // A null keeps its type, so a null int comes back as a null int; type id 0 gives an invalid
    // QVariant.
    case Null: return QVariant(QMetaType(int(GetVarint(p))));
    case Int: return QVariant(int(UnZigZag(GetVarint(p))));
    case LongLong: return QVariant(qlonglong(UnZigZag(GetVarint(p))));
    case UInt: return QVariant(uint(GetVarint(p)));
    case ULongLong: return QVariant(qulonglong(GetVarint(p)));
    case Double: {
        double d;
        // Cells are packed without alignment, so the eight bytes are copied out instead of being
        // read through a double pointer.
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
        const auto zoneKind = Qt::TimeSpec(static_cast<unsigned char>(*p++));
        const int offset = zoneKind == Qt::OffsetFromUTC ? int(UnZigZag(GetVarint(p))) : 0;
        return QVariant(QDateTime(date, time, zoneKind, offset));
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
