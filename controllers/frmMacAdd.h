// The controller editor: serial, connection (serial port, address and port, or host name and port)
// and description of a new or existing controller. The save writes the controller with its doors,
// readers and area links in one transaction, then opens the door or lift settings that follow.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SearchSocket;

class frmMacAdd : public QDialog {
    Q_OBJECT
public:
    explicit frmMacAdd(QWidget *parent = nullptr);

    enum class Connection { SerialLine, Tcp, Net };

    QLabel *Label1, *Label2, *Label3, *Label4, *Label6;
    QLineEdit *txtId, *txtSN, *txtExposition;
    QRadioButton *optCom, *optIp, *optNet;
    QComboBox *cmbCom;
    QLineEdit *txtIp, *txtIpCom, *txtNetIp, *txtNetCom;
    QPushButton *cmdFindIp, *cmdOK, *cmdCancel;

    // Selects a connection option and brings the fields into its state.
    void SelectConnection(Connection connection);
    // Puts a port name into the serial-port field (added to its list when the list lacks it).
    void SetPortCell(const QString &port);

    bool CheckSerial();
    bool IpFindDervice(const QString &host, int port);
    bool OpenUdp(const QString &host, int port);
    void SendHexFrame(const QString &frame);
    void cmdFindIp_Click();
    void cmdOK_Click();

    // "COMn" for every n from 1 to 256 whose device exists; all 256 names when none does.
    static QStringList SerialPortNames();

private:
    void LoadCaption();
    void FillDescription();
    void OnDatagram(const QString &hex);
    bool Refuse(const QString &key, QWidget *field);
    // Writes the controller; false when the database refused it (then nothing is written).
    bool SaveController(const QString &connType, const QString &ip, const QString &port);
    void OpenNextWindow(bool lift);
    QString Text(const QString &key) const;

    SearchSocket *m_socket = nullptr;
};
