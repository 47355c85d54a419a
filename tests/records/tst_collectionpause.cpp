// The deletion's window against records arriving: the collection's last look at the controller
// and its "21" follow each other at once, while every other UDP request waits the pause before
// it is sent, the next controller's too.
#include "RecordsFixture.h"

#include "devicelib/pubOpterDerviceMJ.h"
#include "records/frmMacData.h"
#include "tools/ctlsim/Simulator.h"

#include <QCheckBox>

namespace {
constexpr int kPauseProgram = 3;
constexpr int kCollectionPauseMs = 400;
} // namespace

class TestCollectionPause : public QObject {
    Q_OBJECT
private slots:
    void clearGoesWithoutThePause();
};

void TestCollectionPause::clearGoesWithoutThePause()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    gCardProtocol = QStringLiteral("0");
    Simulator sim;
    // Two controllers: the pause set aside for the first one's last look and "21" is back for
    // the second one's requests.
    QList<SimController *> controllers;
    const QDateTime base(QDate(2026, 3, 1), QTime(8, 0, 0));
    for (int k = 1; k <= 2; ++k) {
        const quint16 port = RecTestPort(kPauseProgram, k);
        SimController *c = sim.addUdpController(4, 11 + k, QHostAddress(QStringLiteral("127.0.0.2")), port);
        QVERIFY(c);
        const QString id = QStringLiteral("M000%1").arg(k);
        AddMac(id, c->serial(), QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.2"), QString::number(port));
        AddDoors(id, 4);
        for (int i = 0; i < 60; ++i)
            c->records.append({quint32(0x0A0000 + i), 0x81, base.addSecs(60 * (i + 100 * k))});
        controllers << c;
    }

    // Each logged frame's time on the device clock, to find the library's own waits between two.
    QList<qint64> loggedAtMs;
    QObject::connect(&sim, &Simulator::frameLogged, &sim,
                     [&loggedAtMs](const FrameLogEntry &) { loggedAtMs << DeviceClock::nowMs(); });
    const OwnWaits waits;
    frmMacData window;
    window.Exchange().Device().setUdpPause(kCollectionPauseMs);
    window.findChild<QCheckBox *>(QStringLiteral("chkDel"))->setChecked(true);
    window.SelectAll();
    window.RunCommand(QStringLiteral("cmdStart"));
    for (SimController *c : controllers)
        QCOMPARE(c->clears, 1);
    QCOMPARE(RecordRows(), 120);

    // Each controller: "18", batches 0 to 2, "18", the looks at batch 0 and at batch 1 (where the
    // next record lands), the last slot read and the one past it ("20", the last look having been
    // taken as it came again), "21": each request at least the pause after the one before (a timer
    // may fire a little early) but the last look, the "20"s and "21", sent with no pause of the
    // library's before them. A look (or count) answered alike the one before is asked again at
    // once, within its exchange, and the two "20"s follow each other: one request here.
    QList<FrameLogEntry> log;
    QStringList sent;
    QList<QDateTime> lastOf;  // when each request was last sent again
    QList<qint64> firstAtMs, lastAtMs;  // the same on the device clock, and when it was first sent
    QCOMPARE(loggedAtMs.size(), sim.log().size());
    for (int k = 0; k < sim.log().size(); ++k) {
        const FrameLogEntry &e = sim.log().at(k);
        const QString what = e.baseCode + (e.baseCode == QLatin1String("2F") ? e.dataHex.left(4) : QString());
        if (!log.isEmpty() && sent.last() == what && log.last().controller == e.controller) {
            lastOf.last() = e.at;
            lastAtMs.last() = loggedAtMs.at(k);
            continue;
        }
        sent << what;
        log << e;
        lastOf << e.at;
        firstAtMs << loggedAtMs.at(k);
        lastAtMs << loggedAtMs.at(k);
    }
    const QString one = QStringLiteral("18 2F0000 2F0001 2F0002 18 2F0000 2F0001 20 21");
    QCOMPARE(sent.join(QLatin1Char(' ')), one + QLatin1Char(' ') + one);
    for (int i = 1; i < log.size(); ++i) {
        const qint64 gap = lastOf.at(i - 1).msecsTo(log.at(i).at);
        const QString what = log.at(i).controller + QLatin1Char(' ') + log.at(i).baseCode + QStringLiteral(" after ")
                             + QString::number(gap) + QStringLiteral(" ms");
        const bool brisk = sent.at(i) == QLatin1String("21") || sent.at(i) == QLatin1String("20")
                           || (i + 2 < sent.size() && sent.at(i + 2) == QLatin1String("21"));
        // The simulator logs a request once the event loop turns, which may be in the pause the
        // next request waits: only a pause over by the time the request came held it back.
        const QStringList paused = waits.heldBack(DeviceClock::WaitReason::PauseBetweenSends, lastAtMs.at(i - 1), firstAtMs.at(i));
        if (brisk)
            QVERIFY2(paused.isEmpty(), qPrintable(what + QStringLiteral(", paused: ") + paused.join(", ")));
        else
            QVERIFY2(gap >= kCollectionPauseMs * 9 / 10, qPrintable(what));
    }
}

QTEST_MAIN(TestCollectionPause)
#include "tst_collectionpause.moc"
