/*
 * Reads a door's stored parameters as text and builds the door-parameter command from them. The
 * values stay text until DoorParameterCommand checks them, so a caller can replace one, such as
 * the delay, between the two calls.
 */
#include "controllers/DoorParameters.h"

#include "core/ControllerSettings.h"
#include "core/Database.h"
#include "core/RuntimeError.h"
#include "core/TextRules.h"
#include "devicelib/pubOpterDerviceMJ.h"

namespace {
// Text that is no whole number and a number out of range raise different errors; `what` names the
// field in both messages.
qint64 NumberOf(const QString &text, const char *what, qint64 highest)
{
    qint64 n = 0;
    if (!ReadWholeNumber(text, &n))
        throw RuntimeError(ErrNo::TypeMismatch, QStringLiteral("Type mismatch: %1 \"%2\"").arg(QLatin1String(what), text));
    if (n < 0 || n > highest)
        throw RuntimeError(ErrNo::Overflow, QStringLiteral("Overflow: %1 %2").arg(QLatin1String(what), text));
    return n;
}

// Two is a minimum width: 100 would come out as three digits and shift the fields after it, which
// is why callers cap these numbers at 99.
QString TwoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
} // namespace

bool ReadDoorParameters(const QString &doorId, DoorParameters *out)
{
    Recordset rs = ExecuteSql(QStringLiteral("select cDoorId,CommandWay,Delay,bChnShow,bReaderBuzzer from MJ_DoorInfo where cDoorId=?"),
                              {doorId}, true);
    if (!rs.IsOpen() || rs.Eof())
        return false;
    // `out` is written only from here on, so a false return leaves the caller's values unchanged.
    out->doorId = rs.Text(0).trimmed();
    out->mode = rs.Text(1);
    out->delay = rs.Text(2);
    out->chnShow = rs.Text(3);
    out->buzzer = rs.Text(4);
    return true;
}

QString DoorParameterCommand(const pubOpterDerviceMJ &device, int controllerType, const DoorParameters &door)
{
    const qint64 number = NumberOf(door.doorId.right(1), "door number", 99);
    const qint64 mode = NumberOf(door.mode, "CommandWay", 99);
    const qint64 delay = NumberOf(door.delay, "Delay", 32767);
    const qint64 chn = NumberOf(door.chnShow, "bChnShow", 99);
    const qint64 buzzer = NumberOf(door.buzzer, "bReaderBuzzer", 99);
    return QStringLiteral("22") + TwoDigits(number) + TwoDigits(mode) + device.NumToStrHex(qint32(delay), 2)
           + TwoDigits(chn) + TwoDigits(buzzer) + TwoDigits(GetReaderPasswordFlags(controllerType, door.doorId))
           + QStringLiteral("0000");
}
