// The door and alarm options a simulated controller keeps: interlock ("2C"), anti-passback
// ("2D"), first-card opening ("32") and multi-card opening ("17") per door, the duress password
// ("23"), the extension board's alarm outputs ("26") and the door-open overtime ("36").
#pragma once
#include <QByteArray>
#include <QList>

struct SimFirstCardRule {
    // Times as sent: the typed digits as hex digits (08:30 is 0x08, 0x30). Modes 1 to 3.
    quint8 beginHour = 0, beginMinute = 0, beginMode = 0, endHour = 0, endMinute = 0, endMode = 0;
    quint8 weekMask = 0;    // Monday 0x40 ... Sunday 0x01
    int slotBytes = 3;      // 3 in the 26-bit frame (length 0x30), 4 in the 34-bit one (0x40)
    QList<quint32> cards;   // the slots that hold a card, in slot order
};

struct SimMultiCardRule {
    quint8 readerFlags = 0; // 1 entry reader, 2 exit reader, 3 both
    quint8 needed = 0;
    QList<quint32> cards;   // the slots that hold a card, in slot order
};

struct SimAlarmOutput {
    bool set = false;
    quint8 door = 0;        // source door, 0 for none
    QByteArray events;      // 7 bytes, 01 or 00
    QByteArray options;     // 3 bytes, 01 or 00
    quint16 delay = 0;      // seconds
};

struct SimDoorOptions {
    quint8 interlock = 0;
    quint8 returnMode = 0;
    SimFirstCardRule firstCard[4];
    SimMultiCardRule multiCard[4];
    QByteArray duressPassword;      // 3 bytes: the six digits packed two a byte
    SimAlarmOutput alarmOutputs[4];
    quint16 doorOpenOvertime = 0;   // seconds

    // Takes one of the codes above with the frame's data bytes (padding included); false, with
    // nothing changed, for another code or a door or output out of range.
    bool take(quint8 baseCode, const QByteArray &data);
};
