// The run information of one controller as the list read it: id, serial, clock with weekday,
// stored records and rights, door modes and delays, card protocol. Filled by the list, then shown.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class frmMacReadInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmMacReadInfo(QWidget *parent = nullptr);

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;
    QLabel *lblMacId, *lblMacSn, *lblRecordCount, *lblPowers, *lblDateTime, *lblDoorComm, *lblDoorDlay,
        *lblCardProtocol;
    QPushButton *cmdClose;

private:
    void LoadCaption();
};
