// The list grid every list window shows: row 0 is the header row, column 0 a fixed row-header
// column, column 1 the tick column whose cell reads "-1" when ticked. Rows and columns are
// addressed as the header row counts (row 1 is the first data row); widths are kept in twips.
//
// A view over CoolGridModel: each row is kept once, compactly, and a list may load its rows in
// pages from a GridRowSource while the operator already scrolls through the first ones.
#pragma once

#include "core/Recordset.h"
#include "shell/CoolGridModel.h"

class CoolGridHeader;

#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVector>
#include <memory>

class CoolGrid : public QTableView {
    Q_OBJECT
public:
    // Cell alignments as the grid's callers name them: 0-2 left, 3-5 centre, 6-8 right (top,
    // middle, bottom), 9 general (text left, numbers right).
    enum Alignment { LeftTop = 0, LeftCenter, LeftBottom, CenterTop, CenterCenter, CenterBottom,
                     RightTop, RightCenter, RightBottom, General };

    explicit CoolGrid(QWidget *parent = nullptr);

    // One twips-to-pixels factor for the whole program (logical dots of the first screen, once).
    static double TwipsPerPixel();
    static int TwipsToPixels(int twips);
    static int PixelsToTwips(int pixels);

    // Rows() counts the header rows; Cols() counts column 0.
    int Rows() const;
    int Cols() const;
    void SetRows(int rows);  // at least 1 (the header row)
    void SetCols(int cols);  // at least 1

    // Header rows: one (row 0) or two (rows 0 and 1, data rows from row 2). Row numbers below
    // count them: the first data row is FixedRows().
    int FixedRows() const;
    void SetFixedRows(int rows);
    // Equal neighbouring cells of a header row show as one cell; in a column whose merge is on,
    // its two header cells merge when their texts are equal.
    void SetMergeRow(int row, bool merge);
    void SetMergeCol(int col, bool merge);
    // Equal neighbouring data cells of column `col` show as one cell (the text at the top of the
    // run); TextMatrix still gives every cell's own text.
    void SetMergeCells(int col, bool merge);
    // A click on a column header sorts the rows by that column (numbers as numbers), again to
    // reverse; the header shows the sort mark.
    void SetSortable(bool sortable);
    void Sort(int col, Qt::SortOrder order);

    // Header rows give the header texts. A tick column gives "-1" or "".
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString &text);
    // Appends data rows after the last, each given from column `firstCol` on, in one insertion.
    void AddRows(const QList<QStringList> &rows, int firstCol = 0);
    // Every cell of a data row, column 0 first (one read of the row for those who walk them all).
    QStringList RowTexts(int row) const;

    // Header texts "text0|text1|..." (column 0 first); a text may start with "<", "^" or ">" to
    // align its column left, centred or right. Adds columns when the string names more.
    void SetFormatString(const QString &format);
    QStringList HeaderTexts() const;

    // The width the window set, in twips. A column is shown at least as wide as its header text
    // (columnWidth gives the pixels shown).
    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    // Pixels the header of each column needs (every header cell over it whole).
    QVector<int> HeaderTextWidths() const;
    int RowHeightMin() const { return m_rowHeightTwips; } // twips
    void SetRowHeightMin(int twips);
    int ColAlignment(int col) const;
    void SetColAlignment(int col, int alignment);

    // A boolean column shows tick boxes; its cells read "-1" when ticked, "" otherwise.
    void SetColBoolean(int col, bool boolean = true);
    bool ColBoolean(int col) const;
    // Columns the operator may change (by default only the tick column 1).
    void SetEditableCols(const QVector<int> &cols);

    // The current data row (from FixedRows(); 0 when none) and column.
    int Row() const;
    void SetRow(int row);
    int Col() const;

    // Removes every data row, keeping the header and the layout.
    void ClearRows();
    // Puts the recordset's rows below the header, fields from column 1 on; keeps the layout.
    // Columns are added when the recordset has more fields than the grid.
    void LoadRecordset(const Recordset &rs);
    // Puts rows from `source` below the header: `firstRows` at once, the rest in the background
    // or when a row is read. `fields` cells from column 1 on (columns are added when needed).
    // Gives whether rows are still to come.
    bool LoadRows(std::unique_ptr<GridRowSource> source, int fields, int firstRows);
    // While rows are still to come: the number the list will hold, shown at once.
    void SetExpectedRows(int dataRows);
    bool Loading() const;
    void FetchAll();
    CoolGridModel *Model() const { return m_model; }

    // Tick state of a data row through column 1.
    bool IsTicked(int row) const;
    void SetTicked(int row, bool ticked);
    // Data rows whose column 1 reads "-1", in order.
    QVector<int> TickedRows() const;
    // Writes "-1" or "" into column 1 of every data row, in order.
    void TickAll(bool ticked);

    // A read-only look at one cell, numbered as a table widget numbers them (data rows from 0).
    class CellItem {
    public:
        CellItem(const CoolGrid *grid, int row, int col) : m_grid(grid), m_row(row), m_col(col) {}
        Qt::ItemFlags flags() const;
        QString text() const;
        Qt::CheckState checkState() const;
        const CellItem *operator->() const { return this; }

    private:
        const CoolGrid *m_grid;
        int m_row, m_col;
    };
    CellItem item(int row, int col) const { return CellItem(this, row, col); }
    int rowCount() const { return Rows() - 1; }
    int columnCount() const { return Cols(); }
    int currentRow() const { return Row() - 1; }
    int currentColumn() const { return Col(); }
    void setCurrentCell(int row, int col);

signals:
    // Right mouse button over the grid, at a global position.
    void popupRequested(const QPoint &globalPos);
    // Data rows from 0, as a table widget reports them.
    void cellClicked(int row, int col);
    void cellDoubleClicked(int row, int col);
    void cellChanged(int row, int col); // changed by the operator
    void loadFinished();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ApplyWidth(int col);
    void ApplyWidth(int col, int headerWidth);
    // Columns `first` to `last` (every column when `last` is negative).
    void ApplyWidths(int first = 0, int last = -1);

    CoolGridModel *m_model;
    CoolGridHeader *m_header;
    int m_fixedRows = 1;
    QVector<int> m_colTwips;
    int m_rowHeightTwips = 300;
    bool m_applyingWidth = false;
};
