// The controller windows by name, and what they share: the open window of a name, a grid row as a
// controller, the message boxes with their titles, the workstation clock (core/WorkstationClock) that
// commands and messages read, and the deferral of a close asked for while a device wait or a yielding loop runs.
#pragma once

#include "controllers/ControllerExchange.h"
#include "core/WorkstationClock.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

class CoolGrid;
class QCloseEvent;

// Adds the controller windows (list, pickers, add, read, search, password) to the window registry.
void RegisterControllerWindows();

// A UDP port: digits making 1 to 65535.
bool IsPortText(const QString &text);


// Data row `row` of a grid whose columns firstCol .. firstCol+4 hold cMacId, cMacSn, vConnType,
// vIP and vCom.
ControllerAddress TargetOfRow(const CoolGrid *grid, int row, int firstCol);

// Message boxes under "Public"/"Error" (exclamation) and "Public"/"Success" (information).
void ShowError(const QString &text);
void ShowSuccess(const QString &text);
// A Yes/No question under "Public"/"Error"; true for Yes.
bool AskYesNo(const QString &text);

// The data of the clock command "19": YY MM DD weekday (Sunday 01) hh mm ss, two digits each.
QString ClockCommandData(const QDateTime &time);

// Keeps a window alive while its device waits or yielding loops run: closeEvent asks Defer, and
// a close refused that way is carried out when the last wait has returned.
class CloseDeferral {
public:
    explicit CloseDeferral(QWidget *window) : m_window(window) {}
    // In closeEvent: true when the close waits (the event is ignored and remembered).
    bool Defer(QCloseEvent *event);
    bool Waiting() const { return m_waits > 0; }

    class Scope {
    public:
        explicit Scope(CloseDeferral &d) : m_d(d) { ++m_d.m_waits; }
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    private:
        CloseDeferral &m_d;
    };

private:
    QPointer<QWidget> m_window;
    int m_waits = 0;
    bool m_asked = false;
};
