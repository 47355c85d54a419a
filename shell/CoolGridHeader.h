// The header of CoolGrid: one fixed header row, or two, whose equal neighbouring cells may merge
// (across a header row, or down a column over both rows), with the sort mark of a header click.
#pragma once

#include <QHeaderView>
#include <QRect>
#include <QStringList>
#include <QVector>

class CoolGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit CoolGridHeader(QWidget *parent = nullptr);

    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int rows); // 1 or 2
    // Texts of header row 1 (row 0 comes from the model).
    QString SecondRowText(int col) const { return m_secondRow.value(col); }
    void SetSecondRowText(int col, const QString &text);
    void ClearSecondRow();

    // Equal neighbouring cells of a header row merge into one; in a column whose merge is on,
    // the two header cells merge when their texts are equal.
    void SetMergeRow(int row, bool merge);
    bool MergeRow(int row) const { return m_mergeRows.value(row, false); }
    void SetMergeCol(int col, bool merge);
    bool MergeCol(int col) const { return m_mergeCols.value(col, false); }

    QSize sizeHint() const override;

    // One header cell as it shows: a column's cell of a header row, a run of equal texts in a
    // merging row (the columns in visual order), or a column's two cells merged down.
    struct Cell {
        int row = 0;
        QVector<int> columns;  // logical indexes
        QString text;
        bool down = false;
    };
    QVector<Cell> Cells() const;
    // Where a cell shows, in the header's viewport.
    QRect CellRect(const Cell &cell) const;
    // Pixels each column's header needs (by logical column): every cell it shows in is whole, a
    // cell over several columns sharing its text's width among them.
    QVector<int> ColumnTextWidths() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool Plain() const;
    QString CellText(int row, int col) const;
    bool MergedDown(int col) const;
    // Pixels a header cell needs to show `text` whole.
    int TextWidth(const QString &text) const;
    void PaintCell(QPainter *painter, const QRect &rect, int logical, const QString &text, bool sortMark) const;

    int m_fixedRows = 1;
    QStringList m_secondRow;
    QVector<bool> m_mergeRows;
    QVector<bool> m_mergeCols;
};
