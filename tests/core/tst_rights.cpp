// Rights strings, the refusal message, the visibility filters and the operation log.
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/OperationLog.h"
#include "core/PasswordHash.h"
#include "core/Rights.h"
#include "shell/frmLogin.h"

#include <QMessageAuthenticationCode>
#include <QtTest>

#define OPENSSL_SUPPRESS_DEPRECATED // the old method switch is the one way to make the source fail
#include <openssl/rand.h>

// Checks rights strings, the refusal box, the department and door filters, the operation log and
// password checking, each through the program's own functions. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row. The parsing and hashing tests
// work on values alone, while those that need tables or message boxes make their own TestApp,
// whose ui() keeps the boxes shown. The password tests read PasswordWorkDone() before and after a
// call, so they compare hash rounds and not time.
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
    void noRightMessageInChinese();
    void writeLog_data() { TestApp::AddEngineRows(); }
    void writeLog();
    void storedPasswordForms_data();
    void storedPasswordForms();
    void unknownNameCostsACheck();
    void failedRandomSourceStoresNothing();
};

// A rights string holds entries "id=flags" parted by "/", and position counts the flags from 1. In
// "1=111100/2=100000", id 2 has "1" at position 1, so it is granted, and "0" at position 2, so it
// is refused.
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
    // Position 5 lies past the two flags given, and a flag that is not there counts as refused.
    QTest::newRow("short flags") << "1=11" << 1 << 5 << false;
    // This row and the next two each hold an entry that would grant the right, yet expect a
    // refusal: one malformed piece voids the whole string, even when it stands after the matching
    // entry.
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
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("values");
    // An empty list still gives one placeholder with one empty value, so the statement keeps a
    // complete in(...) and its parameter count matches.
    QTest::newRow("empty") << "" << " in(?)" << QStringList{QString()};
    QTest::newRow("one") << "Sales" << " in(?)" << QStringList{"Sales"};
    QTest::newRow("two") << "Sales/M0001-1" << " in(?,?)" << QStringList{"Sales", "M0001-1"};
    // The only "/" splits this list into two values. Their quote and "#" reach the parameters
    // unchanged, and the SQL text holds nothing but placeholders.
    QTest::newRow("quote and hash stay values") << "O'Brien/x#) or 1=1 or (#" << " in(?,?)"
                                                << QStringList{"O'Brien", "x#) or 1=1 or (#"};
}

void TestRights::filters()
{
    QFETCH(QString, list);
    QFETCH(QString, sql);
    QFETCH(QStringList, values);
    QVariantList params;
    for (const QString &v : values)
        params << v;
    QCOMPARE(BuildDepartFilter(list).sql, sql);
    QCOMPARE(BuildDepartFilter(list).params, params);
    QCOMPARE(BuildDoorFilter(list).params, params);
}

void TestRights::filterValuesStayInsideTheirQuotes()
{
    TESTAPP_FOR_ENGINE(app);
    for (const char *d : {"O'Brien", "Sales", "Stores"})
        ExecuteSql(QStringLiteral("insert into Depart(vDepart) values(?)"), QVariantList{QString::fromUtf8(d)});
    // On the server kind every "#" of a statement's text becomes a quote: a department named so
    // must still be only a name.
    for (const QString &list : {QStringLiteral("O'Brien/x') or ('1'='1"), QStringLiteral("O'Brien/x#) or 1=1 or vDepart in(#")}) {
        const SqlFilter filter = BuildDepartFilter(list);
        Recordset rs = ExecuteSql(QStringLiteral("select vDepart from Depart where vDepart") + filter.sql, filter.params);
        QVERIFY(gLastSqlOk);
        // Three departments are stored, so a value that broke out with "or 1=1" would bring back
        // all three. One row means that only the first name of the list matched and the second was
        // compared as a plain name.
        QCOMPARE(rs.RecordCount(), 1);
        QCOMPARE(rs.Text(0), QStringLiteral("O'Brien"));
    }
    // A user with no departments listed must see none: the filter stays a condition that matches
    // no row, and is not left out.
    const SqlFilter none = BuildDepartFilter(QString());
    QCOMPARE(ExecuteSql(QStringLiteral("select vDepart from Depart where vDepart") + none.sql, none.params).RecordCount(), 0);
}

void TestRights::noRightMessage()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    ShowNoRight(3, QStringLiteral("4"));
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().shown[0].text, QStringLiteral("\"Controllers\"---You have no right to change here."));
    QCOMPARE(app.ui().shown[0].title, QStringLiteral("Error"));
    // With 7 as the first argument no box appears, so the count stays at the one box from the call
    // above.
    ShowNoRight(7, QStringLiteral("4"));
    QCOMPARE(app.ui().shown.size(), size_t(1));
}

void TestRights::noRightMessageInChinese()
{
    TestApp app(TestApp::Engine::SQLite, QStringLiteral("ChineseSimple"));
    QVERIFY2(app.ok(), qPrintable(app.error()));
    ShowNoRight(3, QStringLiteral("4"));
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY(app.ui().shown[0].text.startsWith(QStringLiteral("《")));
    QVERIFY(app.ui().shown[0].text.contains(QStringLiteral("》---")));
}

void TestRights::writeLog()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("admin"), QString());
    QString text = QStringLiteral("EmployeeInfo");
    // WriteLog changes the caller's variable to the line it stores, with the login name in front,
    // which is why a named string is passed here.
    QVERIFY(WriteLog(text));
    QCOMPARE(text, QStringLiteral("[admin]--[EmployeeInfo]"));
    // Quotes and "#" in a logged text are stored as they are.
    QVERIFY(WriteLog(QStringLiteral("O'Brien #1'); delete from Log; --")));
    // Both rows can carry the same second, so the order comes from iLogId and not from dTime.
    Recordset rs = ExecuteSql(QStringLiteral("select LogText, dTime from Log order by iLogId"));
    QCOMPARE(rs.RecordCount(), 2);
    QCOMPARE(rs.Text(0), QStringLiteral("[admin]--[EmployeeInfo]"));
    QVERIFY(QDateTime::fromString(rs.Text(1), QStringLiteral("yyyy-MM-dd HH:mm:ss")).secsTo(QDateTime::currentDateTime()) < 60);
    rs.MoveNext();
    QCOMPARE(rs.Text(0), QStringLiteral("[admin]--[O'Brien #1'); delete from Log; --]"));
}

// A stored hash of the password "pw" in our form with `iterations`; one HMAC round is the whole
// derivation when the count is 1.
static QString StoredForm(const QString &iterations)
{
    const QByteArray salt(16, 's');
    // The first PBKDF2 block starts as the HMAC of the salt followed by the block number 1 in four
    // bytes, keyed with the password. Its 32 bytes are a whole SHA-256 result, so no second block
    // is needed.
    const QByteArray hash = QMessageAuthenticationCode::hash(salt + QByteArray::fromHex("00000001"), "pw", QCryptographicHash::Sha256);
    return QStringLiteral("pbkdf2-sha256$") + iterations + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
           + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

void TestRights::storedPasswordForms_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("matches");
    // The hash is made while the table is filled, so its rounds are not in the work measured
    // around VerifyPassword.
    QTest::newRow("our own hash") << HashPassword(QStringLiteral("pw")) << true;
    QTest::newRow("another password's hash") << HashPassword(QStringLiteral("pw2")) << false;
    // For this count the hash is the true one for "pw", so only the count itself can cause the
    // refusal.
    QTest::newRow("one iteration") << StoredForm(QStringLiteral("1")) << false;
    QTest::newRow("below our range") << StoredForm(QStringLiteral("99999")) << false;
    // Here the limit on work in the test body matters: running the stored count would add far more
    // than 1000000 rounds.
    QTest::newRow("far above our range") << StoredForm(QStringLiteral("20000000")) << false;
    QTest::newRow("count not a number") << StoredForm(QStringLiteral("x")) << false;
    QTest::newRow("empty") << QString() << false;
    // The stored text equals the password typed, and must still be refused: there is no comparison
    // in clear.
    QTest::newRow("password in clear") << QStringLiteral("pw") << false;
}

// The stored iteration count is trusted only within our range: one iteration would make any
// stored value cheap to forge, twenty million would stall the login.
void TestRights::storedPasswordForms()
{
    QFETCH(QString, stored);
    const int before = PasswordWorkDone();
    QTEST(VerifyPassword(QStringLiteral("pw"), stored), "matches");
    QVERIFY(PasswordWorkDone() - before <= 1000000); // a stored count never stalls the check
}

void TestRights::unknownNameCostsACheck()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    ExecuteSql(QStringLiteral("insert into Users(cUserName,cPassword,iLevel,isStop,isPassword,PowerDetail,DepartDetail,DoorDetail) "
                              "values('known',?,1,0,1,'','','')"),
               {HashPassword(QStringLiteral("right"))});
    // The work a refusal costs, counted in hash rounds so that the machine's load plays no part.
    const auto work = [](const QString &name) {
        const int before = PasswordWorkDone();
        // Both names must get the same answer, WrongPassword. Another result gives -1, which no
        // real count of rounds can equal.
        if (CheckLogin(name, QStringLiteral("wrong")) != LoginResult::WrongPassword)
            return -1;
        return PasswordWorkDone() - before;
    };
    const int known = work(QStringLiteral("known"));
    // Without this check, two refusals that did no hashing, or two results of -1, would pass as
    // equal.
    QVERIFY(known > 0);
    QCOMPARE(work(QStringLiteral("nobody")), known);
}

// A random source that fails leaves no salt: no hash is made, so nothing can be stored.
void TestRights::failedRandomSourceStoresNothing()
{
    // Static because OpenSSL keeps the pointer it is given and does not copy the table.
    static RAND_METHOD failing{};
    // OpenSSL's bytes function returns 1 on success, so 0 reports that no random bytes were made.
    failing.bytes = [](unsigned char *, int) { return 0; };
    failing.status = [] { return 0; };
    QVERIFY(RAND_set_rand_method(&failing) == 1);
    const QString hash = HashPassword(QStringLiteral("pw"));
    // The normal source goes back before any check of the hash, since a failing QCOMPARE leaves
    // the function at once and would leave the failing source set.
    RAND_set_rand_method(RAND_OpenSSL());
    QCOMPARE(hash, QString());
    // Hashing works again with the normal source, so the empty result above came from the failing
    // one.
    QVERIFY(VerifyPassword(QStringLiteral("pw"), HashPassword(QStringLiteral("pw"))));
}

QTEST_GUILESS_MAIN(TestRights)
#include "tst_rights.moc"
