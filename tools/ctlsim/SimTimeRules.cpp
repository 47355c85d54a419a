/*
 * Stores the data bytes of the time commands as they come, each record under the number in its
 * first byte. take() first brings the data to the command's fixed length, and a record sent again
 * for the same number replaces the earlier one.
 */
#include "tools/ctlsim/SimTimeRules.h"

namespace {
// A byte whose hex digits are the decimal digits of the value (0x12 is 12).
int decimalOfBcd(quint8 b) { return (b >> 4) * 10 + (b & 0x0F); }
QByteArray padded(const QByteArray &data, int size)
{
    return data.size() >= size ? data.left(size) : data + QByteArray(size - data.size(), '\0');
}
} // namespace

bool SimTimeRules::take(quint8 baseCode, const QByteArray &data)
{
    switch (baseCode) {
    case 0x13: {
        const QByteArray d = padded(data, 8);
        // This number is a plain byte, while holidays and doors are read as decimal digits.
        timeGroups[quint8(d.at(0))] = d.mid(1, 7);
        return true;
    }
    case 0x14: {
        const QByteArray d = padded(data, 28);
        limitZones[quint8(d.at(0))] = d.mid(1, 27);
        return true;
    }
    case 0x1C: {
        const QByteArray d = padded(data, 28);
        // Empty data ends up here too, as padding turns it into 28 zeros.
        if (d == QByteArray(28, '\0')) {
            timeGroups.clear();
            ++groupClears;
        } else {
            weeklyZones[quint8(d.at(0))] = d.mid(1, 27);
        }
        return true;
    }
    case 0x40: {
        const QByteArray d = padded(data, 12);
        const int number = decimalOfBcd(quint8(d.at(0)));
        if (number == 0) {
            holidays.clear();
            ++holidayClears;
        } else {
            holidays[number] = d.mid(1, 11);
        }
        return true;
    }
    case 0x12: {
        const QByteArray d = padded(data, 92);
        const int door = decimalOfBcd(quint8(d.at(0)));
        // Another door number is dropped, yet the command still counts as taken.
        if (door >= 1 && door <= 4)
            timedOpening[door] = d.mid(1, 91);
        return true;
    }
    default:
        return false;
    }
}
