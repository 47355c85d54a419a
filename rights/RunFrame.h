// One long run of a window at a time (an upload or a deletion over many rights): while it goes on,
// the controls that would start another run or change the lists it reads are off and Stop is
// shown; Stop only asks the run to end at its next test; however the run ends, the idle state
// comes back.
//
//     if (!m_run.Begin()) return;          // refused while another run goes on
//     RunFrame::Scope idle{m_run};         // End() on every way out
//     for (...) { if (!m_run.GoOn()) break; ... }
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>

class QWidget;

class RunFrame {
public:
    // `lock`: off while a run goes on; `stop`: shown and on only while one does.
    void Setup(const QList<QWidget *> &lock, QWidget *stop);

    bool Begin();
    void End();
    // The Stop button: the run ends at its next test.
    void Stop() { m_goOn = false; }
    // A run is in progress (from Begin to End, also after Stop).
    bool Active() const { return m_active; }
    // The run may go on: neither stopped nor ended.
    bool GoOn() const { return m_active && m_goOn; }

    struct Scope {
        RunFrame &frame;
        ~Scope() { frame.End(); }
    };

private:
    QList<QPointer<QWidget>> m_lock;
    QList<bool> m_wasEnabled;
    QPointer<QWidget> m_stop;
    bool m_active = false;
    bool m_goOn = false;
};

// Lets a long run's window breathe (paint, take a Stop click) between its steps, at most every
// few hundredths of a second: an exchange with a controller lets the window breathe while it
// waits anyway, and handing events on after every exchange let the device library close its
// idle port, so that each next exchange opened one anew.
class RunBreath {
public:
    void Take();

private:
    QElapsedTimer m_since;
};
