// New codes of every kind, the due-date probe and the controllers' send key.
#include "TestApp.h"

#include "core/Codes.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/RuntimeError.h"

#include <QtTest>

// Checks how the next code of each kind is derived, when a table counts as having rows due, and
// how a key changes the first byte of a controller command. The code rows feed a stored top value
// straight into the query, so they need no table of their own kind, while the per-engine tests
// build small tables and let the real lookups run on them. The send-key tests work through the
// globals gSendKey and gAllowMoreKey, which have to be set before ApplySendKey is called. Refused
// codes are expected as a RuntimeError, whereas a due-date probe on an unusable table simply
// answers false.
class TestCodes : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Qt Test runs this after every data row, so a key set by one row cannot alter the
        // commands of the next.
        gSendKey.clear();
        gAllowMoreKey = false;
    }
    void nextCode_data();
    void nextCode();
    void exhaustedCodesAreRefused_data();
    void exhaustedCodesAreRefused();
    void documentCountersPerDay_data() { TestApp::AddEngineRows(); }
    void documentCountersPerDay();
    void rowsDueByToday_data() { TestApp::AddEngineRows(); }
    void rowsDueByToday();
    void sendKey_data();
    void sendKey();
    void controllerOwnKey_data() { TestApp::AddEngineRows(); }
    void controllerOwnKey();
};

void TestCodes::nextCode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("top"); // the highest stored value; "-" for none
    QTest::addColumn<QString>("next");
    QTest::newRow("controller") << "prcMacId" << "M0041" << "M0042";
    QTest::newRow("first controller") << "prcMacId" << "-" << "M0001";
    // The blanks are trimmed before counting: 99 + 1 gives 100, padded to four digits.
    QTest::newRow("controller with blanks") << "prcMacId" << " M0099 " << "M0100";
    // A top value without a number after its letter restarts the count instead of failing.
    QTest::newRow("controller not numeric") << "prcMacId" << "MABCD" << "M0001";
    QTest::newRow("employee") << "prcEmployee" << "57" << "58";
    QTest::newRow("first employee") << "prcEmployee" << "-" << "1";
    QTest::newRow("employee past 9999 does not wrap") << "prcEmployee" << "12345" << "12346";
    // For dated kinds the top value is the bare counter, and the prefix and day are put in front:
    // 0012 becomes 0013 under 240305.
    QTest::newRow("leave") << "prcRegleaveInfoId" << "0012" << "QJ-240305-0013";
    QTest::newRow("first leave of the day") << "prcRegleaveInfoId" << "-" << "QJ-240305-0001";
    QTest::newRow("sign card") << "prcSigncardInfoId" << "-" << "BK-240305-0001";
    QTest::newRow("last sign card") << "prcSigncardInfoId" << "9998" << "BK-240305-9999";
}

void TestCodes::nextCode()
{
    QFETCH(QString, kind);
    QFETCH(QString, top);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // A null stands for an empty table, because max() over no rows still returns one row holding
    // null.
    const QVariant value = top == QLatin1String("-") ? QVariant() : QVariant(top);
    // Version serves only as a one-row source that hands the bound value back as the query's
    // result.
    const SqlStatement query{QStringLiteral("select ? from Version where id=1"), {value}};
    QTEST(GetNextCode(kind, query, QDate(2024, 3, 5)), "next");
}

void TestCodes::exhaustedCodesAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("top");
    // One more would need a fifth digit, so the call has to throw rather than wrap to M0000 or
    // widen the code.
    QTest::newRow("controller") << "prcMacId" << "M9999";
    QTest::newRow("leave") << "prcRegleaveInfoId" << "9999";
    QTest::newRow("sign card") << "prcSigncardInfoId" << "9999";
    QTest::newRow("unknown kind") << "prcOther" << "1";
}

void TestCodes::exhaustedCodesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, top);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    bool refused = false;
    try {
        GetNextCode(kind, {QStringLiteral("select ? from Version where id=1"), {top}});
    } catch (const RuntimeError &e) {
        // The exception counts as a refusal only if it carries a text to show.
        refused = !e.description.isEmpty();
    }
    QVERIFY(refused);
}

void TestCodes::documentCountersPerDay()
{
    TESTAPP_FOR_ENGINE(app);
    ExecuteSql(QStringLiteral("create table RegLeave (cId varchar(20) primary key)"));
    // The last id also begins with QJ-240305 and has the same length, but its hyphen sits one
    // place later, so it must not count for that day. 0042 belongs to the day before, which leaves
    // 0007 as the top and 0008 as the next.
    for (const char *id : {"QJ-240305-0001", "QJ-240305-0007", "QJ-240304-0042", "QJ-2403050-999"})
        ExecuteSql(QStringLiteral("insert into RegLeave(cId) values(?)"), QVariantList{QString::fromLatin1(id)});
    QCOMPARE(GetNextCode(QStringLiteral("prcRegleaveInfoId"), QDate(2024, 3, 5)), QStringLiteral("QJ-240305-0008"));
    QCOMPARE(GetNextCode(QStringLiteral("prcRegleaveInfoId"), QDate(2024, 3, 6)), QStringLiteral("QJ-240306-0001"));

    ExecuteSql(QStringLiteral("create table MJ_MacInfo (cMacId varchar(10) primary key, cMacSn varchar(20))"));
    QCOMPARE(GetNextCode(QStringLiteral("prcMacId")), QStringLiteral("M0001"));
    // The gap below M0003 is not filled: counting goes on from the highest code.
    ExecuteSql(QStringLiteral("insert into MJ_MacInfo(cMacId) values('M0003')"));
    QCOMPARE(GetNextCode(QStringLiteral("prcMacId")), QStringLiteral("M0004"));
}

void TestCodes::rowsDueByToday()
{
    TESTAPP_FOR_ENGINE(app);
    // PostgreSQL has no datetime type.
    const QString type = app.engine() == TestApp::Engine::PostgreSQL ? QStringLiteral("date") : QStringLiteral("datetime");
    ExecuteSql(QStringLiteral("create table DueRows (EId integer, dEmpWorkOut %1)").arg(type));
    const QDate today(2024, 3, 5);
    QVERIFY(!HasRowsDueByToday(QStringLiteral("DueRows"), QStringLiteral("dEmpWorkOut"), today));
    ExecuteSql(QStringLiteral("insert into DueRows(EId,dEmpWorkOut) values(1,?)"), QVariantList{QDate(2024, 3, 6)});
    // Neither tomorrow's date nor a null counts as due; the row dated today, added next, does.
    ExecuteSql(QStringLiteral("insert into DueRows(EId,dEmpWorkOut) values(2,null)"));
    QVERIFY(!HasRowsDueByToday(QStringLiteral("DueRows"), QStringLiteral("dEmpWorkOut"), today));
    ExecuteSql(QStringLiteral("insert into DueRows(EId,dEmpWorkOut) values(3,?)"), QVariantList{today});
    QVERIFY(HasRowsDueByToday(QStringLiteral("DueRows"), QStringLiteral("dEmpWorkOut"), today));
    QVERIFY(!HasRowsDueByToday(QStringLiteral("Nobody"), QStringLiteral("dEmpWorkOut"), today));
    // A name carrying a second statement gets the same plain false as a table that does not exist.
    QVERIFY(!HasRowsDueByToday(QStringLiteral("Employee; drop table Log"), QStringLiteral("dEmpWorkOut"), today));
}

void TestCodes::sendKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("sent");
    QTest::newRow("key 0") << "0" << "1D00A1B2C3" << "1D00A1B2C3";
    QTest::newRow("no key") << "" << "1D00A1B2C3" << "1D00A1B2C3";
    QTest::newRow("key 2") << "2" << "1D00" << "1F00";
    // 18 + 10 is 28 in hex; a key read as decimal ten would give 22.
    QTest::newRow("key read as hex") << "10" << "18" << "28";
    QTest::newRow("lower-case key") << "a" << "10FF" << "1AFF";
    // F0 + 1D is 10D; the carry is dropped and does not reach the second byte.
    QTest::newRow("sum wraps within one byte") << "F0" << "1D00" << "0D00";
    QTest::newRow("small sum keeps two digits") << "1" << "0100" << "0200";
    QTest::newRow("key that is not hex") << "ZZ" << "1D00" << "1D00";
}

void TestCodes::sendKey()
{
    QFETCH(QString, key);
    QFETCH(QString, command);
    gSendKey = key;
    gAllowMoreKey = true; // no controller table: the global key still applies
    QTEST(ApplySendKey(command, QStringLiteral("SN1")), "sent");
}

void TestCodes::controllerOwnKey()
{
    TESTAPP_FOR_ENGINE(app);
    ExecuteSql(QStringLiteral("create table MJ_MacInfo (cMacId varchar(10) primary key, cMacSn varchar(20), SendKey varchar(10))"));
    ExecuteSql(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,SendKey) values('M0001','SN1','5')"));
    ExecuteSql(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,SendKey) values('M0002','SN2','')"));
    gSendKey = QStringLiteral("2");
    gAllowMoreKey = true;
    // The controller's own key wins over the global one: 1D + 5 = 22.
    QCOMPARE(ApplySendKey(QStringLiteral("1D00"), QStringLiteral("SN1")), QStringLiteral("2200"));
    // A blank own key falls back to the global 2, as does the unknown serial number below: 1D + 2
    // = 1F.
    QCOMPARE(ApplySendKey(QStringLiteral("1D00"), QStringLiteral("SN2")), QStringLiteral("1F00"));
    QCOMPARE(ApplySendKey(QStringLiteral("1D00"), QStringLiteral("SN9")), QStringLiteral("1F00"));
    gAllowMoreKey = false;
    // With the flag off, the stored key 5 is ignored even for SN1.
    QCOMPARE(ApplySendKey(QStringLiteral("1D00"), QStringLiteral("SN1")), QStringLiteral("1F00"));
}

QTEST_GUILESS_MAIN(TestCodes)
#include "tst_codes.moc"
