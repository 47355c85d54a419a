/*
 * Turns stored time-zone, time-group, holiday and timed-opening rows into the digit text of upload
 * commands, and holds the small conversions for masks, pass types and limits that go with them.
 * Each command builder reads the current row of the recordset it is given, so the caller positions
 * it first. Numbers go through OneByte and times through HourMinuteDigits; both raise RuntimeError
 * on a bad value, so a builder returns a whole command or none. Dates are the exception:
 * DateDigits puts zeros in place of what it cannot read. No state is kept between calls.
 */
#include "timezones/TimeRules.h"

#include "core/Helpers.h"
#include "core/LangText.h"
#include "core/Recordset.h"
#include "core/Settings.h"
#include "core/TextRules.h"

namespace TimeRules {

namespace {
const QString kTimeRulesEditorSection = QStringLiteral("frmMacTimeInfo");
const QString kListSection = QStringLiteral("frmMacTime");

RuntimeError Mismatch(const char *what, const QString &text)
{
    return RuntimeError(ErrNo::TypeMismatch, QStringLiteral("Type mismatch: %1 \"%2\"").arg(QLatin1String(what), text));
}

qint64 WholeNumber(const QVariant &value, const char *what)
{
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    qint64 n = 0;
    // Both tests must pass before n is used, so a numeric text with a fraction is refused rather
    // than rounded.
    if (!IsNumeric(text) || !ReadWholeNumber(text, &n))
        throw Mismatch(what, text);
    return n;
}

QString TwoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A stored date-time as YYMMDDhhmm; ten zeros when it is empty or no date.
QString DateDigits(const QVariant &value)
{
    // dt starts out invalid and a null never sets it, so null ends in the zeros below. A plain
    // date counts from midnight.
    QDateTime dt;
    if (value.typeId() == QMetaType::QDateTime)
        dt = value.toDateTime();
    else if (value.typeId() == QMetaType::QDate)
        dt = QDateTime(value.toDate(), QTime(0, 0));
    else if (!value.isNull())
        dt = TextToDateTime(value.toString());
    if (!dt.isValid())
        return QString(10, QLatin1Char('0'));
    // The century is lost: 2024-03-05 08:30 becomes 2403050830.
    return TwoDigits(dt.date().year() % 100) + TwoDigits(dt.date().month()) + TwoDigits(dt.date().day())
           + TwoDigits(dt.time().hour()) + TwoDigits(dt.time().minute());
}
} // namespace

bool AdvancedModelValue(const QString &settingValue)
{
    return IsNumeric(settingValue) && Val(settingValue) == 1.0;
}

bool AdvancedModel() { return AdvancedModelValue(ReadSetting(QStringLiteral("AdvanceTime"), QStringLiteral("Display"))); }

int WeekMask(const QVector<bool> &days)
{
    // Day i carries the bit 64 >> i, so Monday and Sunday together give 64 + 1 = 65. Days missing
    // from a short vector count as off, and entries past the seventh are ignored.
    int mask = 0;
    for (int i = 0; i < 7 && i < days.size(); ++i)
        if (days[i])
            mask += 64 >> i;
    return mask;
}

QVector<bool> WeekDays(int mask)
{
    // Padding to seven digits makes digit i belong to day i: mask 5 is "101", padded "0000101",
    // which sets flags 4 and 6, Friday and Sunday. The mask must lie in 0..127, because an eighth
    // digit would move every day by one place.
    const QString digits = IntToBinary(quint16(mask)).rightJustified(7, QLatin1Char('0'));
    QVector<bool> days(7);
    for (int i = 0; i < 7; ++i)
        days[i] = digits.at(i) == QLatin1Char('1');
    return days;
}

QString PassTypeEntry(int code, bool advanced)
{
    // Indexed by code, so code 0 takes the text "Type3" and code 3 takes "Type4". The list section
    // numbers its texts differently, so this table and the one in PassTypeListText cannot be
    // swapped.
    static const char *const advancedKeys[] = {"Type3", "Type1", "Type2", "Type4"};
    // The range test also guards the table index. The simple model has entries for codes 1 and 2
    // alone, matching PassTypeCodes.
    if (code < 0 || code > 3 || (!advanced && code != 1 && code != 2))
        return QString();
    const QString key = advanced ? QLatin1String(advancedKeys[code]) : QStringLiteral("Type%1").arg(code);
    return QString::number(code) + QStringLiteral(" ----") + LangText(kTimeRulesEditorSection, key);
}

QVector<int> PassTypeCodes(bool advanced) { return advanced ? QVector<int>{0, 1, 2, 3} : QVector<int>{1, 2}; }

// Works because PassTypeEntry puts a code of a single digit first.
QString PassTypeOfEntry(const QString &entry) { return entry.left(1); }

QString PassTypeListText(const QString &stored, bool advanced)
{
    static const char *const keys[] = {"Type1", "Type2", "Type3", "Type4"};
    const QString t = stored.trimmed();
    // Past this test the text is one digit from 0 to 3, so the conversion cannot fail and the
    // index stays inside keys.
    if (t.size() != 1 || t[0] < QLatin1Char('0') || t[0] > QLatin1Char('3'))
        return stored;
    const int code = t.toInt();
    // Code 0 has a text of its own in the simple model; the advanced model takes it from the
    // table.
    const QString key = code == 0 && !advanced ? QStringLiteral("NotPass") : QLatin1String(keys[code]);
    return t + QStringLiteral(" ----") + LangText(kListSection, key);
}

QString LimitText(const QString &stored)
{
    return LangText(kListSection, stored.trimmed() == QLatin1String("1") ? QStringLiteral("LimitType2")
                                                                         : QStringLiteral("LimitType1"));
}

QString OneByte(const QVariant &value, const char *what)
{
    const qint64 n = WholeNumber(value, what);
    if (n < 0 || n > 255)
        throw RuntimeError(ErrNo::Overflow, LangText(QStringLiteral("frmMacUpTime"), QStringLiteral("ByteTooLarge"))
                                                + QStringLiteral(": %1 %2").arg(QLatin1String(what)).arg(n));
    // The width is fixed, 10 giving "0A", so the bytes after it keep their positions in the
    // command.
    return NumToHex(quint32(n), 1);
}

QString HourMinuteDigits(const QVariant &value, const char *what)
{
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    if (!IsValidHourMinute(text))
        throw Mismatch(what, text);
    // The check above makes it certain that the digits sit at 0-1 and 3-4. They stay decimal:
    // "23:59" gives "2359", not hex.
    return text.left(2) + text.mid(3, 2);
}

QString TimeZoneCommand(const Recordset &row, bool weekly)
{
    auto interval = [&row](int n) {
        return HourMinuteDigits(row.Value(QStringLiteral("cBeginTime%1").arg(n)), "begin time")
               + HourMinuteDigits(row.Value(QStringLiteral("cEndTime%1").arg(n)), "end time");
    };
    QString second;
    if (weekly) {
        second = OneByte(row.Value(QStringLiteral("iWeekIndex")), "weekday mask");
    } else {
        const QVariant limit = row.Value(QStringLiteral("bLimit"));
        // A missing limit flag is sent as 0, while the weekday mask above has no such default and
        // must hold a number.
        second = limit.isNull() || limit.toString().trimmed().isEmpty() ? QStringLiteral("00")
                                                                       : OneByte(limit, "limit flag");
    }
    QString cmd = weekly ? QStringLiteral("1C") : QStringLiteral("14");
    cmd += OneByte(row.Value(QStringLiteral("cID")), "time zone") + second;
    // Each pass type follows the three intervals it belongs to. The length adds up as 6 for the
    // head, 24 + 2 for the first half and 24 + 2 for the second, 58 in all. Because the pass types
    // are read by position, a query feeding this method must keep them at 2 and 9.
    cmd += interval(1) + interval(2) + interval(3);
    cmd += OneByte(row.Value(2), "pass type");
    cmd += interval(4) + interval(5) + interval(6);
    cmd += OneByte(row.Value(9), "pass type");
    return cmd;
}

QString TimeGroupCommand(const Recordset &row)
{
    static const char *const days[] = {"iSunday", "iMonday", "iTuesday", "iWednesday", "iThursday", "iFriday", "iSaturday"};
    // Sunday comes first here, unlike the weekday mask, which starts with Monday. The command has
    // 2 + 2 + 7 * 2 = 18 characters.
    QString cmd = QStringLiteral("13") + OneByte(row.Value(QStringLiteral("cTimeId")), "time group");
    for (const char *day : days)
        cmd += OneByte(row.Value(QLatin1String(day)), "weekday time zone");
    return cmd;
}

QString HolidayCommand(const Recordset &row)
{
    const qint64 id = WholeNumber(row.Value(QStringLiteral("cHolidayId")), "holiday");
    // The limit is 99 because the number is written as two decimal digits: holiday 12 goes out as
    // "12", not as "0C".
    if (id < 0 || id > 99)
        throw RuntimeError(ErrNo::Overflow, QStringLiteral("Overflow: holiday %1").arg(id));
    const QVariant work = row.Value(QStringLiteral("bWork"));
    // Only a stored 0 (or False) turns the holiday off; any other value, empty included, is on.
    const QString w = work.isNull() ? QString() : work.toString().trimmed();
    const bool off = (IsNumeric(w) && Val(w) == 0) || w.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    return QStringLiteral("40") + TwoDigits(int(id)) + (off ? QStringLiteral("00") : QStringLiteral("01"))
           + DateDigits(row.Value(QStringLiteral("dBeginDate"))) + DateDigits(row.Value(QStringLiteral("dEndDate")));
}

QString TimedOpeningRecord(const Recordset &row)
{
    // A record has 2 + 3 * 8 = 26 characters, the same length as one day of EmptyTimedOpeningWeek.
    QString record = OneByte(row.Value(QStringLiteral("iWeekId")), "weekday");
    for (int n = 1; n <= 3; ++n)
        record += HourMinuteDigits(row.Value(QStringLiteral("cBeginTime%1").arg(n)), "begin time")
                  + HourMinuteDigits(row.Value(QStringLiteral("cEndTime%1").arg(n)), "end time");
    return record;
}

QString EmptyTimedOpeningWeek()
{
    QString week;
    for (int day = 1; day <= 7; ++day)
        week += TwoDigits(day) + QString(24, QLatin1Char('0'));
    return week;
}

QString TimedOpeningCommand(const QString &doorId, const QString &weekData)
{
    // Door "0103" gives "03"; an empty number gives "00".
    const QString door = doorId.trimmed().right(1);
    return QStringLiteral("12") + door.rightJustified(2, QLatin1Char('0')) + weekData;
}

} // namespace TimeRules
