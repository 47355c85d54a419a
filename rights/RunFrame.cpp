/*
 * Switches a window between idle and one long run, and spaces out its event handling; Begin saves
 * the enabled state of each locked control by position, and End hands it back.
 */
#include "rights/RunFrame.h"

#include <QCoreApplication>
#include <QWidget>

void RunFrame::Setup(const QList<QWidget *> &lock, QWidget *stop)
{
    m_lock.clear();
    for (QWidget *w : lock)
        m_lock << w;
    m_stop = stop;
    if (m_stop)
        m_stop->setVisible(false);
}

bool RunFrame::Begin()
{
    if (m_active)
        return false;
    m_active = true;
    m_goOn = true;
    m_wasEnabled.clear();
    for (const QPointer<QWidget> &w : m_lock) {
        m_wasEnabled << (w && w->isEnabled());
        if (w)
            w->setEnabled(false);
    }
    if (m_stop) {
        m_stop->setVisible(true);
        m_stop->setEnabled(true);
    }
    return true;
}

void RunFrame::End()
{
    if (!m_active)
        return;
    m_active = false;
    m_goOn = false;
    // Each control gets back the state it had, so a box off for the mode stays off.
    for (int i = 0; i < m_lock.size(); ++i)
        if (m_lock.at(i))
            m_lock.at(i)->setEnabled(m_wasEnabled.value(i, true));
    if (m_stop)
        m_stop->setVisible(false);
}

void RunBreath::Take()
{
    constexpr qint64 kMsBetween = 40;
    if (m_since.isValid() && m_since.elapsed() < kMsBetween)
        return;
    QCoreApplication::processEvents();
    // The 40 ms count from the end of the event handling, so slow handlers do not use up the
    // pause; the first call finds no valid timer and handles events at once.
    m_since.start();
}
