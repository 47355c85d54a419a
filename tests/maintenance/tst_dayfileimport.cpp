// A day's record file written by the record collection from a simulated controller, imported into
// a fresh database of the other engine, gives the same record rows as the collection stored.
#include "TestApp.h"

#include "../records/RecordsFixture.h"
#include "maintenance/RecordFileImport.h"
#include "records/DayRecordFile.h"
#include "records/frmMacData.h"
#include "tools/ctlsim/Simulator.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// AllRows reads these three tables, so a record counts as equal only if the import puts it in the
// same table as the collection did.
const QStringList kTables{QStringLiteral("MJ_MacRecord"), QStringLiteral("MJ_MacANRecord"), QStringLiteral("MJ_MacJBRecord")};

// Controller M0001 with four doors and cards 010/00000 to 010/00003 registered.
void AddDayFileSite(const QString &serial)
{
    // Address and port must equal those given to addUdpController in the test, or the collection
    // would not reach the simulated controller.
    AddMac(QStringLiteral("M0001"), serial, QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.2"),
           QString::number(RecTestPort(9, 1)));
    AddDoors(QStringLiteral("M0001"), 4);
    for (int i = 0; i < 4; ++i) {
        const quint32 card = 0x0A0000 + i;
        // For i = 3 the employee gets card 01000003, decimal 0000655363 (0x0A0003) and hexadecimal
        // 000A0003.
        AddEmployee(QStringLiteral("E%1").arg(i), QStringLiteral("010%1").arg(i, 5, 10, QLatin1Char('0')),
                    QStringLiteral("%1").arg(card, 10, 10, QLatin1Char('0')), QStringLiteral("%1").arg(card, 8, 16, QLatin1Char('0')).toUpper());
    }
}

QStringList AllRows()
{
    QStringList rows;
    for (const QString &table : kTables)
        for (const QString &row : TableRows(table))
            rows << table + QLatin1Char(':') + row;
    // Sorting makes the two lists comparable whatever order each engine returns its rows in.
    rows.sort();
    return rows;
}

} // namespace

class TestDayFileImport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // These globals are shared by the whole program, and Qt Test calls init before each data
        // row, so both directions start from the same settings.
        gCardProtocol = QStringLiteral("0");
        gShowAlarm = true;
        gCardShowType = 1;
    }
    void collectedFileImportsAlike_data()
    {
        // The column names the collecting engine; the test derives the importing one as its
        // opposite.
        QTest::addColumn<int>("engineRow");
        QTest::newRow("collected on sqlite, imported on postgres") << int(TestApp::Engine::SQLite);
        QTest::newRow("collected on postgres, imported on sqlite") << int(TestApp::Engine::PostgreSQL);
    }
    void collectedFileImportsAlike();
};

void TestDayFileImport::collectedFileImportsAlike()
{
    QFETCH(int, engineRow);
    // Each row uses both engines, so the sqlite row needs the server as well.
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    QTemporaryDir keep;
    const QString dayFile = keep.filePath(QStringLiteral("DCJL.txt"));
    QStringList collected;
    QString serial;
    {
        TestApp app{TestApp::Engine(engineRow)};
        QVERIFY2(app.ok(), qPrintable(app.error()));
        app.loginAs(QStringLiteral("admin"), QStringLiteral("26=111111"));
        Simulator sim;
        SimController *controller = sim.addUdpController(4, 12, QHostAddress(QStringLiteral("127.0.0.2")), RecTestPort(9, 1));
        if (!controller)
            QSKIP("no simulated controller could be made here");
        serial = controller->serial();
        AddDayFileSite(serial);
        const QDateTime base(QDate(2026, 3, 1), QTime(8, 0));
        // Every tenth record, such as i = 9, has status 0x8C and a number from 1 to 4 in place of
        // a card, six in all. The other 54 cycle through seven cards, of which only the first four
        // are registered, with statuses 0x81 and 0x82 in turn.
        for (int i = 0; i < 60; ++i) {
            const QDateTime t = base.addSecs(60 * i);
            if (i % 10 == 9)
                controller->records.append({quint32(1 + i % 4), 0x8C, t});
            else
                controller->records.append({quint32(0x0A0000 + i % 7), quint8(0x81 + i % 2), t});
        }
        frmMacData window;
        window.findChild<QCheckBox *>(QStringLiteral("chkDel"))->setChecked(false);
        window.SelectAll();
        window.RunCommand(QStringLiteral("cmdStart"));
        collected = AllRows();
        QCOMPARE(collected.size(), 60);
        // The file is copied into the test's own directory while the collecting TestApp still
        // exists, since the import runs after that one is gone.
        QVERIFY(QFile::copy(DayRecordFilePath(), dayFile));
    }
    TestApp other{engineRow == int(TestApp::Engine::SQLite) ? TestApp::Engine::PostgreSQL : TestApp::Engine::SQLite};
    QVERIFY2(other.ok(), qPrintable(other.error()));
    // The new database needs the same controller, under the serial kept from the first half, and
    // the same employees before the import.
    AddDayFileSite(serial);
    RecordFileImport import(dayFile);
    QCOMPARE(import.Run(), RecordFileImport::Outcome::Finished);
    QCOMPARE(AllRows(), collected);
}

QTEST_MAIN(TestDayFileImport)
#include "tst_dayfileimport.moc"
