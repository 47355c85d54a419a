/*
 * Lays out, measures and paints a column header of one or two rows whose cells can span several
 * columns or both rows. Cells turns the texts, merge flags and hidden sections into a list of
 * visible cells, and both paintEvent and ColumnTextWidths work from that list, so what is measured
 * matches what is drawn. The setters only store state and ask for a repaint; column widths are
 * left to the caller, which reads them from ColumnTextWidths after a change.
 */
#include "shell/CoolGridHeader.h"

#include <QPainter>
#include <QPaintEvent>
#include <QStyleOptionHeader>

CoolGridHeader::CoolGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

void CoolGridHeader::SetFixedRows(int rows)
{
    rows = qBound(1, rows, 2);
    if (rows == m_fixedRows)
        return;
    m_fixedRows = rows;
    // sizeHint depends on the row count, so the layout must ask for it again; a repaint alone
    // would squeeze both rows into the old height.
    updateGeometry();
    viewport()->update();
}

void CoolGridHeader::SetSecondRowText(int col, const QString &text)
{
    if (col < 0)
        return;
    // Pads with empty texts up to col: setting column 3 on an empty list leaves four entries, the
    // first three empty.
    while (m_secondRow.size() <= col)
        m_secondRow << QString();
    m_secondRow[col] = text;
    viewport()->update();
}

void CoolGridHeader::ClearSecondRow()
{
    m_secondRow.clear();
    viewport()->update();
}

void CoolGridHeader::SetMergeRow(int row, bool merge)
{
    if (row < 0 || row > 1)
        return;
    m_mergeRows.resize(2);
    m_mergeRows[row] = merge;
    viewport()->update();
}

void CoolGridHeader::SetMergeCol(int col, bool merge)
{
    if (col < 0)
        return;
    // Grows only, because resizing to a lower column would drop the flags of the columns after it.
    if (m_mergeCols.size() <= col)
        m_mergeCols.resize(col + 1);
    m_mergeCols[col] = merge;
    viewport()->update();
}

QSize CoolGridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(size.height() * m_fixedRows);
    return size;
}

bool CoolGridHeader::Plain() const
{
    // Column merges don't count here, since they have no effect until there is a second row.
    return m_fixedRows == 1 && !m_mergeRows.contains(true);
}

QString CoolGridHeader::CellText(int row, int col) const
{
    if (row == 0)
        return model() ? model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    return m_secondRow.value(col);
}

bool CoolGridHeader::MergedDown(int col) const
{
    // Two empty texts count as equal too, so a merging column without texts becomes one tall blank
    // cell.
    return m_fixedRows == 2 && MergeCol(col) && CellText(0, col) == CellText(1, col);
}

void CoolGridHeader::PaintCell(QPainter *painter, const QRect &rect, int logical, const QString &text,
                               bool sortMark) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logical;
    opt.text = text;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    opt.sortIndicator = QStyleOptionHeader::None;
    // Ascending maps to SortDown as in QHeaderView's own painting, so the mark looks the same
    // whether or not the header is plain.
    if (sortMark && isSortIndicatorShown() && sortIndicatorSection() == logical)
        opt.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                        : QStyleOptionHeader::SortUp;
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

QVector<CoolGridHeader::Cell> CoolGridHeader::Cells() const
{
    QVector<Cell> cells;
    const int sections = count();
    // Each header row in visual order: a run of equal texts in a merging row is one cell.
    for (int row = 0; row < m_fixedRows; ++row) {
        int visual = 0;
        while (visual < sections) {
            const int logical = logicalIndex(visual);
            if (isSectionHidden(logical)) {
                ++visual;
                continue;
            }
            // A cell merged down is added in the pass for row 0 and skipped in row 1, so it is
            // listed once.
            if (MergedDown(logical)) {
                if (row == 0)
                    cells.append(Cell{0, {logical}, CellText(0, logical), true});
                ++visual;
                continue;
            }
            Cell cell{row, {logical}, CellText(row, logical), false};
            int last = visual;
            if (MergeRow(row)) {
                // With texts A, A, B the run starting at 0 takes in column 1, stops at B, and the
                // outer loop goes on from 2. A hidden or merged-down column also ends a run, even
                // when the same text follows it.
                while (last + 1 < sections) {
                    const int next = logicalIndex(last + 1);
                    if (isSectionHidden(next) || MergedDown(next) || CellText(row, next) != cell.text)
                        break;
                    cell.columns.append(next);
                    ++last;
                }
            }
            cells.append(cell);
            visual = last + 1;
        }
    }
    return cells;
}

QRect CoolGridHeader::CellRect(const Cell &cell) const
{
    const int rowHeight = viewport()->height() / m_fixedRows;
    const int top = cell.down ? 0 : cell.row * rowHeight;
    // The last row takes the pixel lost by integer division: a height of 41 gives rows of 20 and
    // 21.
    const int height = cell.down || cell.row == m_fixedRows - 1 ? viewport()->height() - top : rowHeight;
    const int left = sectionViewportPosition(cell.columns.first());
    const int right = sectionViewportPosition(cell.columns.last()) + sectionSize(cell.columns.last());
    return QRect(left, top, right - left, height);
}

int CoolGridHeader::TextWidth(const QString &text) const
{
    // Returns zero without margins, so that a column with no header text puts no minimum on its
    // width.
    if (text.isEmpty())
        return 0;
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.text = text;
    opt.fontMetrics = fontMetrics();
    opt.textAlignment = Qt::AlignCenter;
    const QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), this);
    // Never less than the text itself with a margin each side, whatever the style reports.
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, this);
    return qMax(size.width(), fontMetrics().horizontalAdvance(text) + 2 * margin) + 2;
}

QVector<int> CoolGridHeader::ColumnTextWidths() const
{
    QVector<int> widths(count(), 0);
    for (const Cell &cell : Cells()) {
        const int n = int(cell.columns.size());
        // Rounds up so that the shares together cover the text: 100 pixels over 3 columns gives 34
        // each, while 33 would leave it one pixel short.
        const int share = (TextWidth(cell.text) + n - 1) / n;
        // A column can lie under a cell in each row, so the larger share wins; hidden columns are
        // in no cell and stay at 0.
        for (int col : cell.columns)
            widths[col] = qMax(widths[col], share);
    }
    return widths;
}

void CoolGridHeader::paintEvent(QPaintEvent *event)
{
    if (Plain()) {
        QHeaderView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    for (const Cell &cell : Cells()) {
        const QRect rect = CellRect(cell);
        // The sort mark stands in a column's own cell of the last header row.
        const bool sortMark = cell.down || (cell.row == m_fixedRows - 1 && cell.columns.size() == 1);
        if (rect.width() > 0 && rect.intersects(event->rect()))
            PaintCell(&painter, rect, cell.columns.first(), cell.text, sortMark);
    }
}
