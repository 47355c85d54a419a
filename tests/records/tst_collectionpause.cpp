// The deletion's window against records arriving: the collection's "21" follows its last look at
// the controller at once, while every other UDP request waits the pause before it is sent.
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

    // "18", batches 0 to 2, "18", the look at batch 1, "21": each request but "21" at least the
    // pause after the one before (a timer may fire a little early), "21" well inside it.
    const QList<FrameLogEntry> &log = sim.log();
    QStringList sent;
    for (const FrameLogEntry &e : log)
        sent << e.baseCode;
    QCOMPARE(sent.join(QLatin1Char(' ')), QStringLiteral("18 2F 2F 2F 18 2F 21"));
    for (int i = 1; i < log.size(); ++i) {
        const qint64 gap = log.at(i - 1).at.msecsTo(log.at(i).at);
        const QString what = log.at(i).baseCode + QStringLiteral(" after ") + QString::number(gap) + QStringLiteral(" ms");
        if (log.at(i).baseCode == QLatin1String("21"))
            QVERIFY2(gap < kCollectionPauseMs / 2, qPrintable(what));
        else
            QVERIFY2(gap >= kCollectionPauseMs * 9 / 10, qPrintable(what));
    }
}

QTEST_MAIN(TestCollectionPause)
#include "tst_collectionpause.moc"
