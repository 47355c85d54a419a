// The four alarm outputs of a controller's extension board: per output one source door of the
// controller, seven trigger events, the action delay and three advanced options (frmBJSetInfo).
// OK stores the four rows of MJ_MacExtensionBoard first, then sends one "26" per stored row; the
// rows stay stored whatever the controller answers.
#pragma once

#include "controllers/ControllerExchange.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class frmBJSet : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString MacId READ MacId WRITE SetMacId)
    Q_PROPERTY(QString PortOptions1 MEMBER PortOptions1)
    Q_PROPERTY(QString PortOptions2 MEMBER PortOptions2)
    Q_PROPERTY(QString PortOptions3 MEMBER PortOptions3)
    Q_PROPERTY(QString PortOptions4 MEMBER PortOptions4)
public:
    static constexpr int kOutputs = 4;
    static constexpr int kEvents = 7;

    explicit frmBJSet(QWidget *parent = nullptr);

    QString MacId() const { return m_macId; }
    // Setting the controller loads its doors and stored outputs.
    void SetMacId(const QString &macId);
    QString PortOptions1, PortOptions2, PortOptions3, PortOptions4;

    void cmdMenu_Click(int index);
    void cmdOK_Click();
    ControllerExchange &Exchange() { return m_exchange; }

private:
    void Form_Load();
    void ListView1_ItemCheck(int index, QListWidgetItem *item);
    QString &PortOptions(int index);
    QString Text(const QString &key) const;
    bool StoreOutputs();

    QString m_macId;
    ControllerExchange m_exchange;
    QGroupBox *Frame1[kOutputs];
    QListWidget *ListView1[kOutputs], *ListView2[kOutputs];
    QComboBox *List1[kOutputs];
    QPushButton *cmdMenu[kOutputs];
    QLabel *Label1, *Label2, *Label3;
    QPushButton *cmdOK, *cmdCancel;
};
