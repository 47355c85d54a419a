/*
 * Decodes the data bytes of one option command into the fields of SimDoorOptions. take() picks the
 * layout by command code, and the helpers read numbers and card slots at fixed offsets. Where a
 * record belongs to a door or an output, its number is checked before anything is written, so a
 * refused command leaves the stored options as they were.
 */
#include "tools/ctlsim/SimDoorOptions.h"
#include "devicelib/HexText.h"

namespace {
// Past the end it reads 0, so short data fills the remaining number fields with 0. The cast keeps
// bytes from 0x80 up positive where char is signed.
quint8 byteAt(const QByteArray &data, int i) { return i < data.size() ? static_cast<quint8>(data.at(i)) : 0; }

quint32 bigEndian(const QByteArray &data, int from, int count)
{
    // Most significant byte first: 0x01, 0x2C gives 300. With a count above 4 the leading bytes
    // would be shifted out.
    quint32 value = 0;
    for (int i = from; i < from + count; ++i)
        value = (value << 8) | byteAt(data, i);
    return value;
}

// Cards of `count` slots of `width` bytes from `from` on; empty slots are left out.
QList<quint32> cardsOf(const QByteArray &data, int from, int count, int width)
{
    QList<quint32> cards;
    for (int s = 0; s < count; ++s)
        if (const quint32 card = bigEndian(data, from + s * width, width))
            cards << card;
    return cards;
}

// Numbers start at 1 in the frame and at 0 in the arrays: 0x04 gives index 3. Callers must check
// the range before indexing.
int doorIndex(const QByteArray &data, int at) { return HexText::fromBcd(byteAt(data, at)) - 1; }
} // namespace

bool SimDoorOptions::take(quint8 baseCode, const QByteArray &data)
{
    switch (baseCode) {
    case 0x2C:
        interlock = byteAt(data, 0);
        return true;
    case 0x2D:
        returnMode = byteAt(data, 0);
        return true;
    case 0x32: {
        const int door = doorIndex(data, 0);
        if (door < 0 || door > 3)
            return false;
        SimFirstCardRule &r = firstCard[door];
        r.beginHour = byteAt(data, 2);
        r.beginMinute = byteAt(data, 3);
        r.beginMode = byteAt(data, 4);
        r.endHour = byteAt(data, 5);
        r.endMinute = byteAt(data, 6);
        r.endMode = byteAt(data, 7);
        r.weekMask = byteAt(data, 8);
        // The 34-bit frame (0x40) carries 55 data bytes, the 26-bit one (0x30) 39.
        r.slotBytes = data.size() >= 55 ? 4 : 3;
        // The ten slots start at byte 9, so they end at byte 39 with 3-byte slots and at 49 with
        // 4-byte ones.
        r.cards = cardsOf(data, 9, 10, r.slotBytes);
        return true;
    }
    case 0x17: {
        const int door = doorIndex(data, 0);
        if (door < 0 || door > 3)
            return false;
        SimMultiCardRule &r = multiCard[door];
        r.readerFlags = byteAt(data, 1);
        r.needed = byteAt(data, 2);
        r.cards = cardsOf(data, 3, 20, 4);
        return true;
    }
    case 0x23:
        duressPassword = data.left(3);
        return true;
    case 0x26: {
        const int output = doorIndex(data, 0);
        if (output < 0 || output > 3)
            return false;
        SimAlarmOutput &o = alarmOutputs[output];
        o.set = true;
        o.door = static_cast<quint8>(HexText::fromBcd(byteAt(data, 1)));
        // Unlike byteAt(), mid() does not pad: short data leaves a shorter array.
        o.events = data.mid(2, 7);
        o.options = data.mid(9, 3);
        o.delay = static_cast<quint16>(bigEndian(data, 12, 2));
        return true;
    }
    case 0x36:
        doorOpenOvertime = static_cast<quint16>(bigEndian(data, 0, 2));
        return true;
    default:
        return false;
    }
}
