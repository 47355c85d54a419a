// The address settings of one found controller: address, mask, gateway and port, handed back to
// the search window on OK.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class frmMacFindNet;

class frmMacFindMacInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmMacFindMacInfo(frmMacFindNet *owner, QWidget *parent = nullptr);

    QLineEdit *txtMacSn, *txtIpAdd, *txtZW, *txtWG, *txtPort;
    QLabel *Label1, *Label3, *Label4, *Label5, *Label6;
    QPushButton *cmdOK, *cmdCancel;

    void cmdOK_Click();
    void cmdCancel_Click();
    // Four dotted numbers, the first not 0, none above 255; neither 0.0.0.0 nor 255.255.255.255.
    static bool IsValidIp(const QString &text);

private:
    frmMacFindNet *m_owner;
};
