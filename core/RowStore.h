// Rows of values kept compactly: each row is encoded once into large shared blocks (a type byte
// and a packed payload per cell: text as UTF-8, whole numbers as variable-length integers),
// instead of a QVariant per cell. A row is decoded back into the same QVariant types it was
// given; values of types without a packed form are kept aside as they are.
#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

class RowStore {
public:
    explicit RowStore(int columns = 0) : m_columns(columns) {}

    int ColumnCount() const { return m_columns; }
    int RowCount() const { return int(m_rows.size()); }

    // Appends a row; `cell(i)` gives the value of column i.
    template <typename CellFn>
    void Append(CellFn &&cell)
    {
        m_used = 0;
        for (int i = 0; i < m_columns; ++i)
            encode(cell(i));
        m_rows.push_back(store());
    }
    void AppendRow(const QVector<QVariant> &row);
    // Gives row `row` the values of `values` (the row's previous bytes are simply left unused).
    void Replace(int row, const QVector<QVariant> &values);
    void RemoveLast();
    void Clear();

    QVariant Value(int row, int column) const;
    QVector<QVariant> Row(int row) const;

private:
    void encode(const QVariant &v);
    char *room(size_t bytes); // where the next cell of the row being encoded goes
    quint64 store();
    const char *cell(int row, int column) const;

    int m_columns;
    struct FreeBlock {
        void operator()(char *p) const;
    };
    std::vector<std::unique_ptr<char, FreeBlock>> m_blocks;
    size_t m_blockUsed = 0, m_blockSize = 0;
    std::vector<quint64> m_rows; // block index << 32 | offset
    std::vector<QVariant> m_others;
    std::vector<char> m_scratch; // the row being encoded
    size_t m_used = 0;
    // Where the cells of the last row read begin, so reading a row field by field is one pass.
    mutable int m_cachedRow = -1;
    mutable std::vector<const char *> m_cellStart;
};
