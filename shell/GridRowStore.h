// The rows of a list grid, each kept once as one compact run of bytes: a cell count, then per cell
// its UTF-8 length and bytes. Runs are packed into large blocks, so a million rows cost their text
// plus a few bytes each instead of an object per cell.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class GridRowStore {
public:
    int Count() const { return int(m_rows.size()); }
    void Clear();
    // Grows with empty rows or drops rows from the end.
    void Resize(int rows);

    // Appends one row cell by cell: BeginRow, AddCell for each cell, EndRow.
    void BeginRow();
    void AddCell(const QString &text);
    void EndRow();

    QString Cell(int row, int col) const;
    QStringList RowCells(int row, int cols) const;
    void SetCell(int row, int col, const QString &text);
    // Drops the cells of every row from column `cols` on.
    void TruncateColumns(int cols);

    // Bytes held by the row texts and the row index.
    std::size_t Bytes() const;

private:
    static constexpr std::uint64_t kEmptyRow = ~std::uint64_t(0);

    const char *RowStart(int row) const;
    std::vector<QByteArray> DecodeRow(int row) const;
    void StoreRow(int row, const std::vector<QByteArray> &cells);
    std::uint64_t Place(const char *bytes, std::size_t size);
    void CompactIfWasteful();

    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };
    std::vector<Block> m_blocks;
    std::vector<std::uint64_t> m_rows; // block index << 32 | offset, or kEmptyRow
    QByteArray m_building;
    int m_buildingCells = 0;
    std::size_t m_used = 0;   // bytes placed in the blocks
    std::size_t m_wasted = 0; // of those, bytes of rows since rewritten elsewhere
};
