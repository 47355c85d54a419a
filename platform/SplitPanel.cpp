#include "platform/SplitPanel.h"

#include <QResizeEvent>

SplitPanel::SplitPanel(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
    // The share follows the divider when the operator moves it, and is kept on resizing.
    connect(this, &QSplitter::splitterMoved, this, [this] {
        const QList<int> s = sizes();
        const int total = s.value(0) + s.value(1);
        if (total > 0)
            m_percent = qRound(100.0 * s.value(0) / total);
    });
}

void SplitPanel::setControl1(QWidget *w)
{
    releasePane(m_control1, w);
    m_control1 = w;
    placePanes();
}

void SplitPanel::setControl2(QWidget *w)
{
    releasePane(m_control2, w);
    m_control2 = w;
    placePanes();
}

// A pane's previous control leaves the splitter when another takes its place: it is hidden and
// handed to the panel's own parent, so the panel keeps exactly two panes.
void SplitPanel::releasePane(QWidget *previous, QWidget *next)
{
    if (!previous || previous == next || indexOf(previous) < 0)
        return;
    if (previous == (previous == m_control1 ? m_control2 : m_control1))
        return; // it stays as the other pane's control
    previous->hide();
    previous->setParent(parentWidget());
}

void SplitPanel::setHorizontalSplit(bool sideBySide)
{
    setOrientation(sideBySide ? Qt::Horizontal : Qt::Vertical);
    applyPercent();
}

int SplitPanel::SplitPercent() const { return m_percent; }

void SplitPanel::setSplitPercent(int percent)
{
    m_percent = qBound(0, percent, 100);
    applyPercent();
}

void SplitPanel::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    applyPercent();
}

void SplitPanel::placePanes()
{
    if (m_control1)
        insertWidget(0, m_control1);
    if (m_control2)
        insertWidget(m_control1 ? 1 : 0, m_control2);
    applyPercent();
}

void SplitPanel::applyPercent()
{
    if (count() < 2)
        return;
    const int room = orientation() == Qt::Horizontal ? width() : height();
    const int total = qMax(room - handleWidth(), 100);
    const int first = total * m_percent / 100;
    setSizes({first, total - first});
}
