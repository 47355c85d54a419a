// Shared set-up of the transport tests: one simulator with controllers the library talks to.
#pragma once
#include "devicelib/ControllerFrame.h"
#include "devicelib/HexText.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "tools/ctlsim/Simulator.h"
#include <QtTest>

// Ports of one test program: a base far from the protocol's 60000, plus an offset per program,
// so test programs run side by side without meeting.
inline quint16 testPort(int programOffset, int index)
{
    return static_cast<quint16>(46000 + programOffset * 40 + index);
}

inline QString frameFor(const SimController *controller, const QString &command, bool wide34 = false)
{
    return HexText::fromBytes(
        ControllerFrame::buildRequest(controller->number(), controller->type(), command, wide34).bytes);
}

inline void fillRecords(SimController *controller, int count)
{
    const QDateTime base(QDate(2026, 3, 1), QTime(8, 0, 0));
    for (int i = 0; i < count; ++i)
        controller->records.append({static_cast<quint32>(0x0A0000 + i + 1), 0x81, base.addSecs(60 * i)});
}

// Records of a "2F" read: ask the count, then read batches 0 .. count div 51 (plus one more when
// the count is 51 or more, as the record collection does) and split the record texts.
template <typename Exchange>
QStringList readAllRecords(pubOpterDerviceMJ &device, const SimController *controller,
                           const QString &protocol, Exchange exchange)
{
    const QString info = exchange(frameFor(controller, "18"));
    const int count = device.MJGetCountRecordsFromRunInfo(info).toInt();
    const int last = count < 51 ? 0 : count / 51 + 1;
    QStringList records;
    for (int batch = 0; batch <= last; ++batch) {
        const QString reply = exchange(frameFor(controller, "2F" + device.NumToStrHex(batch, 2)));
        if (device.ErrCode() != 0)
            return {};
        records += device.MJGetModRecordRunInfo34OR26(reply, protocol).split(' ', Qt::SkipEmptyParts);
    }
    return records;
}
