// Two panes with a movable divider. HorizontalSplit puts the panes side by side (the divider
// runs top to bottom); SplitPercent is the share of the first pane. Panes may be SplitPanels.
#pragma once

#include <QSplitter>
#include <QPointer>

class SplitPanel : public QSplitter {
    Q_OBJECT
    Q_PROPERTY(bool HorizontalSplit READ HorizontalSplit WRITE setHorizontalSplit)
    Q_PROPERTY(int SplitPercent READ SplitPercent WRITE setSplitPercent)
public:
    explicit SplitPanel(QWidget *parent = nullptr);

    QWidget *Control1() const { return m_control1; }
    QWidget *Control2() const { return m_control2; }
    void setControl1(QWidget *w);
    void setControl2(QWidget *w);

    bool HorizontalSplit() const { return orientation() == Qt::Horizontal; }
    void setHorizontalSplit(bool sideBySide);

    // The first pane's share of the room, 0..100, as last set or as the divider now stands.
    int SplitPercent() const;
    void setSplitPercent(int percent);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePanes();
    void releasePane(QWidget *previous, QWidget *next);
    void applyPercent();

    QPointer<QWidget> m_control1, m_control2;
    int m_percent = 50;
};
