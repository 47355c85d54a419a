// The controller a picker hands to the window it was opened for (frmMacSelect, frmPubMacSele):
// the picker writes the window's properties MacId, MacSn, ConnType, MacPort and MacIp by name.
// A window takes them with one base and one line in its class:
//
//     class frmX : public QDialog, public HandedController {
//         Q_OBJECT
//         HANDED_CONTROLLER_PROPERTIES
//
#pragma once

#include "controllers/ControllerExchange.h"

#include <QString>

// The five properties the pickers write, on the members of HandedController.
#define HANDED_CONTROLLER_PROPERTIES                  \
    Q_PROPERTY(QString MacId MEMBER MacId)            \
    Q_PROPERTY(QString MacSn MEMBER MacSn)            \
    Q_PROPERTY(QString ConnType MEMBER ConnType)      \
    Q_PROPERTY(int MacPort MEMBER MacPort)            \
    Q_PROPERTY(QString MacIp MEMBER MacIp)

struct HandedController {
    virtual ~HandedController() = default;

    QString MacId, MacSn, ConnType, MacIp;
    int MacPort = 0;

    // The controller type: the numeric value of the serial's first two characters.
    int MacType() const;
    // The address as the picker handed it over: the port already a number, "NET" resolved.
    ControllerAddress HandedAddress() const;
};
