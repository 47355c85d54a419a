// The door form of the door-parameter command "22": door number, control mode, open delay and the
// door's display, buzzer and reader-password flags. The controller upload and the live door
// control's delay change both send it through here, so a new delay never clears the flags the
// controller holds for the door.
#pragma once

#include <QString>

class pubOpterDerviceMJ;

struct DoorParameters {
    QString doorId;   // "M0001-2": the door number is the last character
    QString mode;     // CommandWay as stored
    QString delay;    // Delay as stored, or the new delay
    QString chnShow;  // bChnShow
    QString buzzer;   // bReaderBuzzer
};

// The door's row of MJ_DoorInfo; false when the door has no row (nothing is read).
bool ReadDoorParameters(const QString &doorId, DoorParameters *out);

// "22" + door (2 digits) + mode (2 digits) + delay (2 bytes hex) + chnShow + buzzer + reader
// password flags (2 digits each) + "0000". RuntimeError (TypeMismatch) for a stored value that
// is no number, (Overflow) for one the command cannot carry.
QString DoorParameterCommand(const pubOpterDerviceMJ &device, int controllerType, const DoorParameters &door);
