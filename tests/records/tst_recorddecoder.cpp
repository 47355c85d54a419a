// The record decoder on both engines: the table of record texts (26-bit, 34-bit, lift), the day's
// record file, records read twice, and a change of language that must not store a record twice.
#include "RecordsFixture.h"

#include "records/DayRecordFile.h"
#include "records/RecordDecoder.h"

#include <QFile>

#include <csignal>
#include <sys/resource.h>

// Feeds record texts to a decoder over a test database and compares three results: the rows
// stored, the counts returned and the bytes of the day's file. Register() first stores the
// controllers and cards that the texts refer to. Then the card protocol, alarm and display globals
// are set where the case depends on them, since they steer how a text is decoded. Every list of
// texts ends with a spare element because the decoder does not read the last one. The test of a
// write cut short works on the file appender directly, without a decoder.
class TestRecordDecoder : public QObject {
    Q_OBJECT
private slots:
    void decodesEachKind_data();
    void decodesEachKind();
    // QtTest calls a slot named like a test with _data added before that test, and runs the test
    // once for each row added there, so these one-liners repeat a test on each engine.
    void lastElementAndEmptySlots_data() { TestApp::AddEngineRows(); }
    void lastElementAndEmptySlots();
    void languageChangeStoresNothingTwice_data() { TestApp::AddEngineRows(); }
    void languageChangeStoresNothingTwice();
    void timedServiceRewritesLiftRows_data() { TestApp::AddEngineRows(); }
    void timedServiceRewritesLiftRows();
    void severalControllersInOneTransaction_data() { TestApp::AddEngineRows(); }
    void severalControllersInOneTransaction();
    void failedWriteLeavesNoCutLine();
    void refusedRecordLinedOnce_data() { TestApp::AddEngineRows(); }
    void refusedRecordLinedOnce();
    void repeatedSwipeCountsAsAlreadyStored_data() { TestApp::AddEngineRows(); }
    void repeatedSwipeCountsAsAlreadyStored();

private:
    // Kept out of the slots section, because QtTest would run a private slot as a test of its own.
    static void Register();
};

// Stores the controllers and cards that the texts name. It writes to the database, so a test calls
// it after its TestApp is up and before the first decode. M0002 is given no doors: its records go
// to the lift tables, whose rows carry the serial number in place of a door.
void TestRecordDecoder::Register()
{
    AddMac(QStringLiteral("M0001"), QStringLiteral("0400012"));
    AddMac(QStringLiteral("M0002"), QStringLiteral("0600003"));
    // Four doors let readers 1 to 4 lead to a door. The case with reader 5 depends on there being
    // no fifth one.
    AddDoors(QStringLiteral("M0001"), 4);
    // The 26-bit card 123/45678 and the 34-bit card 12345678.
    AddEmployee(QStringLiteral("E001"), QStringLiteral("12345678"), QStringLiteral("0008106606"), QStringLiteral("007BB26E"));
    // Both employees have the digits 12345678, but as different cards. In 26-bit form 123 and
    // 45678 are two parts, 7B and B26E in hex, and together 8106606. In 34-bit form 12345678 is
    // one number, hex 00BC614E. The hex in a stored row therefore shows which protocol was
    // applied.
    AddEmployee(QStringLiteral("E002"), QStringLiteral("0012345678"), QStringLiteral("0012345678"), QStringLiteral("00BC614E"));
}

void TestRecordDecoder::decodesEachKind_data()
{
    // The columns are filled by position, so their order and types must agree with the chain of
    // values streamed into each new row below.
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<bool>("showAlarm");
    QTest::addColumn<int>("showType");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("table");  // "" when the record is set aside
    QTest::addColumn<QString>("row");    // the row, with {Key} for a Public text

    // The last 14 digits of each text are year, month, day, hour, minute and second without
    // separators. The case with 20241305083000 has month 13, so it is set aside.
    const QString t = QStringLiteral("20240105083000");
    const QString when = QStringLiteral("2024-01-05 08:30:00");
    // Filled by position, so a new field must go in at the same place in every case. In a text,
    // the card takes 8 digits under protocol 0 and 10 under protocol 1, then come 2 characters of
    // status and the time.
    struct Case {
        const char *name, *protocol;
        bool alarm;
        int showType;
        const char *mac;
        QString text, table, row;
    };
    // With alarms on, a small number in the card field is a reader and the status is a hex event
    // code: 00000003 and 8C give door 3 and code 140. For a card at a door the status is two
    // digits, pass then reader: 82 is passed at reader 2, 02 is refused there. At the lift the
    // status is stored as a number, so 86 becomes 134 and 06 becomes 6. An unregistered card
    // 20012345 shown in decimal is 200 * 65536 + 12345 = 13119545, padded to ten digits.
    const Case cases[] = {
        {"exit button at door 3", "0", true, 1, "M0001", "000000038C" + t, "MJ_MacANRecord",
         "M0001|M0001-3|" + when + "|140|{ButtonOpenDoor}"},
        {"alarm 144 without text", "0", true, 1, "M0001", "0000000290" + t, "MJ_MacJBRecord", "M0001|M0001-2|" + when + "|144|"},
        {"alarm 147 without text", "0", true, 1, "M0001", "0000000293" + t, "MJ_MacJBRecord", "M0001|M0001-2|" + when + "|147|"},
        {"alarm 141 forced", "0", true, 1, "M0001", "000000018D" + t, "MJ_MacJBRecord",
         "M0001|M0001-1|" + when + "|141|{BJForce}"},
        {"event code 129", "0", true, 1, "M0001", "0000000181" + t, "MJ_MacJBRecord", "M0001|M0001-1|" + when + "|129|"},
        {"alarms off: 8C is no card status", "0", false, 1, "M0001", "000000038C" + t, "", ""},
        {"alarms off: 91 is an unregistered card at reader 1", "0", false, 1, "M0001", "0000000191" + t,
         "MJ_MacJBRecord", "M0001|M0001-1|" + when + "|144|{InValidCardBJ}[00000001]"},
        {"registered, passed at reader 2", "0", true, 1, "M0001", "1234567882" + t, "MJ_MacRecord",
         "007BB26E|" + when + "|M0001-2|2|{Passed}|1|E001"},
        {"registered, refused at reader 2", "0", true, 1, "M0001", "1234567802" + t, "MJ_MacRecord",
         "007BB26E|" + when + "|M0001-2|2|{NotPassed}|0|E001"},
        {"registered, pass digit 9", "0", true, 1, "M0001", "1234567891" + t, "", ""},
        {"reader 5 has no door", "0", true, 1, "M0001", "1234567885" + t, "", ""},
        {"status not digits", "0", true, 1, "M0001", "123456788A" + t, "", ""},
        {"unregistered card", "0", true, 1, "M0001", "2001234581" + t, "MJ_MacJBRecord",
         "M0001|M0001-1|" + when + "|144|{InValidCardBJ}[20012345]"},
        {"unregistered card, decimal shown", "0", true, 2, "M0001", "2001234581" + t, "MJ_MacJBRecord",
         "M0001|M0001-1|" + when + "|144|{InValidCardBJ}[0013119545]"},
        {"time not a date", "0", true, 1, "M0001", "123456788120241305083000", "", ""},
        {"34-bit registered at reader 1", "1", true, 1, "M0001", "001234567881" + t, "MJ_MacRecord",
         "00BC614E|" + when + "|M0001-1|1|{Passed}|1|E002"},
        {"34-bit exit button at door 4", "1", true, 1, "M0001", "00000000048C" + t, "MJ_MacANRecord",
         "M0001|M0001-4|" + when + "|140|{ButtonOpenDoor}"},
        {"34-bit unregistered", "1", true, 1, "M0001", "000009999981" + t, "MJ_MacJBRecord",
         "M0001|M0001-1|" + when + "|144|{InValidCardBJ}[0000099999]"},
        {"lift, registered, passed", "0", true, 1, "M0002", "1234567886" + t, "MJ_LiftRecords",
         "007BB26E|" + when + "|134|0600003|{Passed}"},
        {"lift, unregistered, refused", "0", true, 1, "M0002", "2001234506" + t, "MJ_LiftBJRecords",
         "20012345|0013119545|00C83039|" + when + "|6|0600003|{InValidCardBJ}[20012345]"},
        {"lift, status 81", "0", true, 1, "M0002", "1234567881" + t, "", ""},
        {"lift, alarms play no part", "0", true, 1, "M0002", "0000000386" + t, "MJ_LiftBJRecords",
         "00000003|0000000003|00000003|" + when + "|134|0600003|{InValidCardBJ}[00000003]"},
    };
    for (const Case &c : cases) {
        // Each case is run on both engines with the same expected row, so a difference in how one
        // of them stores times or texts shows up as a failure.
        for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
            // The engine is added to the name so that the two rows of a case can be told apart in
            // the test output and picked singly on the command line.
            const QString name = QString::fromLatin1(c.name) + (engine ? QStringLiteral(", postgres") : QStringLiteral(", sqlite"));
            QTest::newRow(qPrintable(name)) << engine << QString::fromLatin1(c.protocol) << c.alarm << c.showType
                                            << QString::fromLatin1(c.mac) << c.text << c.table << c.row;
        }
    }
}

// Decodes one text twice with the same decoder. The first pass checks where the record went, the
// second that reading it again stores nothing more. An empty table name stands for a record that
// must be set aside.
void TestRecordDecoder::decodesEachKind()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, protocol);
    QFETCH(bool, showAlarm);
    QFETCH(int, showType);
    QFETCH(QString, mac);
    QFETCH(QString, text);
    QFETCH(QString, table);
    QFETCH(QString, row);
    Register();
    gCardProtocol = protocol;
    gShowAlarm = showAlarm;
    gCardShowType = showType;
    // The serial is passed apart from the controller's name. It ends each line of the day's file
    // and appears in the lift rows, so it must be the one registered for that controller.
    const QString serial = mac == QLatin1String("M0002") ? QStringLiteral("0600003") : QStringLiteral("0400012");

    RecordDecoder decoder;
    decoder.SetController(mac);
    const DecodeResult first = decoder.Decode({text, QString()}, serial);
    QVERIFY2(first.Complete(), qPrintable(first.error));
    // A record counts as read even when it is set aside. The two checks that follow make sure it
    // lands in just one of the other counts.
    QCOMPARE(first.counts.read, 1);
    QCOMPARE(first.counts.fresh, table.isEmpty() ? 0 : 1);
    QCOMPARE(first.counts.setAside, table.isEmpty() ? 1 : 0);
    // The total over the record tables is checked along with the content of the expected one, so a
    // second row written to some other table would fail here.
    QCOMPARE(RecordRows(), table.isEmpty() ? 0 : 1);
    if (!table.isEmpty()) {
        // The words are looked up here because the data function runs before this test's TestApp
        // exists. The braces belong to the search text, so replacing {Passed} does not touch the
        // end of {NotPassed}.
        for (const char *key : {"ButtonOpenDoor", "BJForce", "InValidCardBJ", "Passed", "NotPassed"})
            row.replace(QLatin1Char('{') + QLatin1String(key) + QLatin1Char('}'), Lang("Public", key));
        QCOMPARE(TableRows(table), QStringList{row});
    }

    // Read again: no second row, and the day's file holds the line twice.
    const DecodeResult second = decoder.Decode({text, QString()}, serial);
    QCOMPARE(second.counts.fresh, 0);
    // A record set aside left no row behind, so on the second read it is again not counted as
    // already stored.
    QCOMPARE(second.counts.already, table.isEmpty() ? 0 : 1);
    QCOMPARE(RecordRows(), table.isEmpty() ? 0 : 1);
    QFile day(DayRecordFilePath());
    QVERIFY(day.open(QIODevice::ReadOnly));
    // The file keeps the text as it came, followed by the serial and CR LF. This holds for records
    // set aside as well, so the line is expected whatever the table is.
    const QByteArray line = text.toLatin1() + serial.toLatin1() + "\r\n";
    QCOMPARE(day.readAll(), line + line);
}

void TestRecordDecoder::lastElementAndEmptySlots()
{
    TESTAPP_FOR_ENGINE(app);
    Register();
    gCardProtocol = QStringLiteral("0");
    gShowAlarm = true;
    RecordDecoder decoder;
    decoder.SetController(QStringLiteral("M0001"));
    // Creating the decoder and naming its controller must not touch the file yet.
    QVERIFY(!QFile::exists(DayRecordFilePath()));
    // The first call of the day makes the file, even for nothing.
    QVERIFY(decoder.Decode({}, QStringLiteral("0400012")).Complete());
    QVERIFY(QFile::exists(DayRecordFilePath()));
    QCOMPARE(QFile(DayRecordFilePath()).size(), 0);
    // Cards and times: only the owner reads the file.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // Masking with the group and other bits leaves the owner's bits out of the comparison, so just
    // the access of others is judged.
    QCOMPARE(QFile::permissions(DayRecordFilePath()) & others, QFile::Permissions());
    // A file left open to others by an earlier run is closed to them at the next write.
    QVERIFY(QFile::setPermissions(DayRecordFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(decoder.Decode({}, QStringLiteral("0400012")).Complete());
    QCOMPARE(QFile::permissions(DayRecordFilePath()) & others, QFile::Permissions());
    // An empty slot makes no line; the last element is never read, even a record.
    const QString record = QStringLiteral("1234567881") + QStringLiteral("20240105083000");
    // The third text is the record with its reader digit at index 9 changed from 1 to 2. It is a
    // good record at a reader that has a door, so it would be counted and stored if the last
    // element were read.
    const DecodeResult r = decoder.Decode({QString(20, QLatin1Char('F')), record, record.left(9) + QLatin1Char('2')
                                           + record.mid(10)}, QStringLiteral("0400012"));
    QCOMPARE(r.counts.read, 1);
    QCOMPARE(r.counts.fresh, 1);
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_MacRecord")), 1);
    QFile day(DayRecordFilePath());
    QVERIFY(day.open(QIODevice::ReadOnly));
    QCOMPARE(day.readAll(), record.toLatin1() + "0400012\r\n");
    day.close();
    // The file replaced between two batches of one decoder: the next batch's line is in the new one.
    QVERIFY(QFile::remove(DayRecordFilePath()));
    // On Unix a descriptor left open would go on writing into the removed file. The line can turn
    // up in the new file only if the path is opened again for the batch.
    QFile replaced(DayRecordFilePath());
    QVERIFY(replaced.open(QIODevice::WriteOnly));
    replaced.close();
    // One minute later than the first record, so the line found in the new file cannot be taken
    // for the earlier one.
    const QString next = QStringLiteral("1234567881") + QStringLiteral("20240105083100");
    QVERIFY(decoder.Decode({next, QString()}, QStringLiteral("0400012")).Complete());
    QVERIFY(day.open(QIODevice::ReadOnly));
    QCOMPARE(day.readAll(), next.toLatin1() + "0400012\r\n");
    // 22 "F" is the 34-bit empty slot.
    gCardProtocol = QStringLiteral("1");
    QCOMPARE(decoder.Decode({QString(22, QLatin1Char('F')), QString()}, QStringLiteral("0400012")).counts.read, 0);
}

void TestRecordDecoder::languageChangeStoresNothingTwice()
{
    TESTAPP_FOR_ENGINE(app);
    Register();
    gCardProtocol = QStringLiteral("0");
    gShowAlarm = true;
    const QString t = QStringLiteral("20240105083000");
    // The last two records give alarm rows with the same door, time and code, which differ just in
    // the card number inside the memo. Finding a stored row must therefore heed that number, yet
    // not the words around it, which change with the language.
    const QStringList texts{"000000038C" + t, "000000018D" + t, "1234567882" + t, "2001234581" + t,
                            "2001234681" + t, QString()};
    RecordDecoder decoder;
    decoder.SetController(QStringLiteral("M0001"));
    QCOMPARE(decoder.Decode(texts, QStringLiteral("0400012")).counts.fresh, 5);
    const QString before = gLanguage;
    gLanguage = QStringLiteral("ChineseSimple");
    const DecodeResult again = decoder.Decode(texts, QStringLiteral("0400012"));
    // The language is put back before the checks, because a failing check returns from the slot at
    // once and would leave the other language set for the tests after it.
    gLanguage = before;
    QVERIFY(again.Complete());
    QCOMPARE(again.counts.fresh, 0);
    QCOMPARE(again.counts.already, 5);
    QCOMPARE(RecordRows(), 5);
}

// Shows the one difference between the two variants that is tested here. Both count a stored lift
// record as already stored, but the timed service also writes its description anew.
void TestRecordDecoder::timedServiceRewritesLiftRows()
{
    TESTAPP_FOR_ENGINE(app);
    Register();
    gCardProtocol = QStringLiteral("0");
    const QStringList texts{QStringLiteral("123456788620240105083000"), QString()};
    RecordDecoder window;
    window.SetController(QStringLiteral("M0002"));
    QCOMPARE(window.Decode(texts, QStringLiteral("0600003")).counts.fresh, 1);
    // A marker text that decoding would not produce, so a rewritten row can be told from one left
    // alone.
    ExecuteSql(QStringLiteral("update MJ_LiftRecords set mDescription='old'"));
    QCOMPARE(window.Decode(texts, QStringLiteral("0600003")).counts.already, 1);
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_LiftRecords where mDescription='old'")), 1);
    RecordDecoder service(RecordDecoder::Variant::TimedService);
    service.SetController(QStringLiteral("M0002"));
    // Rewriting does not make the record new: the count is the same as for the default variant,
    // and only the table shows the difference.
    QCOMPARE(service.Decode(texts, QStringLiteral("0600003")).counts.already, 1);
    QCOMPARE(TableRows(QStringLiteral("MJ_LiftRecords")),
             QStringList{"007BB26E|2024-01-05 08:30:00|134|0600003|" + Lang("Public", "Passed")});
}

void TestRecordDecoder::severalControllersInOneTransaction()
{
    TESTAPP_FOR_ENGINE(app);
    Register();
    AddMac(QStringLiteral("M0003"), QStringLiteral("0200044"));
    AddDoors(QStringLiteral("M0003"), 2);
    gCardProtocol = QStringLiteral("0");
    gShowAlarm = true;
    const QString t = QStringLiteral("20240105083000");
    RecordDecoder decoder;
    // Each controller's readers are its own: reader 1 is M0001-1 on one, M0003-1 on the other.
    const DecodeResult r = decoder.DecodeAll({{QStringLiteral("M0001"), QStringLiteral("0400012"), {"1234567881" + t, QString()}},
                                              {QStringLiteral("M0003"), QStringLiteral("0200044"), {"1234567881" + t, "000000028C" + t, QString()}}});
    QVERIFY(r.Complete());
    QCOMPARE(r.counts.fresh, 3);
    // Same card and same second, but different doors: these are two records, not a repeat.
    QCOMPARE(TableRows(QStringLiteral("MJ_MacRecord")).size(), 2);
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_MacRecord where cDoorId='M0003-1'")), 1);
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_MacANRecord where cDoorId='M0003-2'")), 1);
    QFile day(DayRecordFilePath());
    QVERIFY(day.open(QIODevice::ReadOnly));
    // The lines follow the order of the controllers and, within each, of the texts. The serial at
    // the end is what tells the first two lines apart.
    QCOMPARE(day.readAll(), QByteArray("1234567881" + t.toLatin1() + "0400012\r\n1234567881" + t.toLatin1() + "0200044\r\n000000028C"
                                       + t.toLatin1() + "0200044\r\n"));

    // One table that cannot take its row: nothing of any controller is stored.
    ExecuteSql(QStringLiteral("drop table MJ_MacANRecord"));
    // An hour later than the stored records, so the first controller's text would be a new row if
    // it were kept.
    const QString later = QStringLiteral("20240105093000");
    // The first controller's record belongs to a table that still exists, and only the second's
    // has lost its table. The row count staying at 2 shows that the good row was not kept either.
    const DecodeResult failed = decoder.DecodeAll({{QStringLiteral("M0001"), QStringLiteral("0400012"), {"1234567882" + later, QString()}},
                                                   {QStringLiteral("M0003"), QStringLiteral("0200044"), {"000000018C" + later, QString()}}});
    QVERIFY(!failed.Complete());
    QCOMPARE(TableRows(QStringLiteral("MJ_MacRecord")).size(), 2);
}

void TestRecordDecoder::failedWriteLeavesNoCutLine()
{
    // A write that the file system stops part way (a file size limit here, a full disk on a
    // site) leaves the file as it was: the next line starts on a line of its own.
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QString first = QStringLiteral("1234567881") + QStringLiteral("20240105083000");
    const QString next = QStringLiteral("1234567881") + QStringLiteral("20240105083100");
    DayRecordAppender appender;
    QVERIFY(appender.Append({first}, QStringLiteral("0400012")));
    // One line is 24 characters of record, 7 of serial and 2 of line end, so the file holds 33
    // bytes here.
    const qint64 before = QFile(DayRecordFilePath()).size();

    rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the size limit. With the signal
    // ignored, the write fails with EFBIG instead, which is the error looked for below.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    // Only the soft limit is lowered, since a process may raise that again up to the hard one.
    // With 33 bytes written the limit is 43, so 10 bytes of the 99 in the next append fit and the
    // write stops inside its first line.
    tight.rlim_cur = rlim_t(before + 10);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    QString error;
    // The result is kept and checked later. The limit holds for every file this process writes, so
    // it and the signal handler are put back before a failing check can leave the test.
    const bool written = appender.Append({next, next, next}, QStringLiteral("0400012"), &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousSignal);
    QVERIFY(!written);
    QVERIFY(error.startsWith(DayRecordFilePath()));
    // The write cut short says why: no room for the file, never "Unknown error".
    QVERIFY2(error.contains(Lang("Public", "DiskFull")) && error.contains(QString::fromLocal8Bit(strerror(EFBIG))),
             qPrintable(error));
    // The 10 bytes that did fit must be gone again. Otherwise the next append would continue a
    // broken line.
    QCOMPARE(QFile(DayRecordFilePath()).size(), before);

    QVERIFY(appender.Append({next}, QStringLiteral("0400012")));
    QFile day(DayRecordFilePath());
    QVERIFY(day.open(QIODevice::ReadOnly));
    QCOMPARE(day.readAll(), first.toLatin1() + "0400012\r\n" + next.toLatin1() + "0400012\r\n");
}

void TestRecordDecoder::refusedRecordLinedOnce()
{
    // A record whose rows the database refuses is read again and again: its line is written at
    // the first read only, and after it is stored, a new read of it is a new line.
    TESTAPP_FOR_ENGINE(app);
    Register();
    gCardProtocol = QStringLiteral("0");
    gShowAlarm = true;
    const QString record = QStringLiteral("1234567881") + QStringLiteral("20240105083000");
    const QByteArray line = record.toLatin1() + "0400012\r\n";
    RecordDecoder decoder;
    // Renamed rather than dropped, so that the same table can be put back and take the row later
    // in the test.
    ExecuteSql(QStringLiteral("alter table MJ_MacRecord rename to MJ_MacRecordAway"));
    QVERIFY(gLastSqlOk);
    for (int i = 0; i < 3; ++i) {
        const DecodeResult refused = decoder.DecodeAll({{QStringLiteral("M0001"), QStringLiteral("0400012"), {record, QString()}}});
        // The flag stays true on the repeats, although no further line is written: it tells that
        // the record's line is in the file, separately from whether its rows were committed.
        QVERIFY(refused.lined);
        QVERIFY(!refused.committed);
    }
    ExecuteSql(QStringLiteral("alter table MJ_MacRecordAway rename to MJ_MacRecord"));
    QVERIFY(gLastSqlOk);
    // The same decoder as in the refused reads, so it still knows that the line was written. This
    // read stores the row and adds no line.
    QVERIFY(decoder.DecodeAll({{QStringLiteral("M0001"), QStringLiteral("0400012"), {record, QString()}}}).Complete());
    QFile day(DayRecordFilePath());
    QVERIFY(day.open(QIODevice::ReadOnly));
    QCOMPARE(day.readAll(), line);
    day.close();
    QVERIFY(decoder.DecodeAll({{QStringLiteral("M0001"), QStringLiteral("0400012"), {record, QString()}}}).Complete());
    QVERIFY(day.open(QIODevice::ReadOnly));
    QCOMPARE(day.readAll(), line + line);
}

void TestRecordDecoder::repeatedSwipeCountsAsAlreadyStored()
{
    // One card swiped twice in a second: the same record at two slots, in one batch or in two
    // batches of a run. The second is read and, its row being the first one's, already stored:
    // read = new + already stored + set aside.
    TESTAPP_FOR_ENGINE(app);
    Register();
    gCardProtocol = QStringLiteral("0");
    gShowAlarm = true;
    const QString twice = QStringLiteral("1234567881") + QStringLiteral("20240105083000");
    const QString across = QStringLiteral("1234567881") + QStringLiteral("20240105090000");
    const QString other = QStringLiteral("2001234581") + QStringLiteral("20240105083000");
    const QString noDoor = QStringLiteral("1234567885") + QStringLiteral("20240105083000");
    RecordDecoder decoder;
    decoder.SetController(QStringLiteral("M0001"));
    decoder.BeginRun();
    // Adds the spare last element, so callers list just the records meant to be read. Returning
    // the counts as one sentence makes a failed comparison print all four at once.
    const auto counts = [&decoder](const QStringList &texts) {
        const DecodeResult r = decoder.Decode(texts + QStringList{QString()}, QStringLiteral("0400012"));
        return QStringLiteral("%1 read, %2 new, %3 already stored, %4 set aside")
            .arg(r.counts.read).arg(r.counts.fresh).arg(r.counts.already).arg(r.counts.setAside);
    };
    QCOMPARE(counts({twice, twice, other}), QStringLiteral("3 read, 2 new, 1 already stored, 0 set aside"));
    QCOMPARE(counts({across}), QStringLiteral("1 read, 1 new, 0 already stored, 0 set aside"));
    QCOMPARE(counts({across}), QStringLiteral("1 read, 0 new, 1 already stored, 0 set aside"));
    // The three rows are the repeated swipe, the unregistered card and the swipe at nine o'clock.
    QCOMPARE(RecordRows(), 3);
    // A record set aside (a reader without a door) is set aside at each slot it stands at.
    QCOMPARE(counts({noDoor, noDoor}), QStringLiteral("2 read, 0 new, 0 already stored, 2 set aside"));
    QCOMPARE(counts({noDoor}), QStringLiteral("1 read, 0 new, 0 already stored, 1 set aside"));
    // The next run: each is stored before, and so is its repeat.
    decoder.BeginRun();
    QCOMPARE(counts({twice, twice, across}), QStringLiteral("3 read, 0 new, 3 already stored, 0 set aside"));
    // Both lines of a repeat are in the day's file: two records were read.
    QFile day(DayRecordFilePath());
    QVERIFY(day.open(QIODevice::ReadOnly));
    // Two lines come from the first batch and two from the batch after the second BeginRun.
    // Counting this one line leaves the other records' lines out of it.
    QCOMPARE(day.readAll().count(twice.toLatin1() + "0400012\r\n"), 4);
}

// Supplies main(), so this file builds as a program of its own. The moc output is included because
// the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestRecordDecoder)
#include "tst_recorddecoder.moc"
