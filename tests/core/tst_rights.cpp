// Rights strings, the refusal message, the visibility filters and the operation log.
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/OperationLog.h"
#include "core/Rights.h"

#include <QtTest>

class TestRights : public QObject {
    Q_OBJECT
private slots:
    void hasRight_data();
    void hasRight();
    void filters_data();
    void filters();
    void filterValuesStayInsideTheirQuotes_data() { TestApp::AddEngineRows(); }
    void filterValuesStayInsideTheirQuotes();
    void noRightMessage();
    void writeLog_data() { TestApp::AddEngineRows(); }
    void writeLog();
};

void TestRights::hasRight_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("granted");
    const QString two = QStringLiteral("1=111100/2=100000");
    QTest::newRow("open granted") << two << 2 << 1 << true;
    QTest::newRow("add refused") << two << 2 << 2 << false;
    QTest::newRow("no entry") << two << 3 << 1 << false;
    QTest::newRow("last entry wins") << "4=000000/4=100000" << 4 << 1 << true;
    QTest::newRow("last entry wins, refusing") << "4=100000/4=000000" << 4 << 1 << false;
    QTest::newRow("blanks around") << " 5=010000 " << 5 << 2 << true;
    QTest::newRow("short flags") << "1=11" << 1 << 5 << false;
    QTest::newRow("trailing slash") << "1=111111/" << 1 << 1 << false;
    QTest::newRow("empty entry inside") << "1=111111//2=111111" << 2 << 1 << false;
    QTest::newRow("entry without =") << "1=111111/2" << 1 << 1 << false;
    QTest::newRow("id not a number") << "x=111111" << 1 << 1 << false;
    QTest::newRow("empty string") << "" << 1 << 1 << false;
    QTest::newRow("id with blanks") << " 7 =111111" << 7 << 3 << true;
}

void TestRights::hasRight()
{
    QFETCH(QString, rights);
    QFETCH(int, id);
    QFETCH(int, position);
    QTEST(HasRight(rights, id, position), "granted");
}

void TestRights::filters_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("empty") << "" << " in('')";
    QTest::newRow("one") << "Sales" << "  in('Sales')";
    QTest::newRow("two") << "Sales/M0001-1" << "  in('Sales','M0001-1')";
    QTest::newRow("quote in a name") << "O'Brien/R&D" << "  in('O''Brien','R&D')";
    QTest::newRow("quote that tries to end the list") << "x') or ('1'='1" << "  in('x'') or (''1''=''1')";
}

void TestRights::filters()
{
    QFETCH(QString, list);
    QFETCH(QString, fragment);
    QCOMPARE(BuildDepartFilter(list), fragment);
    QCOMPARE(BuildDoorFilter(list), fragment);
}

void TestRights::filterValuesStayInsideTheirQuotes()
{
    TESTAPP_FOR_ENGINE(app);
    ExecuteSql(QStringLiteral("create table Depart (vDepart varchar(50))"));
    for (const char *d : {"O'Brien", "Sales", "Stores"})
        ExecuteSql(QStringLiteral("insert into Depart(vDepart) values(?)"), QVariantList{QString::fromUtf8(d)});
    Recordset rs = ExecuteSql(QStringLiteral("select vDepart from Depart where vDepart") +
                              BuildDepartFilter(QStringLiteral("O'Brien/x') or ('1'='1")));
    QVERIFY(gLastSqlOk);
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.Text(0), QStringLiteral("O'Brien"));
}

void TestRights::noRightMessage()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    ShowNoRight(3, QStringLiteral("4"));
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().shown[0].text, QStringLiteral("《Controllers》---You have no right to change here."));
    QCOMPARE(app.ui().shown[0].title, QStringLiteral("Error"));
    ShowNoRight(7, QStringLiteral("4"));
    QCOMPARE(app.ui().shown.size(), size_t(1));
}

void TestRights::writeLog()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("admin"), QString());
    QString text = QStringLiteral("EmployeeInfo");
    QVERIFY(WriteLog(text));
    QCOMPARE(text, QStringLiteral("[admin]--[EmployeeInfo]"));
    // Quotes and "#" in a logged text are stored as they are.
    QVERIFY(WriteLog(QStringLiteral("O'Brien #1'); delete from Log; --")));
    Recordset rs = ExecuteSql(QStringLiteral("select LogText, dTime from Log order by iLogId"));
    QCOMPARE(rs.RecordCount(), 2);
    QCOMPARE(rs.Text(0), QStringLiteral("[admin]--[EmployeeInfo]"));
    QVERIFY(QDateTime::fromString(rs.Text(1), QStringLiteral("yyyy-MM-dd HH:mm:ss")).secsTo(QDateTime::currentDateTime()) < 60);
    rs.MoveNext();
    QCOMPARE(rs.Text(0), QStringLiteral("[admin]--[O'Brien #1'); delete from Log; --]"));
}

QTEST_GUILESS_MAIN(TestRights)
#include "tst_rights.moc"
