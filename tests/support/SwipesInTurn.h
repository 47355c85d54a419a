// Cards swiped at a simulated controller in card-reading mode, each only when the program can take
// it, so that the order of events and not the machine's speed decides what is read: a swipe made
// before reading is on is kept as a record, and one made before a poll took the card ahead of it
// replaces that card.
#pragma once

#include "tools/ctlsim/SimController.h"
#include "tools/ctlsim/Simulator.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class SwipesInTurn final : public QObject
{
public:
    // Polled (pushGapMs 0): the first card once the switch-on "35" has been answered, each next one
    // once a poll "37" has taken the one before. Pushed down a serial line, where nothing is
    // polled: the first at a tick (pushGapMs apart) once reading is on and `ready()` holds (the
    // window shows it reads), the others at the ticks after it. `beforeEach(i)` runs just before
    // card i is swiped.
    SwipesInTurn(Simulator &sim, SimController *controller, QList<quint32> cards, int pushGapMs = 0,
                 std::function<void(int)> beforeEach = {}, std::function<bool()> ready = {})
        : m_sim(sim), m_controller(controller), m_cards(std::move(cards)), m_beforeEach(std::move(beforeEach))
    {
        if (pushGapMs > 0) {
            connect(&m_pushes, &QTimer::timeout, this, [this, ready = std::move(ready)] {
                if (m_next == 0 && (!m_controller->readingMode || (ready && !ready())))
                    return;
                swipeNext();
                if (m_next >= m_cards.size())
                    m_pushes.stop();
            });
            m_pushes.start(pushGapMs);
            return;
        }
        connect(&sim, &Simulator::frameLogged, this, [this](const FrameLogEntry &e) {
            if (e.controller == m_controller->serial() && m_controller->readingMode && !m_controller->hasPendingCard
                && (e.baseCode == QLatin1String("35") || e.baseCode == QLatin1String("37")))
                swipeNext();
        });
    }

    // How many of the cards have been swiped.
    int swiped() const { return m_next; }

private:
    void swipeNext()
    {
        if (m_next >= m_cards.size())
            return;
        if (m_beforeEach)
            m_beforeEach(m_next);
        m_sim.swipe(m_controller, m_cards.at(m_next++));
    }

    Simulator &m_sim;
    SimController *m_controller;
    QList<quint32> m_cards;
    std::function<void(int)> m_beforeEach;
    QTimer m_pushes;
    int m_next = 0;
};
