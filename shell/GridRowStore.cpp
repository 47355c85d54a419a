/*
 * Packs grid rows into shared byte blocks and finds each one through a single number in m_rows.
 * New rows are gathered in m_building between BeginRow and EndRow, then copied into a block by
 * Place. An edit decodes the whole row, changes it and stores it again at a new position, so old
 * bytes pile up as waste until CompactIfWasteful copies the live rows into fresh blocks. Pointers
 * into a block therefore hold only until the next change, while row numbers stay valid.
 */
#include "shell/GridRowStore.h"

#include <cstring>

namespace {

// The usual block size; a row longer than this gets a block of its own size.
constexpr std::size_t kBlockBytes = std::size_t(1) << 20;

// Writes seven bits per byte, lowest first, with the high bit set while more follow: 5 takes one
// byte, 300 becomes 0xAC 0x02.
void PutLength(QByteArray &out, std::uint32_t n)
{
    while (n >= 0x80) {
        out.append(char(0x80 | (n & 0x7F)));
        n >>= 7;
    }
    out.append(char(n));
}

// Reads what PutLength wrote and leaves `p` just past it, at the cell's bytes or the first cell's
// length.
std::uint32_t GetLength(const char *&p)
{
    std::uint32_t n = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(*p++);
        n |= std::uint32_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return n;
        shift += 7;
    }
}

// Bytes of one encoded row starting at p.
std::size_t RowSize(const char *start)
{
    const char *p = start;
    const std::uint32_t cells = GetLength(p);
    // The right side is evaluated first, so the length is added to a pointer that has already
    // moved past the length bytes.
    for (std::uint32_t c = 0; c < cells; ++c)
        p += GetLength(p);
    return std::size_t(p - start);
}

} // namespace

void GridRowStore::Clear()
{
    m_blocks.clear();
    m_rows.clear();
    // Clearing a vector keeps its capacity, which Bytes would still count.
    m_rows.shrink_to_fit();
    m_building.clear();
    m_buildingCells = 0;
    m_wasted = 0;
    m_used = 0;
}

void GridRowStore::Resize(int rows)
{
    rows = qMax(rows, 0);
    if (rows == 0) {
        Clear();
        return;
    }
    // Dropped rows are measured while their index entries still exist, as RowStart needs them;
    // when growing, the loop does nothing.
    for (int r = rows; r < Count(); ++r)
        if (m_rows[r] != kEmptyRow)
            m_wasted += RowSize(RowStart(r));
    m_rows.resize(std::size_t(rows), kEmptyRow);
    CompactIfWasteful();
}

void GridRowStore::BeginRow()
{
    m_building.clear();
    m_buildingCells = 0;
}

void GridRowStore::AddCell(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    PutLength(m_building, std::uint32_t(utf8.size()));
    m_building.append(utf8);
    ++m_buildingCells;
}

void GridRowStore::EndRow()
{
    // The cell count leads the row but is known only now, so the row is put together again; a
    // 32-bit length takes at most 5 bytes.
    QByteArray row;
    row.reserve(m_building.size() + 5);
    PutLength(row, std::uint32_t(m_buildingCells));
    row.append(m_building);
    m_rows.push_back(Place(row.constData(), std::size_t(row.size())));
    m_building.clear();
    m_buildingCells = 0;
}

// Only the last block is tried, and a row never spans two blocks. The result holds the block index
// in the high 32 bits and the offset in the low: block 2, offset 5 gives 0x200000005.
std::uint64_t GridRowStore::Place(const char *bytes, std::size_t size)
{
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < size) {
        Block block;
        block.capacity = qMax(kBlockBytes, size);
        block.data.reset(new char[block.capacity]);
        m_blocks.push_back(std::move(block));
    }
    Block &block = m_blocks.back();
    std::memcpy(block.data.get() + block.used, bytes, size);
    const std::uint64_t where = (std::uint64_t(m_blocks.size() - 1) << 32) | block.used;
    block.used += size;
    m_used += size;
    return where;
}

// The row must be in range and not kEmptyRow, which names no block.
const char *GridRowStore::RowStart(int row) const
{
    const std::uint64_t where = m_rows[std::size_t(row)];
    return m_blocks[std::size_t(where >> 32)].data.get() + (where & 0xFFFFFFFFu);
}

QString GridRowStore::Cell(int row, int col) const
{
    if (row < 0 || row >= Count() || col < 0 || m_rows[std::size_t(row)] == kEmptyRow)
        return QString();
    const char *p = RowStart(row);
    const std::uint32_t cells = GetLength(p);
    if (std::uint32_t(col) >= cells)
        return QString();
    for (int c = 0; c < col; ++c)
        p += GetLength(p);
    const std::uint32_t len = GetLength(p);
    return QString::fromUtf8(p, qsizetype(len));
}

QStringList GridRowStore::RowCells(int row, int cols) const
{
    QStringList cells;
    cells.reserve(cols);
    if (row >= 0 && row < Count() && m_rows[std::size_t(row)] != kEmptyRow) {
        const char *p = RowStart(row);
        const std::uint32_t stored = GetLength(p);
        for (std::uint32_t c = 0; c < stored && int(c) < cols; ++c) {
            const std::uint32_t len = GetLength(p);
            cells << QString::fromUtf8(p, qsizetype(len));
            p += len;
        }
    }
    while (cells.size() < cols)
        cells << QString();
    return cells;
}

// The cells are copies, so they outlive a repacking of the blocks.
std::vector<QByteArray> GridRowStore::DecodeRow(int row) const
{
    std::vector<QByteArray> cells;
    if (m_rows[std::size_t(row)] == kEmptyRow)
        return cells;
    const char *p = RowStart(row);
    const std::uint32_t stored = GetLength(p);
    cells.reserve(stored);
    for (std::uint32_t c = 0; c < stored; ++c) {
        const std::uint32_t len = GetLength(p);
        cells.emplace_back(p, qsizetype(len));
        p += len;
    }
    return cells;
}

void GridRowStore::StoreRow(int row, const std::vector<QByteArray> &cells)
{
    if (m_rows[std::size_t(row)] != kEmptyRow)
        m_wasted += RowSize(RowStart(row));
    // Empty cells at the end are not stored, since Cell reads a missing cell as empty: "a", "", ""
    // is kept as one cell.
    std::size_t last = cells.size();
    while (last > 0 && cells[last - 1].isEmpty())
        --last;
    if (last == 0) {
        m_rows[std::size_t(row)] = kEmptyRow;
    } else {
        QByteArray bytes;
        PutLength(bytes, std::uint32_t(last));
        for (std::size_t c = 0; c < last; ++c) {
            PutLength(bytes, std::uint32_t(cells[c].size()));
            bytes.append(cells[c]);
        }
        m_rows[std::size_t(row)] = Place(bytes.constData(), std::size_t(bytes.size()));
    }
    CompactIfWasteful();
}

void GridRowStore::SetCell(int row, int col, const QString &text)
{
    if (row < 0 || row >= Count() || col < 0)
        return;
    std::vector<QByteArray> cells = DecodeRow(row);
    if (std::size_t(col) >= cells.size()) {
        // Clearing a cell past the stored ones changes nothing, so the row is not rewritten.
        if (text.isEmpty())
            return;
        cells.resize(std::size_t(col) + 1);
    }
    cells[std::size_t(col)] = text.toUtf8();
    StoreRow(row, cells);
}

void GridRowStore::TruncateColumns(int cols)
{
    for (int r = 0; r < Count(); ++r) {
        if (m_rows[std::size_t(r)] == kEmptyRow)
            continue;
        std::vector<QByteArray> cells = DecodeRow(r);
        if (cells.size() > std::size_t(qMax(cols, 0))) {
            cells.resize(std::size_t(qMax(cols, 0)));
            StoreRow(r, cells);
        }
    }
}

std::size_t GridRowStore::Bytes() const
{
    std::size_t bytes = m_rows.capacity() * sizeof(std::uint64_t);
    for (const Block &b : m_blocks)
        bytes += b.capacity;
    return bytes;
}

void GridRowStore::CompactIfWasteful()
{
    // Rewritten rows leave their old bytes behind; once those outweigh the live rows, repack.
    if (m_wasted < 4 * kBlockBytes || m_wasted * 2 < m_used)
        return;
    // The old blocks stay alive until every row is copied, so both sets are held for a moment.
    std::vector<Block> old = std::move(m_blocks);
    m_blocks.clear();
    m_wasted = 0;
    m_used = 0;
    for (std::uint64_t &where : m_rows) {
        if (where == kEmptyRow)
            continue;
        const char *start = old[std::size_t(where >> 32)].data.get() + (where & 0xFFFFFFFFu);
        where = Place(start, RowSize(start));
    }
}
