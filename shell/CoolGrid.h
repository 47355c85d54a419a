// The list grid every list window shows: row 0 is the header row, column 0 a fixed row-header
// column, column 1 the tick column whose cell reads "-1" when ticked. Rows and columns are
// addressed as the header row counts (row 1 is the first data row); widths are kept in twips.
#pragma once

#include "core/Recordset.h"

#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QVector>

class CoolGrid : public QTableWidget {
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

    // Rows() counts the header row; Cols() counts column 0.
    int Rows() const;
    int Cols() const;
    void SetRows(int rows);  // at least 1 (the header row)
    void SetCols(int cols);  // at least 1

    // Row 0 gives the header texts. A tick column gives "-1" or "".
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString &text);

    // Header texts "text0|text1|..." (column 0 first); a text may start with "<", "^" or ">" to
    // align its column left, centred or right. Adds columns when the string names more.
    void SetFormatString(const QString &format);
    QStringList HeaderTexts() const;

    int ColWidth(int col) const; // twips
    void SetColWidth(int col, int twips);
    int RowHeightMin() const { return m_rowHeightTwips; } // twips
    void SetRowHeightMin(int twips);
    int ColAlignment(int col) const;
    void SetColAlignment(int col, int alignment);

    // A boolean column shows tick boxes; its cells read "-1" when ticked, "" otherwise.
    void SetColBoolean(int col, bool boolean = true);
    bool ColBoolean(int col) const;
    // Columns the operator may change (by default only the tick column 1).
    void SetEditableCols(const QVector<int> &cols);

    // The current data row (1-based; 0 when none) and column.
    int Row() const;
    void SetRow(int row);
    int Col() const;

    // Removes every data row, keeping the header and the layout.
    void ClearRows();
    // Puts the recordset's rows below the header, fields from column 1 on; keeps the layout.
    // Columns are added when the recordset has more fields than the grid.
    void LoadRecordset(const Recordset &rs);

    // Tick state of a data row through column 1.
    bool IsTicked(int row) const;
    void SetTicked(int row, bool ticked);
    // Data rows whose column 1 reads "-1", in order.
    QVector<int> TickedRows() const;
    // Writes "-1" or "" into column 1 of every data row, in order.
    void TickAll(bool ticked);

signals:
    // Right mouse button over the grid, at a global position.
    void popupRequested(const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QTableWidgetItem *cell(int row, int col) const;
    QTableWidgetItem *makeItem(int col, const QString &text) const;
    void applyColumn(int col);
    Qt::Alignment qtAlignment(int col, const QString &text) const;

    QVector<int> m_colTwips;
    QVector<int> m_colAlign;
    QVector<bool> m_colBool;
    QVector<int> m_editable{1};
    int m_rowHeightTwips = 300;
};
