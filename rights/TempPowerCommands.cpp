/*
 * Forms the text of command "41", either all zeros or one right with its index, card, door and two
 * times. BuildTempPowerData fills `data` only after index, card and door have passed their tests.
 */
#include "rights/TempPowerCommands.h"

#include "core/TextRules.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "rights/RightCommands.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {
QDateTime StoredDateTime(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // A date without a time counts as midnight, so its hour and minute go out as "0000".
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return TextToDateTime(v.toString().trimmed());
}
} // namespace

QString ClearTempPowerData() { return QStringLiteral("41") + QString(32, QLatin1Char('0')); }

QString TempDateTimeField(const QVariant &stored)
{
    const QDateTime t = StoredDateTime(stored);
    if (!t.isValid())
        return QString(10, QLatin1Char('0'));
    // 7 March 2024, 09:05:40 gives "2403070905": the century and the seconds are dropped.
    return TwoDigits(t.date().year()) + TwoDigits(t.date().month()) + TwoDigits(t.date().day()) + TwoDigits(t.time().hour())
           + TwoDigits(t.time().minute());
}

bool BuildTempPowerData(pubOpterDerviceMJ &device, int index, const QVariant &card, const QString &doorId,
                        const QVariant &begin, const QVariant &end, QString *data)
{
    data->clear();
    if (index < 0 || index >= kTempPowerIndexes)
        return false;
    static const QRegularExpression hex8(QStringLiteral("^[0-9A-F]{8}$"));
    // A null card becomes eight zeros; other text is trimmed and put in capitals before the test,
    // so " 00a1b2c3" passes as "00A1B2C3".
    const QString cardText = card.isNull() ? QStringLiteral("00000000") : card.toString().trimmed().toUpper();
    if (!hex8.match(cardText).hasMatch())
        return false;
    const QString door = DoorNumberField(doorId);
    if (door.isEmpty())
        return false;
    *data = QStringLiteral("41") + device.NumToStrHex(index, 1) + cardText + door + TempDateTimeField(begin)
            + TempDateTimeField(end);
    return true;
}
