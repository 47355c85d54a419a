// The door picker: the doors the operator may see; the chosen one is handed to the multi-card
// window ("Cards"), the first-card window ("FirstCard") or the in/out confirmation list
// ("InOutConfirm"), each made afresh by the window registry and shown modally. The picker stays
// open for the next door. Mode is set before the picker is shown; closing empties it.
#pragma once

#include <QDialog>
#include <QString>

class CoolGrid;
class QPushButton;

class frmPubDoorSele : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
public:
    explicit frmPubDoorSele(QWidget *parent = nullptr);

    QString Mode;

    Q_INVOKABLE void LoadData();
    Q_INVOKABLE void cmdSetting_Click();
    Q_INVOKABLE void cmdCancel_Click();

    CoolGrid *Grid() const { return CoolGrid_; }

protected:
    void done(int result) override;

private:
    void HandOverCards(const QString &macId, const QString &doorId);
    void HandOverFirstCard(const QString &doorId);
    void HandOverInOutConfirm(const QString &doorId);
    QString Text(const QString &key) const;

    CoolGrid *CoolGrid_;
    QPushButton *cmdSetting, *cmdCancel;
};
