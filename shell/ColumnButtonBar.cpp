/*
 * Keeps stacks of buttons aligned with the columns of a grid. AddColumn registers a stack, and
 * Place computes every button's geometry anew from the header; header signals, the horizontal
 * scroll bar, the event filter on the grid and the bar's own resize all lead to Place, so no
 * position is stored.
 */
#include "shell/ColumnButtonBar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace {
constexpr int kGap = 2; // between the stacked buttons and above the first one
}

ColumnButtonBar::ColumnButtonBar(QTableView *grid, QWidget *parent) : QWidget(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("ColumnButtonBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QHeaderView *header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &ColumnButtonBar::Place);
    connect(header, &QHeaderView::sectionMoved, this, &ColumnButtonBar::Place);
    connect(header, &QHeaderView::geometriesChanged, this, &ColumnButtonBar::Place);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ColumnButtonBar::Place);
    grid->installEventFilter(this);
}

void ColumnButtonBar::AddColumn(int col, const QList<QAbstractButton *> &buttons)
{
    // A widget given a new parent is hidden; Place below shows it again if its column is in sight.
    for (QAbstractButton *b : buttons)
        b->setParent(this);
    m_columns.append({col, buttons});
    updateGeometry();
    Place();
}

// The tallest button sets the height for all, so the rows line up across columns.
int ColumnButtonBar::ButtonHeight() const
{
    int h = 0;
    for (const Column &c : m_columns)
        for (const QAbstractButton *b : c.buttons)
            h = qMax(h, b->sizeHint().height());
    return h;
}

int ColumnButtonBar::StackSize() const
{
    int n = 0;
    for (const Column &c : m_columns)
        n = qMax(n, int(c.buttons.size()));
    return n;
}

// Three buttons of height 24 need 3 * (24 + 2) = 78. The width is 0 because the bar takes whatever
// the layout gives it.
QSize ColumnButtonBar::sizeHint() const { return QSize(0, StackSize() * (ButtonHeight() + kGap)); }
QSize ColumnButtonBar::minimumSizeHint() const { return sizeHint(); }

bool ColumnButtonBar::eventFilter(QObject *watched, QEvent *event)
{
    // The grid can move or appear without any header signal. The event is only observed and still
    // reaches the grid.
    if (watched == m_grid && (event->type() == QEvent::Resize || event->type() == QEvent::Move
                              || event->type() == QEvent::Show))
        Place();
    return QWidget::eventFilter(watched, event);
}

void ColumnButtonBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Place();
}

void ColumnButtonBar::Place()
{
    const QHeaderView *header = m_grid->horizontalHeader();
    const int h = ButtonHeight();
    for (const Column &c : m_columns) {
        // The column's left edge in the grid's viewport, carried over into the bar's coordinates.
        const int inViewport = header->sectionViewportPosition(c.col);
        const int left = mapFromGlobal(m_grid->viewport()->mapToGlobal(QPoint(inViewport, 0))).x();
        const int width = header->sectionSize(c.col);
        // A column scrolled partly out of sight takes its buttons with it rather than cutting them.
        const bool inSight = !header->isSectionHidden(c.col) && width > 0 && left >= 0 && left + width <= this->width();
        int top = kGap;
        // With a height of 24 the buttons start at 2, 28 and 54. Hidden ones are placed too, so
        // they are right once they show.
        for (QAbstractButton *b : c.buttons) {
            b->setGeometry(left, top, width, h);
            b->setVisible(inSight);
            top += h + kGap;
        }
    }
}
