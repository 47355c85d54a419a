// Rights assignment: persons x doors with one time zone, saved, saved and uploaded, deleted, or
// deleted on the controllers first. One action at a time; Stop ends it at the next pair, and every
// way out of an action gives the idle state back.
#pragma once

#include "controllers/ControllerExchange.h"
#include "core/KeptLangTexts.h"
#include "rights/RightCommands.h"
#include "rights/RunFrame.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmMacPowerInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmMacPowerInfo(QWidget *parent = nullptr);

    // One right as saved to its controller ("1D") or off it ("1E"); true when the controller
    // confirmed. The caption shows the upload's progress.
    bool UpPower(const PowerRow &right, const QString &cardText, int total, int counter);
    bool DelPower(const QString &doorId, const QString &cardNo, const QString &cardText);

    Q_INVOKABLE void cmdFind_Click();
    Q_INVOKABLE void cmdYes_Click();
    Q_INVOKABLE void cmdUpYes_Click();
    Q_INVOKABLE void cmdNo_Click();
    Q_INVOKABLE void cmdUpNo_Click();
    Q_INVOKABLE void cmdExit_Click();
    void optNewOld_Click(int index);
    void cmdOneFrom1_Click();
    void cmdAllFrom1_Click();
    void cmdOneTo1_Click();
    void cmdAllTo1_Click();
    void cmdOneFrom2_Click();
    void cmdAllFrom2_Click();
    void cmdOneTo2_Click();
    void cmdAllTo2_Click();

    bool IsRunning() const { return m_running; }
    ControllerExchange &Exchange() { return m_exchange; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Form_Load();
    void LoadCaption();
    QString Text(const QString &key) const;
    // Checks the choice, asks the question of `askKey` when given, and enters the running state;
    // false when the action must not start.
    bool BeginAction(const char *askKey = nullptr);
    void EndAction();
    bool Yield();
    // Sends each chosen person's right for each chosen door in turn; after a pair `send` could not
    // do, asks (text key `failKey`) whether to go on. False when Stop, No or an error ended it.
    using PairSender = std::function<bool(const QString &card, const QString &shown, const QString &door)>;
    bool ForEachPersonAndDoor(const QString &caption, const QString &failKey, const PairSender &send);
    // The box at an action's end, under the window's title: `done` + n + "]", and the controllers
    // that did not confirm a pair, when any.
    void EndBox(const char *done, int counter);
    int SelectedTimeId(bool *ok) const;
    QStringList ChosenDoors() const;
    void SetupList(QTreeWidget *list, const QStringList &headerKeys, int hiddenFrom);

    ControllerExchange m_exchange;
    RightSender m_sender{m_exchange};
    bool m_running = false;
    QStringList m_failedDoors;  // of the action running: the doors whose pair was not confirmed
    RunBreath m_breath;
    KeptLangTexts m_texts{QStringLiteral("frmMacPowerInfo")};

    QLabel *Label1, *Label2, *Label4, *Label7, *Label9;
    QGroupBox *Frame1, *Frame2;
    QLineEdit *txtCardNo;
    QComboBox *cmbDepart, *cmbId;
    QPushButton *cmdFind;
    QTreeWidget *ListView1, *ListView2, *ListView3, *ListView4;
    QPushButton *cmdOneFrom1, *cmdAllFrom1, *cmdOneTo1, *cmdAllTo1;
    QPushButton *cmdOneFrom2, *cmdAllFrom2, *cmdOneTo2, *cmdAllTo2;
    QRadioButton *optNewOld_0, *optNewOld_1;
    QPushButton *cmdYes, *cmdUpYes, *cmdNo, *cmdUpNo, *cmdExit;
    QProgressBar *ProcBar;
};
