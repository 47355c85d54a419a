// Card-reading mode at a controller, the one mechanism of every window that takes cards swiped at
// a door's reader (the employee list, the lost-card window, batch enrolment): the controller
// picker, "35"+"01" to switch the reader into card-reading mode (three tries, no send key), then
// the cards, over a serial line as the frames the controller pushes, over the network by polling
// with "37" (send key applied; a card of zeros is no card), until Stop; then "35"+"00" (three
// tries), the connection reopened and the window's closing steps.
//
//     CardReading reading(this, {"frmRegLost", "Tip2", "Tip3", "Reading", "StartReadErr", "StopReadErr"});
//     reading.onReading = [this](bool on, const QString &message) { ... buttons, cmdMessage ... };
//     reading.onCard = [this](const CardForms &card, const QString &shown) { ... reading.Stop(); };
//     reading.onClosing = [this] { LoadData(); };
//     if (guards pass) reading.Run();      // returns when the reading has ended
//
// Everything runs on the one user-interface thread: the loop yields once a turn, so Stop and the
// window's other controls work between turns.
#pragma once

#include "controllers/ControllerExchange.h"
#include "core/CardNumber.h"

#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

// What differs by window: the language section of its keys and the keys themselves.
struct CardReadingKeys {
    QString section;
    QString serialFirst;      // the message's first text on a serial line
    QString networkFirst;     // ... over the network
    QString closing;          // the message's second line
    QString switchOnFailed;   // three failed switch-ons
    QString switchOffFailed;  // three failed switch-offs
    bool yieldBeforeSerialSwitchOff = false;
};

class CardReading {
public:
    // `window` is a HandedController: the picker writes its controller there.
    CardReading(QWidget *window, CardReadingKeys keys);
    ~CardReading();

    // Whether a controller is registered at all (the guard every window runs first).
    static bool ControllerRegistered();
    // What the picker left: a controller, none (closed without a choice and none chosen before), or
    // none because the controller chosen could not read cards.
    enum class Pick { Chosen, None, Refused };
    // The controller picker for `window` (CallerName = its objectName). A picker closed without a
    // choice keeps the controller chosen before; a refused choice leaves none.
    static Pick PickController(QWidget *window);

    // The picker (CallerName = the window's objectName), the switch-on, the loop and the switch-off;
    // returns when the reading has ended or did not start.
    void Run();
    // Ends the reading at the loop's next turn and releases the serial port; the window's buttons
    // are restored through onReading(false).
    void Stop();

    // 1 while the loop runs (the stop signal), else 0.
    int LiveReading() const { return m_live; }
    // True from the switch-on to the end of the closing steps.
    bool Running() const { return m_running; }
    // How long each turn pauses after yielding (ms); tests shorten it.
    int PollPauseMs = 0;
    // The message the window shows while reading ("" when idle).
    QString Message() const { return m_message; }
    // The caption of the window's Read button, named by a run-time error's report.
    QString readPlace = QStringLiteral("cmdRead_Click");

    // The window's parts of the mechanism.
    std::function<void()> onPicked;                                    // the picker has closed with a choice
    std::function<void()> onNotStarted;                                // no choice, or the switch-on failed
    std::function<void(bool reading, const QString &message)> onReading; // buttons and the message panel
    std::function<void(const CardForms &card, const QString &shown)> onCard;
    std::function<void()> onClosing;                                   // after the switch-off and the reopened connection

    // The shown form of a card: the decimal form under the 34-bit protocol or show type 2.
    static QString ShownForm(const CardForms &card);
    ControllerExchange &Exchange() { return m_link; }

private:
    bool Switch(bool on);
    void SwitchOnFailed();
    void ReadSerial();
    void ReadNetwork();
    void HandCard(const QString &display);
    void Yield() const;

    QPointer<QWidget> m_window;
    CardReadingKeys m_keys;
    ControllerExchange m_link;
    ControllerAddress m_address;
    QString m_message;
    int m_live = 0;
    bool m_running = false;
};
