// Recordsets over their compact snapshot, on both engines: every value type read back as the
// driver gave it, moves and Bof/Eof at both ends and around deleted rows, names without regard
// to case, and unsaved changes seen by reads and lists until stored or cancelled.
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"

#include <QSqlQuery>
#include <QtTest>

// Runs each test once per database engine: the _data slots add a row for each engine, and
// TESTAPP_FOR_ENGINE sets up the application for the current one. Rows go in through ExecuteSql
// and are read, moved over and changed through a Recordset; a fresh query or a plain QSqlQuery
// then shows what the database itself holds. The tests count on a Log table that is empty at the
// start, so rows left over from another run would break the counts.
class TestRecordset : public QObject {
    Q_OBJECT
private slots:
    void valuesComeBackAsTheDriverGaveThem_data() { TestApp::AddEngineRows(); }
    void valuesComeBackAsTheDriverGaveThem();
    void movesAtBothEnds_data() { TestApp::AddEngineRows(); }
    void movesAtBothEnds();
    void namesAndPositions_data() { TestApp::AddEngineRows(); }
    void namesAndPositions();
    void unsavedChangesAndDeletes_data() { TestApp::AddEngineRows(); }
    void unsavedChangesAndDeletes();
};

void TestRecordset::valuesComeBackAsTheDriverGaveThem()
{
    TESTAPP_FOR_ENGINE(app);
    const bool server = app.engine() == TestApp::Engine::PostgreSQL;
    // The engines name their types differently: double precision, timestamp and bytea on
    // PostgreSQL stand for double, datetime and blob on the other. timestamp(0) keeps whole
    // seconds.
    QVERIFY(ExecuteSql(server ? QStringLiteral("create table Kinds (id integer primary key, big bigint, real1 double precision, "
                                               "txt varchar(200), stamp timestamp(0), day date, flag integer, raw bytea)")
                              : QStringLiteral("create table Kinds (id integer primary key, big bigint, real1 double, "
                                               "txt varchar(200), stamp datetime, day date, flag integer, raw blob)"))
                .IsOpen());
    const QString insert = QStringLiteral("insert into Kinds values(?,?,?,?,?,?,?,?)");
    // Text beyond Latin-1 and beyond the basic plane, a value past 32 bits, a negative fraction.
    const QString text = QStringLiteral("Zhāng 张三 \U0001F600 end");
    // The length of 8 is given because the first byte is zero; without it the constructor would
    // stop there and the array would be empty.
    const QByteArray bytes("\x00\x01\xff rest", 8);
    ExecuteSql(insert, {1, Q_INT64_C(-9000000000), -2.5, text, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)),
                        QDate(1999, 12, 31), true, bytes}); // a flag is stored as 0/1
    QVERIFY(gLastSqlOk);
    // The second row sets only the id, so the loop below also compares nulls in the other columns.
    ExecuteSql(QStringLiteral("insert into Kinds(id) values(2)"));

    // What a plain query gives is what the recordset gives, value for value and type for type.
    QSqlQuery plain(SharedDb());
    QVERIFY(plain.exec(QStringLiteral("select * from Kinds order by id")));
    // Both queries sort by id, so the two walks stay in step row by row.
    Recordset rs = ExecuteSql(QStringLiteral("select * from Kinds order by id"));
    QCOMPARE(rs.RecordCount(), 2);
    while (plain.next()) {
        QVERIFY(!rs.Eof());
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const QVariant expected = plain.value(i), got = rs.Value(i);
            // The types are compared on their own because QVariant treats numbers of different
            // types as equal: an int 1 equals a 64-bit 1.
            QVERIFY2(got.metaType() == expected.metaType(), qPrintable(rs.FieldName(i)));
            QCOMPARE(got.isNull(), expected.isNull());
            QCOMPARE(got, expected);
        }
        rs.MoveNext();
    }
    QVERIFY(rs.Eof());
    rs.MoveFirst();
    QCOMPARE(rs.Text(QStringLiteral("txt")), text);
    QCOMPARE(rs.Value(QStringLiteral("big")).toLongLong(), Q_INT64_C(-9000000000));
    QCOMPARE(rs.Value(QStringLiteral("raw")).toByteArray(), bytes);
    QCOMPARE(rs.Text(QStringLiteral("stamp")), QStringLiteral("2024-02-29 23:59:58"));
    rs.MoveNext();
    QVERIFY(rs.IsNull(QStringLiteral("txt")));
    QCOMPARE(rs.Text(QStringLiteral("stamp")), QString());
}

void TestRecordset::movesAtBothEnds()
{
    TESTAPP_FOR_ENGINE(app);
    Recordset none = ExecuteSql(QStringLiteral("select * from Log"));
    QVERIFY(none.Bof() && none.Eof());
    QCOMPARE(none.RecordCount(), 0);
    // On an empty recordset these moves are allowed and change nothing.
    none.MoveFirst();
    none.MoveLast();
    QVERIFY(none.Bof() && none.Eof());

    for (int i = 1; i <= 3; ++i)
        ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values(?,?)"), {QString::number(i), QDate(2024, 1, i)});
    Recordset rs = ExecuteSql(QStringLiteral("select * from Log order by LogText"));
    QVERIFY(!rs.Bof() && !rs.Eof());
    // Positions count from 0, so the last of three rows is at 2.
    QCOMPARE(rs.AbsolutePosition(), 0);
    // One step back from the first row is allowed and leaves no current row: reading a value or
    // stepping back again raises an error, and MoveNext returns to the first row. The far end
    // works likewise, with MovePrevious leading back to the last row.
    rs.MovePrevious();
    QVERIFY(rs.Bof() && !rs.Eof());
    QVERIFY_THROWS_EXCEPTION(RuntimeError, rs.Value(0));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, rs.MovePrevious());
    rs.MoveNext();
    QCOMPARE(rs.Text(QStringLiteral("LogText")), QStringLiteral("1"));
    rs.MoveLast();
    QCOMPARE(rs.Text(QStringLiteral("LogText")), QStringLiteral("3"));
    QCOMPARE(rs.AbsolutePosition(), 2);
    rs.MoveNext();
    QVERIFY(rs.Eof() && !rs.Bof());
    rs.MovePrevious();
    QCOMPARE(rs.Text(QStringLiteral("LogText")), QStringLiteral("3"));

    // Deleted rows are stepped over and no longer counted; with none left both ends meet.
    rs.MoveFirst();
    rs.MoveNext();
    // Row "2" goes, so stepping on from "1" must land on "3", and stepping back from "3" on "1".
    rs.Delete();
    QCOMPARE(rs.RecordCount(), 2);
    rs.MoveFirst();
    rs.MoveNext();
    QCOMPARE(rs.Text(QStringLiteral("LogText")), QStringLiteral("3"));
    rs.MovePrevious();
    QCOMPARE(rs.Text(QStringLiteral("LogText")), QStringLiteral("1"));
    rs.Delete();
    rs.MoveLast();
    rs.Delete();
    QCOMPARE(rs.RecordCount(), 0);
    QVERIFY(rs.Bof() && rs.Eof());
    // Delete works on the table as well as on the recordset, so a new query finds nothing.
    QCOMPARE(ExecuteSql(QStringLiteral("select * from Log")).RecordCount(), 0);

    rs.Close();
    // Once closed, even asking for Eof raises an error, so a loop over a closed recordset fails at
    // its first test.
    QVERIFY_THROWS_EXCEPTION(RuntimeError, rs.Eof());
    QVERIFY_THROWS_EXCEPTION(RuntimeError, rs.RecordCount());
}

void TestRecordset::namesAndPositions()
{
    TESTAPP_FOR_ENGINE(app);
    ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values('a','2024-01-01 00:00:00')"));
    // Two fields of one name: the name finds the first, the position either.
    Recordset rs = ExecuteSql(QStringLiteral("select LogText, iLogId, LogText as logtext from Log"));
    QCOMPARE(rs.FieldCount(), 3);
    QCOMPARE(rs.FieldIndex(QStringLiteral("LOGTEXT")), 0);
    QCOMPARE(rs.FieldIndex(QStringLiteral("ilogid")), 1);
    // FieldIndex answers an unknown name with -1, whereas Value raises an error for it.
    QCOMPARE(rs.FieldIndex(QStringLiteral("nothing")), -1);
    // The case is levelled because the engines may report a column name differently; PostgreSQL
    // folds unquoted names to lower case.
    QCOMPARE(rs.FieldName(1).toLower(), QStringLiteral("ilogid"));
    QCOMPARE(rs.Text(2), QStringLiteral("a"));
    // With three fields the valid positions are 0 to 2; one past either end is refused.
    QVERIFY_THROWS_EXCEPTION(RuntimeError, rs.Value(3));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, rs.Value(-1));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, rs.Value(QStringLiteral("LogTex")));
}

void TestRecordset::unsavedChangesAndDeletes()
{
    TESTAPP_FOR_ENGINE(app);
    ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values('a','2024-01-01 00:00:00')"));
    ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values('b','2024-01-02 00:00:00')"));
    Recordset rs = ExecuteSql(QStringLiteral("select * from Log order by LogText"));
    rs.SetValue(QStringLiteral("LogText"), QStringLiteral("changed"));
    QCOMPARE(rs.Text(QStringLiteral("LogText")), QStringLiteral("changed"));
    // Rows also shows the change before it is stored, so a list filled from it agrees with the
    // single field.
    QCOMPARE(rs.Rows().at(0).at(rs.FieldIndex(QStringLiteral("LogText"))).toString(), QStringLiteral("changed"));
    rs.CancelUpdate();
    QCOMPARE(rs.Text(QStringLiteral("LogText")), QStringLiteral("a"));

    // A change stored by moving on is what the row reads afterwards, and what the table holds.
    rs.SetValue(QStringLiteral("LogText"), QStringLiteral("c"));
    // An empty QVariant stores null.
    rs.SetValue(QStringLiteral("dTime"), QVariant());
    // Moving off a changed row stores it without a call to Update. The row keeps its place
    // although "c" now sorts after "b", since the order comes from the query as it was run;
    // MovePrevious therefore finds it again.
    rs.MoveNext();
    rs.MovePrevious();
    QCOMPARE(rs.Text(QStringLiteral("LogText")), QStringLiteral("c"));
    QVERIFY(rs.IsNull(QStringLiteral("dTime")));
    QCOMPARE(ExecuteSql(QStringLiteral("select count(*) from Log where LogText='c' and dTime is null")).Value(0).toInt(), 1);

    // An added row counts at once; cancelled, it is gone again.
    rs.AddNew();
    QCOMPARE(rs.RecordCount(), 3);
    QVERIFY(rs.IsNull(QStringLiteral("LogText")));
    rs.CancelUpdate();
    QCOMPARE(rs.RecordCount(), 2);
    // Cancelling a new row leaves the recordset past the last row, not on the row that was current
    // before AddNew.
    QVERIFY(rs.Eof());
    rs.AddNew();
    rs.SetValue(QStringLiteral("LogText"), QStringLiteral("d"));
    rs.Update();
    // iLogId was not set here; the database gives it, and after Update the recordset can read it.
    // The query by this id further down depends on that.
    const int id = rs.Value(QStringLiteral("iLogId")).toInt();
    QVERIFY(id > 0);
    QCOMPARE(rs.Rows().size(), 3);
    rs.Delete();
    QCOMPARE(rs.Rows().size(), 2);
    QCOMPARE(ExecuteSql(QStringLiteral("select * from Log where iLogId=?"), {id}).RecordCount(), 0);
    // The two rows from the start remain, so Delete took only the added one.
    QCOMPARE(ExecuteSql(QStringLiteral("select * from Log")).RecordCount(), 2);
}

QTEST_GUILESS_MAIN(TestRecordset)
#include "tst_recordset.moc"
