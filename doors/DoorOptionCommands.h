// The command texts (code and data as upper-case hex, before any send key) of the per-door and
// per-controller options: interlock, anti-passback, first-card and multi-card opening, duress
// password, door-open overtime and the extension board's alarm outputs.
#pragma once

#include <QString>
#include <QStringList>

// Two decimal digits of a small number ("02").
QString TwoDigits(int n);

// "2C" or "2D" and the two-character code as its one data byte ("" carries no byte).
QString InterlockCommand(const QString &code);
QString ReturnCommand(const QString &code);

// "32": door, 00, begin hhmm, mode 1, end hhmm, mode 2, weekday mask, then the card slots as
// given. Times are "hh:mm" (or "hhmm"); their digits go on the wire as typed.
QString FirstCardCommand(int door, const QString &begin, int beginMode, const QString &end, int endMode,
                         int weekMask, const QString &cardSlots);
// The ten card slots of "32": each card's last 6 hex digits (26-bit) or all 8 (34-bit), then zero
// slots. Cards beyond ten are not taken.
QString FirstCardSlots(const QStringList &hexCards, bool wide34);
constexpr int kFirstCardSlots = 10;

// "17": door, reader flags, cards needed, then the cards (8 hex digits each) filled with "0" to
// 160 characters.
QString MultiCardCommand(int door, int readerFlags, int needed, const QStringList &hexCards);
constexpr int kMultiCardSlots = 20;

// "23" and the six password digits as they stand.
QString DuressPasswordCommand(const QString &sixDigits);
// "36" and the seconds as a 16-bit number, high byte first.
QString OvertimeCommand(int seconds);

// One alarm output of the extension board, as stored in MJ_MacExtensionBoard.
struct AlarmOutput {
    int port = 0;          // iFPort, 1 to 4
    QString doorId;        // cDoorId, "" without a source door
    QString events;        // cEvents, 14 characters
    QString source;        // cSource, 6 characters
    int timeOut = 10;      // iTimeOut, seconds
};
// "26": output, source door ("00" without one), events, options, delay (16 bits).
QString AlarmOutputCommand(const AlarmOutput &output);
// The same record with every event and option byte zero, as the alarm reset sends it.
QString AlarmResetCommand(const AlarmOutput &output);
