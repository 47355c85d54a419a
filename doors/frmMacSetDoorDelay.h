// Asks for a number for the live door control: a door's open delay (Mode "Delay", at most 256) or
// the time the chosen doors open for (Mode "OpenTemp", at most 240). ReturnValue holds the text as
// typed after OK, and is empty when the dialog was left otherwise. Every closing empties Mode.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class frmMacSetDoorDelay : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ReturnValue MEMBER ReturnValue)
    Q_PROPERTY(QString Mode READ Mode WRITE SetMode)
public:
    explicit frmMacSetDoorDelay(QWidget *parent = nullptr);

    QString ReturnValue;
    QString Mode() const { return m_mode; }
    // The texts follow the mode: setting it loads the dialog for that mode.
    void SetMode(const QString &mode);

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdExit_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QString Text(const QString &key) const;

    QString m_mode;
    QLabel *Label1;
    QLineEdit *txtDelay;
    QPushButton *cmdOK, *cmdExit;
};
