// Bulk writes on both engines: all rows or none when one row fails, a writer left uncommitted
// stores nothing, a commit another connection holds off says so in the program's words,
// statements kept by ExecuteSql follow a change of columns, and the embedded database runs with
// write-ahead logging. No statement's results are lost to another's on the
// server (the driver's warning fails any test here).
#include "TestApp.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class TestBulkWriter : public QObject {
    Q_OBJECT
private slots:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("Query results lost"))); }
    void allRowsOrNone_data() { TestApp::AddEngineRows(); }
    void allRowsOrNone();
    void uncommittedWriterStoresNothing_data() { TestApp::AddEngineRows(); }
    void uncommittedWriterStoresNothing();
    void gatheredRowsGoInFewStatements_data() { TestApp::AddEngineRows(); }
    void gatheredRowsGoInFewStatements();
    void gatheredValuesKeepTheirForm_data() { TestApp::AddEngineRows(); }
    void gatheredValuesKeepTheirForm();
    void undoneRowSendsNoneOfItsGatheredRows_data() { TestApp::AddEngineRows(); }
    void undoneRowSendsNoneOfItsGatheredRows();
    void refusedCommitSaysInUse_data() { TestApp::AddEngineRows(); }
    void refusedCommitSaysInUse();
    void keptStatementsFollowColumnChanges_data() { TestApp::AddEngineRows(); }
    void keptStatementsFollowColumnChanges();
    void embeddedDatabaseUsesWriteAheadLog();
};

namespace {
int LogRows() { return ExecuteSql(QStringLiteral("select count(*) from Log")).Value(0).toInt(); }

// What holds a writer's commit off, by engine: the table made first on the shared connection, what
// another connection runs and leaves uncommitted, and what the writer then stores.
struct CommitRefusal {
    QStringList made;
    QStringList held;
    QString write;
};
const CommitRefusal kCommitRefusals[] = {
    // Embedded: a reader of the file in its rollback journal (as one beside a restore keeps it);
    // the write goes in beside the read, its commit waits for the read to end.
    {{},
     {QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("BEGIN"), QStringLiteral("SELECT count(*) FROM Log")},
     QStringLiteral("insert into Log(LogText) values(?)")},
    // Server: another client's uncommitted row of the same key, where the key is checked at the
    // commit: the commit waits for that client.
    {{QStringLiteral("create table DeferredKey(k varchar(10) unique deferrable initially deferred)")},
     {QStringLiteral("BEGIN"), QStringLiteral("insert into DeferredKey(k) values('cut')")},
     QStringLiteral("insert into DeferredKey(k) values(?)")},
};
} // namespace

void TestBulkWriter::allRowsOrNone()
{
    TESTAPP_FOR_ENGINE(app);
    const QString insert = QStringLiteral("insert into Log(iLogId,LogText,dTime) values(?,?,?)");
    {
        BulkWriter writer;
        QVERIFY(writer.Ok());
        for (int i = 1; i <= 2000; ++i)
            QVERIFY(writer.Run(insert, {i, QStringLiteral("row %1").arg(i), QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i)}));
        QVERIFY(writer.Run(QStringLiteral("update Log set LogText=? where iLogId=?"), {QStringLiteral("changed"), 7}));
        QVERIFY(writer.Commit());
        QCOMPARE(writer.RowCount(), 2001);
    }
    QCOMPARE(LogRows(), 2000);
    QCOMPARE(ExecuteSql(QStringLiteral("select LogText, dTime from Log where iLogId=7")).Text(0), QStringLiteral("changed"));
    QCOMPARE(ExecuteSql(QStringLiteral("select dTime from Log where iLogId=2000")).Text(0), QStringLiteral("2024-01-01 00:33:20"));

    // Row 500 repeats a key: nothing of this batch stays, not even the delete before it.
    BulkWriter writer;
    QVERIFY(writer.Run(QStringLiteral("delete from Log where iLogId<=?"), {10}));
    for (int i = 0; i < 1000 && writer.Ok(); ++i)
        writer.Run(insert, {i == 499 ? 5000 + 1 : 5000 + i, QStringLiteral("new"), QDate(2024, 2, 1)});
    QVERIFY(!writer.Ok());
    QCOMPARE(writer.RowCount(), 1 + 499);
    QVERIFY(!writer.Run(insert, {9999, QStringLiteral("after"), QDate(2024, 2, 1)}));
    QVERIFY(!writer.Commit());
    QVERIFY(writer.Error().endsWith(QLatin1Char('\n') + insert));
    QVERIFY(writer.LastError().isValid());
    QCOMPARE(LogRows(), 2000);
    QCOMPARE(ExecuteSql(QStringLiteral("select count(*) from Log where LogText='new' or iLogId<=10 and iLogId>0")).Value(0).toInt(), 10);

    // The connection is usable at once after the failure.
    ExecuteSql(insert, {9000, QStringLiteral("later"), QDate(2024, 3, 1)});
    QVERIFY(gLastSqlOk);
    QCOMPARE(LogRows(), 2001);
}

void TestBulkWriter::uncommittedWriterStoresNothing()
{
    TESTAPP_FOR_ENGINE(app);
    {
        BulkWriter writer;
        for (int i = 0; i < 10; ++i)
            QVERIFY(writer.Run(QStringLiteral("insert into Log(LogText) values(?)"), {QString::number(i)}));
    }
    QCOMPARE(LogRows(), 0);
    // A statement that cannot be prepared fails the writer as a failing row does.
    BulkWriter writer;
    QVERIFY(!writer.Run(QStringLiteral("insert into NoSuchTable(a) values(?)"), {1}));
    QVERIFY(!writer.Commit());
    QVERIFY(writer.Error().contains(QStringLiteral("NoSuchTable")));
}

// A write another connection holds off is refused at its commit, past the operator's wait: every
// window showing the writer's failure says the database is in use elsewhere and nothing was
// written, not the engine's words ("database is locked Unable to commit transaction").
void TestBulkWriter::refusedCommitSaysInUse()
{
    TESTAPP_FOR_ENGINE(app);
    const CommitRefusal &refusal = kCommitRefusals[engineRow];
    for (const QString &sql : refusal.made) {
        ExecuteSql(sql);
        QVERIFY(gLastSqlOk);
    }
    SetShortLockWaitMs(1000);
    const QString other = QStringLiteral("holding-connection");
    const auto cleanup = qScopeGuard([&other] {
        SetShortLockWaitMs(0);
        QSqlDatabase::removeDatabase(other);
    });
    QSqlDatabase holder = QSqlDatabase::cloneDatabase(SharedDb(), other);
    QVERIFY2(holder.open(), qPrintable(holder.lastError().text()));
    // The shared connection opens beside the held file as the program's start would.
    CloseConnection();
    QSqlQuery held(holder);
    for (const QString &sql : refusal.held)
        QVERIFY2(held.exec(sql), qPrintable(sql + QStringLiteral(": ") + held.lastError().text()));
    QVERIFY(OpenConnection());
    const QString database = SharedDb().databaseName();
    {
        const ShortLockWait wait;
        BulkWriter writer;
        QVERIFY2(writer.Run(refusal.write, {QStringLiteral("cut")}), qPrintable(writer.Error()));
        QVERIFY(!writer.Commit());
        QVERIFY(IsLockedOut(writer.LastError()));
        QCOMPARE(writer.Error(), LangText(QStringLiteral("mdlExeSql"), QStringLiteral("InUseNothingWritten")).arg(database));
    }
    held.finish();
    QVERIFY(held.exec(QStringLiteral("ROLLBACK")));
    holder.close();
    const QString table = refusal.write.section(QLatin1Char(' '), 2, 2).section(QLatin1Char('('), 0, 0);
    QCOMPARE(ExecuteSql(QStringLiteral("select count(*) from %1").arg(table)).Value(0).toInt(), 0);
}

void TestBulkWriter::gatheredRowsGoInFewStatements()
{
    TESTAPP_FOR_ENGINE(app);
    ExecuteSql(QStringLiteral("create table Gathered (id integer primary key, a varchar(10), t varchar(20))"));
    const QString insert = QStringLiteral("insert into Gathered(id,a,t) values(?, ?,?) on conflict do nothing");
    {
        // 603 rows: whole statements and the rest in pieces, in order with a Run between them;
        // rows already there and repeats within the rows are passed over and not counted.
        BulkWriter writer;
        QVERIFY(writer.Run(QStringLiteral("insert into Gathered(id,a,t) values(?,?,?)"), {5, QStringLiteral("first"), QString()}));
        for (int i = 1; i <= 600; ++i)
            QVERIFY(writer.Insert(insert, {i, QStringLiteral("r%1").arg(i), QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(i)}));
        QVERIFY(writer.Insert(insert, {7, QStringLiteral("again"), QString()}));
        QVERIFY(writer.Insert(insert, {601, QStringLiteral("r601"), QString()}));
        QVERIFY(writer.Insert(insert, {601, QStringLiteral("twice"), QString()}));
        QVERIFY(writer.Run(QStringLiteral("update Gathered set a=? where id=?"), {QStringLiteral("changed"), 601}));
        QVERIFY(writer.Commit());
        QCOMPARE(writer.Inserted(), qint64(600));
    }
    QCOMPARE(ExecuteSql(QStringLiteral("select count(*) from Gathered")).Value(0).toInt(), 601);
    QCOMPARE(ExecuteSql(QStringLiteral("select a from Gathered where id=5")).Text(0), QStringLiteral("first"));
    QCOMPARE(ExecuteSql(QStringLiteral("select a from Gathered where id=7")).Text(0), QStringLiteral("r7"));
    QCOMPARE(ExecuteSql(QStringLiteral("select a from Gathered where id=601")).Text(0), QStringLiteral("changed"));
    QCOMPARE(ExecuteSql(QStringLiteral("select t from Gathered where id=600")).Text(0), QStringLiteral("2024-01-01 00:10:00"));

    // A gathered row that fails takes every row of the writer with it; a text that cannot be
    // gathered runs row by row.
    BulkWriter writer;
    for (int i = 1000; i < 1300; ++i)
        writer.Insert(QStringLiteral("insert into Gathered(id,a) values(?,?)"), {i == 1299 ? 1 : i, QStringLiteral("x")});
    QVERIFY(!writer.Commit());
    QVERIFY(writer.Error().endsWith(QStringLiteral("\ninsert into Gathered(id,a) values(?,?)")));
    QCOMPARE(ExecuteSql(QStringLiteral("select count(*) from Gathered")).Value(0).toInt(), 601);
    BulkWriter plain;
    QVERIFY(plain.Insert(QStringLiteral("insert into Gathered(id,a) select ?,? where 1=1"), {2000, QStringLiteral("y")}));
    QVERIFY(plain.Commit());
    QCOMPARE(ExecuteSql(QStringLiteral("select count(*) from Gathered")).Value(0).toInt(), 602);

    // An update on conflict is gathered too; a row whose key is gathered already sends the rows
    // before it, so that it changes what they stored, as one row at a time would.
    {
        const QString upsert = QStringLiteral("insert into Gathered(a,id,t) values(?,?,?) on conflict (id) do update set a=excluded.a");
        BulkWriter writer;
        for (int i = 590; i <= 889; ++i) // on the server, enough for a COPY through a temporary table
            QVERIFY(writer.Insert(upsert, {QStringLiteral("u%1").arg(i), i, QStringLiteral("new")}));
        QVERIFY(writer.Insert(upsert, {QStringLiteral("again"), 650, QStringLiteral("again")}));
        QVERIFY(writer.Insert(upsert, {QStringLiteral("third"), 650, QStringLiteral("third")}));
        // Rows sent before leave nothing behind that a later sending of the same text would
        // apply again.
        QVERIFY(writer.Run(QStringLiteral("update Gathered set a=? where id=?"), {QStringLiteral("ran"), 600}));
        for (int i = 900; i < 1100; ++i)
            QVERIFY(writer.Insert(upsert, {QStringLiteral("u%1").arg(i), i, QStringLiteral("new")}));
        QVERIFY2(writer.Commit(), qPrintable(writer.Error()));
    }
    QCOMPARE(ExecuteSql(QStringLiteral("select a from Gathered where id=600")).Text(0), QStringLiteral("ran"));
    QCOMPARE(ExecuteSql(QStringLiteral("select count(*) from Gathered")).Value(0).toInt(), 1090);
    QCOMPARE(ExecuteSql(QStringLiteral("select a,t from Gathered where id=595")).Text(0), QStringLiteral("u595"));
    QCOMPARE(ExecuteSql(QStringLiteral("select t from Gathered where id=595")).Text(0), QStringLiteral("2024-01-01 00:09:55"));
    QCOMPARE(ExecuteSql(QStringLiteral("select a from Gathered where id=650")).Text(0), QStringLiteral("third"));
    QCOMPARE(ExecuteSql(QStringLiteral("select t from Gathered where id=650")).Text(0), QStringLiteral("new"));
}

void TestBulkWriter::undoneRowSendsNoneOfItsGatheredRows()
{
    TESTAPP_FOR_ENGINE(app);
    const QString insert = QStringLiteral("insert into Log(iLogId,LogText) values(?,?)");
    BulkWriter writer;
    QVERIFY(writer.BeginRow());
    QVERIFY(writer.Insert(insert, {1, QStringLiteral("kept")}));
    QVERIFY(writer.EndRow());
    // The row is undone while its inserts are still gathered: none of them goes later.
    QVERIFY(writer.BeginRow());
    for (int i = 2; i <= 4; ++i)
        QVERIFY(writer.Insert(insert, {i, QStringLiteral("undone")}));
    writer.UndoRow();
    QVERIFY(writer.Ok());
    QVERIFY(writer.BeginRow());
    QVERIFY(writer.Insert(insert, {5, QStringLiteral("after")}));
    QVERIFY(writer.EndRow());
    // Nor does the commit right after an undone row send its gathered inserts.
    QVERIFY(writer.BeginRow());
    QVERIFY(writer.Insert(insert, {6, QStringLiteral("undone")}));
    writer.UndoRow();
    QVERIFY(writer.Commit());
    QCOMPARE(writer.Inserted(), qint64(2));
    QStringList rows;
    for (Recordset rs = ExecuteSql(QStringLiteral("select iLogId,LogText from Log order by iLogId")); rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        rows << rs.Text(0) + QLatin1Char('|') + rs.Text(1);
    QCOMPARE(rows, QStringList({"1|kept", "5|after"}));
}

void TestBulkWriter::gatheredValuesKeepTheirForm()
{
    // Many rows of a plain insert (on the server, streamed by COPY): separators, escapes, empty
    // and null texts, numbers, dates and other scripts come back as they went in.
    TESTAPP_FOR_ENGINE(app);
    ExecuteSql(QStringLiteral("create table Forms (id integer primary key, a varchar(40), n integer, f double precision, t varchar(20))"));
    const QStringList texts{QStringLiteral("tab\there"), QStringLiteral("line\nbreak\r"), QStringLiteral("back\\slash \\N"),
                            QStringLiteral("it's \"quoted\""), QStringLiteral(""), QString(), QStringLiteral("\u4e2d\u6587 caf\u00e9")};
    {
        BulkWriter writer;
        for (int i = 0; i < 70; ++i)
            QVERIFY(writer.Insert(QStringLiteral("insert into Forms(id,a,n,f,t) values(?,?,?,?,?)"),
                                  {i, texts.at(i % texts.size()), i % 3 == 0 ? QVariant() : QVariant(-i), 0.5 + i,
                                   QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))}));
        QVERIFY(writer.Commit());
        QCOMPARE(writer.Inserted(), qint64(70));
    }
    if (app.engine() == TestApp::Engine::PostgreSQL) {
        // The server's rows go by COPY, after a statement too: a refused row fails the stream,
        // and the writer says so.
        BulkWriter writer;
        QVERIFY(writer.Run(QStringLiteral("delete from Forms where id<?"), {0}));
        for (int i = 0; i < 70; ++i)
            writer.Insert(QStringLiteral("insert into Forms(id,a,n,f,t) values(?,?,?,?,?)"), {i, QString(), 0, 0.0, QString()});
        QVERIFY(!writer.Commit());
        QCOMPARE(writer.LastError().driverText(), QStringLiteral("QPSQL: Unable to copy rows"));
    }
    for (int i = 0; i < 70; ++i) {
        Recordset rs = ExecuteSql(QStringLiteral("select a,n,f,t from Forms where id=?"), {i});
        QVERIFY(!rs.Eof());
        const QString text = texts.at(i % texts.size());
        QCOMPARE(rs.Value(0).isNull(), text.isNull());
        QCOMPARE(rs.Value(0).toString(), text);
        QCOMPARE(rs.Value(1).isNull(), i % 3 == 0);
        if (i % 3)
            QCOMPARE(rs.Value(1).toInt(), -i);
        QCOMPARE(rs.Value(2).toDouble(), 0.5 + i);
        QCOMPARE(rs.Text(3), QStringLiteral("2024-05-06 07:08:09"));
    }
}

void TestBulkWriter::keptStatementsFollowColumnChanges()
{
    TESTAPP_FOR_ENGINE(app);
    ExecuteSql(QStringLiteral("create table Changing (id integer primary key, a varchar(10))"));
    ExecuteSql(QStringLiteral("insert into Changing values(1,'x')"));
    const QString select = QStringLiteral("select * from Changing where id=?");
    QCOMPARE(ExecuteSql(select, {1}).FieldCount(), 2);
    QCOMPARE(ExecuteSql(select, {1}).Text(1), QStringLiteral("x"));
    ExecuteSql(QStringLiteral("alter table Changing add b varchar(10)"));
    QVERIFY(gLastSqlOk);
    ExecuteSql(QStringLiteral("update Changing set b=? where id=?"), {QStringLiteral("y"), 1});
    Recordset rs = ExecuteSql(select, {1});
    QVERIFY(gLastSqlOk);
    QCOMPARE(rs.FieldCount(), 3);
    QCOMPARE(rs.Text(QStringLiteral("b")), QStringLiteral("y"));

    // Changed by a road that does not pass ExecuteSql: a kept statement is prepared anew.
    QString error;
    QSqlDatabase db = SharedDb();
    QVERIFY2(RunOn(db, QStringLiteral("alter table Changing add c varchar(10)"), {}, &error), qPrintable(error));
    rs = ExecuteSql(select, {1});
    QVERIFY(gLastSqlOk);
    QCOMPARE(rs.FieldCount(), 4);
    QVERIFY(app.ui().shown.empty());
}

void TestBulkWriter::embeddedDatabaseUsesWriteAheadLog()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    QSqlQuery q(SharedDb());
    QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1); // NORMAL
    q.finish();
    // Closing the connection folds the log back into the file and removes it.
    const QString file = EmbeddedDatabasePath(gAppPath, gLanguage);
    ExecuteSql(QStringLiteral("insert into Log(LogText) values('x')"));
    QVERIFY(QFile::exists(file + QStringLiteral("-wal")));
    q = QSqlQuery();
    CloseConnection();
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    QVERIFY(OpenConnection());
    QCOMPARE(LogRows(), 1);
}

QTEST_GUILESS_MAIN(TestBulkWriter)
#include "tst_bulkwriter.moc"
