// The deletion's window against records arriving: the collection's last look at the controller
// and its "21" follow each other at once, while every other UDP request waits the pause before
// it is sent.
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
    const quint16 port = RecTestPort(kPauseProgram, 1);
    SimController *c = sim.addUdpController(4, 12, QHostAddress(QStringLiteral("127.0.0.2")), port);
    QVERIFY(c);
    AddMac(QStringLiteral("M0001"), c->serial(), QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.2"), QString::number(port));
    AddDoors(QStringLiteral("M0001"), 4);
    const QDateTime base(QDate(2026, 3, 1), QTime(8, 0, 0));
    for (int i = 0; i < 60; ++i)
        c->records.append({quint32(0x0A0000 + i), 0x81, base.addSecs(60 * i)});

    frmMacData window;
    window.Exchange().Device().setUdpPause(kCollectionPauseMs);
    window.findChild<QCheckBox *>(QStringLiteral("chkDel"))->setChecked(true);
    window.SelectAll();
    window.RunCommand(QStringLiteral("cmdStart"));
    QCOMPARE(c->clears, 1);
    QCOMPARE(RecordRows(), 60);

    // "18", batches 0 to 2, "18", the looks at batch 0 and at batch 1 (where the next record
    // lands), "21": each request at least the pause after the one before (a timer may fire a
    // little early) but the last look and "21", well inside it. A look answered alike the batch's
    // read is asked again at once, within its exchange: one request here.
    QList<FrameLogEntry> log;
    QStringList sent;
    QList<QDateTime> lastOf;  // when each request was last sent again
    for (const FrameLogEntry &e : sim.log()) {
        const QString what = e.baseCode + (e.baseCode == QLatin1String("2F") ? e.dataHex.left(4) : QString());
        if (!sent.isEmpty() && sent.last() == what && what.startsWith(QLatin1String("2F"))) {
            lastOf.last() = e.at;
            continue;
        }
        sent << what;
        log << e;
        lastOf << e.at;
    }
    QCOMPARE(sent.join(QLatin1Char(' ')), QStringLiteral("18 2F0000 2F0001 2F0002 18 2F0000 2F0001 21"));
    for (int i = 1; i < log.size(); ++i) {
        const qint64 gap = lastOf.at(i - 1).msecsTo(log.at(i).at);
        const QString what = log.at(i).baseCode + QStringLiteral(" after ") + QString::number(gap) + QStringLiteral(" ms");
        if (i >= log.size() - 2)
            QVERIFY2(gap < kCollectionPauseMs / 2, qPrintable(what));
        else
            QVERIFY2(gap >= kCollectionPauseMs * 9 / 10, qPrintable(what));
    }
}

QTEST_MAIN(TestCollectionPause)
#include "tst_collectionpause.moc"
