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
    updateGeometry();
    viewport()->update();
}

void CoolGridHeader::SetSecondRowText(int col, const QString &text)
{
    if (col < 0)
        return;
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
    if (sortMark && isSortIndicatorShown() && sortIndicatorSection() == logical)
        opt.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                        : QStyleOptionHeader::SortUp;
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

void CoolGridHeader::paintEvent(QPaintEvent *event)
{
    if (Plain()) {
        QHeaderView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    const int rowHeight = viewport()->height() / m_fixedRows;
    const int sections = count();
    // Each header row in visual order: a run of equal texts in a merging row is painted once.
    for (int row = 0; row < m_fixedRows; ++row) {
        const int top = row * rowHeight;
        const int height = row == m_fixedRows - 1 ? viewport()->height() - top : rowHeight;
        int visual = 0;
        while (visual < sections) {
            const int logical = logicalIndex(visual);
            if (isSectionHidden(logical) || sectionSize(logical) == 0) {
                ++visual;
                continue;
            }
            if (MergedDown(logical)) {
                if (row == 0)
                    PaintCell(&painter, QRect(sectionViewportPosition(logical), 0, sectionSize(logical),
                                              viewport()->height()),
                              logical, CellText(0, logical), true);
                ++visual;
                continue;
            }
            const QString text = CellText(row, logical);
            int last = visual;
            if (MergeRow(row)) {
                while (last + 1 < sections) {
                    const int next = logicalIndex(last + 1);
                    if (isSectionHidden(next) || MergedDown(next) || CellText(row, next) != text)
                        break;
                    ++last;
                }
            }
            const int left = sectionViewportPosition(logical);
            const int lastLogical = logicalIndex(last);
            const int right = sectionViewportPosition(lastLogical) + sectionSize(lastLogical);
            const QRect rect(left, top, right - left, height);
            if (rect.intersects(event->rect()))
                PaintCell(&painter, rect, logical, text, row == m_fixedRows - 1 && last == visual);
            visual = last + 1;
        }
    }
}
