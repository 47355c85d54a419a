// First-card opening of one door: on the ticked weekdays, after the begin time, the first swipe of
// one of up to ten listed cards switches the door into mode 1; after the end time it returns to
// mode 2. OK uploads the rule with "32" (or clears it when the enable box is unticked) and writes
// the database only once the controller has taken the command.
#pragma once

#include "controllers/ControllerExchange.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class CardChooser;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TimeTextBox;

class frmMacFirstOpenDoorInfo : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString DoorId READ DoorId WRITE SetDoorId)
public:
    explicit frmMacFirstOpenDoorInfo(QWidget *parent = nullptr);

    QString DoorId() const { return m_doorId; }
    // Setting the door loads the window with that door's stored rule.
    void SetDoorId(const QString &doorId);

    // Build, frame and send "32" for the door; true when the controller took it.
    bool UpPower(const QString &doorId, const QString &cards, int weekIndex);
    bool ClearPower(const QString &doorId, const QString &cards, int weekIndex);

    Q_INVOKABLE void cmdSave_Click();
    ControllerExchange &Exchange() { return m_exchange; }
    CardChooser *Chooser() const { return m_chooser; }
    // Cards of the door kept although the operator cannot see their holders.
    QStringList KeptCards() const { return m_keptCards; }

private:
    void Form_Load();
    void LoadDoorCards();
    void LoadCaption();
    void chkBWork_Click();
    void SaveFirstCard();
    void ClearFirstCard();
    bool SendFirstCard(const QString &doorId, const QString &command);
    int WeekMask() const;
    static int ModeOf(const QComboBox *box);
    QString Text(const QString &key) const;

    QString m_doorId;
    QStringList m_keptCards;
    QString m_macId, m_macSn; // the door's controller as the last upload read it
    ControllerExchange m_exchange;

    QCheckBox *chkBWork;
    QGroupBox *Frame3, *Frame2;
    QLabel *Label2, *Label9, *Label5, *Label8, *Label7;
    TimeTextBox *beginTime, *endTime;
    QComboBox *cmbCommandWayBegin, *cmbCommandWayEnd;
    QCheckBox *isApplay[7];
    CardChooser *m_chooser;
    QPushButton *cmdSave, *cmdExit;
};
