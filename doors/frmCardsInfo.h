// Multi-card opening of one door: a group of up to 20 cards, the number that must be presented
// together and the readers the rule applies at. Upload stores the rule (in one transaction) and
// then sends it with "17"; what is stored stays whatever the controller answers.
#pragma once

#include "controllers/ControllerExchange.h"
#include "core/Database.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class CardChooser;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmCardsInfo : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString DoorId MEMBER DoorId)
    Q_PROPERTY(int MacType MEMBER MacType)
public:
    explicit frmCardsInfo(QWidget *parent = nullptr);

    QString DoorId;
    int MacType = 0;

    // Fills the group list, the number needed and the count for DoorId.
    Q_INVOKABLE void LoadData();
    Q_INVOKABLE void cmdUpYes_Click() { UploadMoreCards(); }
    ControllerExchange &Exchange() { return m_exchange; }
    CardChooser *Chooser() const { return m_chooser; }
    QStringList KeptCards() const { return m_keptCards; }

private:
    void LoadCaption();
    void chkBWork_Click();
    bool SaveMoreCards();
    QList<SqlStatement> SaveReaderFlags() const;
    void UploadMoreCards();
    QString MacCode() const;
    QString Text(const QString &key) const;

    QStringList m_keptCards;
    ControllerExchange m_exchange;
    bool m_saved = false;

    QCheckBox *chkBWork, *chkBCardsIn, *chkBCardsOut;
    QGroupBox *Frame1, *Frame3;
    QLabel *Label1, *Label5, *lblCount, *Label3;
    QLineEdit *txtCardsCounts;
    CardChooser *m_chooser;
    QPushButton *cmdUpYes, *cmdCancel;
};
