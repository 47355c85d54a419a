// What the interlock and Return windows share: the controller the picker hands over (MacId,
// MacSn, ConnType, MacPort, MacIp, written as properties before the window is shown), the
// result grid with one line per save, the OK and Close buttons, the device exchange and the
// display of the stored setting when the window is first shown and on every resize.
#pragma once

#include "controllers/ControllerExchange.h"
#include "controllers/HandedController.h"
#include "core/RuntimeError.h"

#include <QDialog>
#include <QString>
#include <initializer_list>

class CoolGrid;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QVBoxLayout;

class HandedControllerWindow : public QDialog, public HandedController {
    Q_OBJECT
    HANDED_CONTROLLER_PROPERTIES
public:
    // Shows the stored setting (runs on the first show and on every resize).
    virtual void Form_Resize() = 0;
    virtual void cmdOK_Click() = 0;
    ControllerExchange &Exchange() { return m_exchange; }

protected:
    HandedControllerWindow(const QString &section, int lastColumnTwips, QWidget *parent);
    QString Text(const QString &key) const;
    // A check box named `name` in `frame`, with its caption key.
    QCheckBox *AddBox(QGroupBox *frame, const char *name, const QString &key);
    QGroupBox *AddFrame(const char *name, const QString &key);
    // Ticking `box` unticks `others`; unticking changes nothing else. The rule runs whenever the
    // box changes, by the operator or by the display of the stored setting.
    static void Excludes(QCheckBox *box, std::initializer_list<QCheckBox *> others);
    // Sends the command with the send key; the result text of "SeetingOK" or "SeetingErr".
    bool SendHanded(const QString &command);
    // One result line: the time, the caption, the controller as given, the result text.
    void AddResult(const QString &target, bool ok);
    // Rule for a run-time error in a save: the report, then the failure's log line.
    void ReportSaveError(const RuntimeError &e, bool bracketFirst);
    void FinishLayout(QCheckBox *enableBox);

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

    QString m_section;
    CoolGrid *CoolGrid1;
    QPushButton *cmdOK, *cmdCancel;
    QVBoxLayout *m_frames;

private:
    ControllerExchange m_exchange;
    bool m_shown = false;
};
