// Shared set-up of the transport tests: one simulator with controllers the library talks to.
#pragma once
#include "OwnWaits.h"
#include "../support/TestPorts.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/HexText.h"
#include "devicelib/RecordParser.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "tools/ctlsim/Simulator.h"
#include <QtTest>
#include <functional>

// Ports of one test program: the folder's block (see TestPorts.h), plus an offset per program,
// so test programs run side by side without meeting.
inline quint16 testPort(int programOffset, int index)
{
    return TestPort(TestPortBlock::DeviceLib, programOffset, index);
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

// The record texts of the controller's slots, as a read of each gives them.
inline QStringList expectedRecords(const SimController *controller)
{
    QStringList texts;
    for (const SimRecord &record : controller->records)
        texts << RecordParser::recordText(HexText::fromBytes(controller->recordBytes(record)), controller->wide34);
    return texts;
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

// Send-key cases for either transport: the reply rules (one frame or a batch, the sum tested or
// not) follow the command the keyed code stands for, never the keyed byte.
inline void addSendKeyRows()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keyedFirst");
    QTest::addColumn<QString>("command");  // as sent, the key already on keyed codes
    QTest::addColumn<int>("fault");        // -1 none
    QTest::addColumn<QString>("baseCode");
    QTest::addColumn<int>("errCode");
    QTest::addColumn<int>("framesSent");
    const QString rightData(54, '0');
    // Key 10 puts a keyed "1F" on the byte of "2F": a controller taking it for "1F" answers with
    // one frame, which is the whole answer, not the first frame of a batch.
    QTest::newRow("1F under key 10") << 0x10 << true << "2F" << -1 << "1F" << 0 << 1;
    QTest::newRow("2F under key 10") << 0x10 << false << "2F0000" << -1 << "2F" << 0 << 1;
    // A keyed "1D" keeps its rule: its reply is taken without the sum.
    QTest::newRow("1D under key 10, bad sum") << 0x10 << false << "2D" + rightData << int(SimFault::BadChecksum)
                                              << "1D" << 0 << 1;
    // A keyed "1A" on the byte of "1D" has its sum tested.
    QTest::newRow("1A under key 03, bad sum") << 0x03 << false << "1D01" << int(SimFault::BadChecksum) << "1A" << 3 << 3;
}

template <typename Exchange>
void checkSendKeyRow(pubOpterDerviceMJ &device, Simulator *sim, SimController *controller, Exchange exchange)
{
    QFETCH(int, key);
    QFETCH(bool, keyedFirst);
    QFETCH(QString, command);
    QFETCH(int, fault);
    QFETCH(QString, baseCode);
    QFETCH(int, errCode);
    QFETCH(int, framesSent);
    controller->sendKey = static_cast<quint8>(key);
    controller->keyedBeforeUnkeyed = keyedFirst;
    fillRecords(controller, 5);
    if (fault >= 0)
        controller->faults.append(SimFault{static_cast<SimFault::Kind>(fault)});
    device.setSendKey(QString::number(key, 16));
    const QString reply = exchange(frameFor(controller, command));
    QCOMPARE(device.ErrCode(), errCode);
    QCOMPARE(reply.isEmpty(), errCode != 0);
    QCOMPARE(sim->log().size(), framesSent);
    QCOMPARE(sim->log().at(0).baseCode, baseCode);
    if (baseCode == QLatin1String("2F"))
        QCOMPARE(device.MJGetModRecordRunInfo34OR26(reply, "0").split(' ', Qt::SkipEmptyParts).size(), 5);
}

// One card swiped twice at one reader within a second: the same record text at slots 2 and 3.
// Slot 3's answer looks like a copy of slot 2's: it is asked again once, and the same answer
// again is slot 3's own, taken at once, with no wait. `send` exchanges a command with `controller`.
inline void checkSameRecordAtTwoSlots(pubOpterDerviceMJ &device, Simulator *sim, SimController *controller,
                                      const std::function<QString(const QString &)> &send)
{
    fillRecords(controller, 4);
    controller->records[2] = controller->records[1];
    QStringList read;
    const OwnWaits waits;
    // Slot 3's first answer may be a copy of slot 2's and is held for what may follow it; each
    // answer taken is returned with no wait of the library's own after it.
    qint64 answeredAt = -1;
    const QMetaObject::Connection answered =
        QObject::connect(sim, &Simulator::answerSent, sim, [&answeredAt] { answeredAt = DeviceClock::nowMs(); });
    for (int slot = 1; slot <= 4; ++slot) {
        read << device.MJGetRecordRunInfo34OR26(send("20" + device.NumToStrHex(slot, 3)), "0");
        const qint64 returnedAt = DeviceClock::nowMs();
        QCOMPARE(device.ErrCode(), 0);
        QVERIFY2(!waits.anyBetween(answeredAt, returnedAt), qPrintable(waits.between(answeredAt, returnedAt).join(", ")));
    }
    QObject::disconnect(answered);
    QCOMPARE(read, expectedRecords(controller));
    QCOMPARE(read.at(1), read.at(2));
    // Slot 3 asked twice, the others once.
    QCOMPARE(sim->log().size(), 5);
}

// Copies of an earlier answer before the answer asked for: once, twice back to back (a datagram
// delivered twice), or before the answers to two requests in a row. Each kind of answer a copy
// can be mistaken for: a count asked decisively, an empty slot or batch for a decisive read of
// one that holds records, a batch read again after records arrived, another slot's record. Each
// with the copies at once and every answer `lateMs` late, longer than the least hold (a
// controller across a slow link). The answer asked for is taken, whatever the copies; an
// unchanged one too.
inline void addCopyRows(int lateMs)
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("together");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("late");
    for (const int late : {0, lateMs}) {
        const QString answers = late > 0 ? QStringLiteral(", answers %1 ms late").arg(late) : QString();
        for (const char *kind : {"count", "empty slot", "empty batch", "batch again", "another slot", "unchanged count"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, one copy%2").arg(kind, answers))) << QString(kind) << 1 << 1 << late;
            QTest::newRow(qPrintable(QStringLiteral("%1, two back to back%2").arg(kind, answers)))
                << QString(kind) << 2 << 1 << late;
            QTest::newRow(qPrintable(QStringLiteral("%1, before two answers%2").arg(kind, answers)))
                << QString(kind) << 1 << 2 << late;
        }
    }
}

inline void checkCopyRow(pubOpterDerviceMJ &device, SimController *controller,
                         const std::function<QString(const QString &)> &send)
{
    QFETCH(QString, kind);
    QFETCH(int, together);
    QFETCH(int, copies);
    QFETCH(int, late);
    fillRecords(controller, 3);
    // The first request's answer comes again before the second's (and the third's), the copies
    // at once and every answer late when the row says so.
    const auto copyFirst = [&](quint8 code) {
        SimFault copy{SimFault::CopyIntoLater, code, 1};
        copy.copies = copies;
        copy.together = together;
        copy.delayMs = late;
        controller->faults << copy;
        if (late > 0) {
            SimFault slow{SimFault::Delay, 0, -1};
            slow.delayMs = late;
            controller->faults << slow;
            // Waits that a link so slow needs.
            device.setSerialReplyTimeout(qMax(device.SerialReplyTimeout(), 2 * late + 100));
            device.setTcpWait(qMax(device.TcpWait(), 2 * late + 100));
        }
    };
    const QStringList records = expectedRecords(controller);
    if (kind == QLatin1String("count") || kind == QLatin1String("unchanged count")) {
        copyFirst(0x18);
        QCOMPARE(device.MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("3"));
        if (kind == QLatin1String("count"))
            fillRecords(controller, 2);
        device.setDecisive(true);
        QCOMPARE(device.MJGetCountRecordsFromRunInfo(send("18")),
                 kind == QLatin1String("count") ? QStringLiteral("5") : QStringLiteral("3"));
    } else if (kind == QLatin1String("empty slot")) {
        copyFirst(0x20);
        QVERIFY(device.MJGetRecordRunInfo34OR26(send("20" + device.NumToStrHex(9, 3)), "0").isEmpty());
        device.setDecisive(true);
        QCOMPARE(device.MJGetRecordRunInfo34OR26(send("20" + device.NumToStrHex(1, 3)), "0"), records.at(0));
    } else if (kind == QLatin1String("empty batch")) {
        copyFirst(0x2F);
        QVERIFY(device.MJGetModRecordRunInfo34OR26(send("2F" + device.NumToStrHex(1, 2)), "0").trimmed().isEmpty());
        device.setDecisive(true);
        QCOMPARE(device.MJGetModRecordRunInfo34OR26(send("2F" + device.NumToStrHex(0, 2)), "0").split(' ', Qt::SkipEmptyParts),
                 records);
    } else if (kind == QLatin1String("batch again")) {
        copyFirst(0x2F);
        send("2F" + device.NumToStrHex(0, 2));
        fillRecords(controller, 2);
        device.setDecisive(true);
        QCOMPARE(device.MJGetModRecordRunInfo34OR26(send("2F" + device.NumToStrHex(0, 2)), "0").split(' ', Qt::SkipEmptyParts).size(),
                 5);
    } else {
        copyFirst(0x20);
        QCOMPARE(device.MJGetRecordRunInfo34OR26(send("20" + device.NumToStrHex(1, 3)), "0"), records.at(0));
        QCOMPARE(device.MJGetRecordRunInfo34OR26(send("20" + device.NumToStrHex(2, 3)), "0"), records.at(1));
    }
    QCOMPARE(device.ErrCode(), 0);
}
