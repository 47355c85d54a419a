/*
 * Reads the controller type from the handed serial and packs the handed properties into an
 * address, trimming only the connection type.
 */
#include "controllers/HandedController.h"

#include "core/TextRules.h"

int HandedController::MacType() const { return int(Val(MacSn.left(2))); }

ControllerAddress HandedController::HandedAddress() const
{
    ControllerAddress a;
    a.macId = MacId;
    a.serial = MacSn;
    a.connType = ConnType.trimmed();
    a.address = MacIp;
    a.port = QString::number(MacPort);
    a.handedOver = true;
    return a;
}
