// What the operator types, on both engines: text boxes take no more than their column holds, a
// failed save keeps the window and its text, passwords with outer blanks are refused when set,
// the login and the lock screen agree, the rights editor keeps rights it cannot read, the about
// box reads its notes in their code page, Qt's texts follow the language, and the keyboard works
// the dialogs and the tree.
#include "TestApp.h"

#include "core/ColumnLengths.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/PasswordHash.h"
#include "core/QtTranslations.h"
#include "core/Rights.h"
#include "core/Settings.h"
#include "shell/ShellHooks.h"
#include "shell/ShellWindows.h"
#include "shell/frmAbout.h"
#include "shell/frmCompanyInfo.h"
#include "shell/frmExportExcel.h"
#include "shell/frmLockSys.h"
#include "shell/frmLogin.h"
#include "shell/frmMDI.h"
#include "shell/frmSysHileTool.h"
#include "shell/frmSystemInfo.h"
#include "shell/frmUpdateFileRelation.h"
#include "shell/frmUserNew.h"
#include "shell/frmUserPassword.h"
#include "shell/frmUserPowerManage.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QFileSystemModel>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Makes every insert and update of `table` fail in the engine itself, as a server refusal would.
void RefuseWrites(const TestApp &app, const QString &table)
{
    // The triggers must sit in the same database the windows write to, so they are made over the
    // shared connection. A failing QVERIFY2 in this helper records the failure and returns from
    // the helper, not from the test that called it.
    QSqlDatabase db = SharedDb();
    QStringList statements;
    // PostgreSQL splits the work: the function raises the error, the trigger calls it. OR REPLACE
    // lets this helper run for several tables in one database, as failedSaveKeepsWindowAndText
    // does for three, while each trigger carries its table's name.
    if (app.engine() == TestApp::Engine::PostgreSQL) {
        statements << QStringLiteral("CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger LANGUAGE plpgsql AS "
                                     "$$BEGIN RAISE EXCEPTION 'refused'; END$$")
                   << QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW "
                                     "EXECUTE FUNCTION refuse_write()").arg(table);
    } else {
        // A SQLite trigger listens to one kind of statement, so each table gets two, for example
        // refuse_Nation_INSERT and refuse_Nation_UPDATE. RAISE(ABORT) undoes the statement and
        // hands the error back to the caller.
        for (const char *what : {"INSERT", "UPDATE"})
            statements << QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT,'refused'); END")
                              .arg(table, QLatin1String(what));
    }
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
}

QString Stored(const QString &sql, const QVariantList &params = {})
{
    Recordset rs = ExecuteSql(sql, params);
    return rs.IsOpen() && !rs.Eof() ? rs.Text(0) : QStringLiteral("<none>");
}

// Writes the operator by SQL, past the checks of the dialogs. That is how tests get states the
// dialogs refuse, such as a password with outer blanks or a rights string nobody can read. The
// password is stored as a hash, so tests check it with VerifyPassword and not by comparing text.
void AddInputOperator(const QString &name, const QString &password, const QString &rights = DefaultPowerDetail(1))
{
    ExecuteSql(QStringLiteral("insert into Users(cUserName,cPassword,iLevel,isStop,isPassword,PowerDetail,DepartDetail,DoorDetail) "
                              "values(?,?,1,0,1,?,'','')"),
               {name, HashPassword(password), rights});
}

// Searches the whole tree below `w`, not just its direct children. The callers use the pointer at
// once, so the warning is what tells which control name was not found or had another type.
template <typename T> T *Child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no control %s", name);
    return c;
}

} // namespace

// QtTest runs the slots in the order they are declared. A slot with a `_data` twin runs once per
// row that AddEngineRows adds, and its body takes the engine from that row through
// TESTAPP_FOR_ENGINE. The other slots run once, so what they check must not depend on the engine.
class TestUserInput : public QObject {
    Q_OBJECT
private slots:
    // The main window opens the shell's own windows by name.
    void initTestCase() { RegisterShellWindows(); }
    // QtTest calls this after each test function and after each engine row, also when a check
    // failed and the function returned early. Main window, login and Qt's language are shared by
    // the whole process, so without this one test's leftovers would reach the next. Deleting a
    // null pointer does nothing, so tests that opened neither window need no special case.
    void cleanup()
    {
        delete frmMDI::Instance();
        delete frmLogin::Current();
        InstallQtTranslations(QStringLiteral("English"));
    }
    void columnLengthsFromTheSchema();
    void overLongTextCannotBeTyped_data() { TestApp::AddEngineRows(); }
    void overLongTextCannotBeTyped();
    void failedSaveKeepsWindowAndText_data() { TestApp::AddEngineRows(); }
    void failedSaveKeepsWindowAndText();
    void passwordWithOuterBlankIsRefused_data() { TestApp::AddEngineRows(); }
    void passwordWithOuterBlankIsRefused();
    void loginAndUnlockAgree_data() { TestApp::AddEngineRows(); }
    void loginAndUnlockAgree();
    void lastLoginNameOnlyWhereHeld();
    void rightsEditorKeepsUnreadableRights_data() { TestApp::AddEngineRows(); }
    void rightsEditorKeepsUnreadableRights();
    void aboutNotesFollowTheirCodePage();
    void qtTextsFollowTheLanguage();
    void fileBoxesSpeakTheLanguage();
    void dialogsHaveDefaultButtonAndEscCancels();
    void treeOpensNodeOnEnter();
    void englishMenusCarryMnemonics();
};

// Checks the parser alone on a small schema first, then the lookup against the program's own
// tables. A failure in the first half therefore points at the parsing and not at the schema.
void TestUserInput::columnLengthsFromTheSchema()
{
    // The sample holds what trips a simple splitter: a semicolon inside a comment and one inside a
    // quoted value, a comma inside numeric(10,2), and a type name of two words. The result is
    // keyed by table and column in lower case, so "T1" and "Code" become "t1.code".
    const QHash<QString, int> parsed = ParseColumnLengths(QStringLiteral(
        "-- a comment; with a semicolon\n"
        "CREATE TABLE T1 (\n  Code varchar(12) PRIMARY KEY,\n  Amount numeric(10,2),\n  Name character varying(30),\n"
        "  Flag char(1),\n  Memo text\n);\nINSERT INTO T1(Code) VALUES ('a;b');\n"));
    QCOMPARE(parsed.value("t1.code"), 12);
    QCOMPARE(parsed.value("t1.name"), 30);
    QCOMPARE(parsed.value("t1.flag"), 1);
    // The 10 of numeric(10,2) counts digits and is no text length, and a text column has no limit.
    // Both must be absent from the result; an entry here would put a false limit on a box.
    QVERIFY(!parsed.contains("t1.amount"));
    QVERIFY(!parsed.contains("t1.memo"));

    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    ResetColumnLengths();
    // The second and third rows spell names in another case than usual, since the lookup must not
    // depend on it. The value -1 means no length is known, and covers three situations: a text
    // column without limit, a number column and a table that does not exist.
    const std::tuple<const char *, const char *, int> cases[] = {
        {"Users", "cUserName", 50},   {"users", "CUSERNAME", 50}, {"ComPany", "CompanyNameEn", 200},
        {"SysInfo", "vValue", 255},   {"Nation", "NationName", 100}, {"Users", "PowerDetail", -1},
        {"Users", "iLevel", -1},      {"NoSuchTable", "x", -1}};
    for (const auto &[table, column, length] : cases)
        QVERIFY2(ColumnTextLength(QLatin1String(table), QLatin1String(column)) == length, column);
}

void TestUserInput::overLongTextCannotBeTyped()
{
    TESTAPP_FOR_ENGINE(app);
    // Typed one key at a time, as the operator does; Chinese characters count as one each, as
    // the server counts them.
    const auto type = [](QWidget *box, int length, QChar c) {
        // Sends seven keys more than fit, so a box of 50 gets 57 and must drop the last seven. The
        // character travels as the event's text with Key_unknown, because a Chinese character has
        // no key code of its own.
        for (int i = 0; i < length + 7; ++i)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    {
        frmCompanyInfo w;
        w.show();
        // The three boxes have three different limits, so one limit shared by the whole window
        // would fail. The Chinese name also tells characters from bytes: 200 of them take 600
        // bytes in UTF-8, and a limit counted in bytes would stop far earlier.
        type(Child<QLineEdit>(w, "txtCompanyID"), 50, QLatin1Char('7'));
        type(Child<QLineEdit>(w, "txtCompanyNameCHN"), 200, QChar(0x7EF4));
        type(Child<QLineEdit>(w, "txtCompanyAddress"), 255, QLatin1Char('a'));
        QCOMPARE(Child<QLineEdit>(w, "txtCompanyID")->text().size(), 50);
        QCOMPARE(Child<QLineEdit>(w, "txtCompanyNameCHN")->text().size(), 200);
        QCOMPARE(Child<QLineEdit>(w, "txtCompanyAddress")->text().size(), 255);
        Child<QPushButton>(w, "cmdConfirm")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // A refusal by the engine would have been reported through the test's Ui, so an empty list
        // shows the full-length text went in without a message.
        QVERIFY(app.ui().shown.empty());
    }
    // Stored whole on both engines: nothing refused, nothing cut.
    QCOMPARE(Stored("select CompanyNameChn from ComPany"), QString(200, QChar(0x7EF4)));
    QCOMPARE(Stored("select ComPanyId from ComPany"), QString(50, QLatin1Char('7')));

    {
        frmSystemInfo w;
        w.show();
        // Typing adds to whatever the box holds when the window opens. Without clearing it, old
        // text would use up part of the 255 characters and the comparison with 255 times 's' below
        // would fail.
        Child<QLineEdit>(w, "txtSysName")->clear();
        type(Child<QLineEdit>(w, "txtSysName"), 255, QLatin1Char('s'));
        QCOMPARE(Child<QLineEdit>(w, "txtSysName")->text().size(), 255);
        Child<QPushButton>(w, "cmdSave")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    // The system name is kept as a setting. It comes back at 255 characters, the same length
    // columnLengthsFromTheSchema expects for SysInfo.vValue.
    QCOMPARE(ReadSetting("CompanyName", "CompanyName"), QString(255, QLatin1Char('s')));

    {
        frmUpdateFileRelation editor;
        // ListKind and Mode tell the editor which list it works on and that it adds an entry, so
        // they are set before it is shown.
        editor.ListKind = QStringLiteral("Nation");
        editor.Mode = QStringLiteral("new");
        editor.show();
        type(Child<QLineEdit>(editor, "txtFileTextContext"), 100, QLatin1Char('n'));
        Child<QPushButton>(editor, "cmdSave")->click();
        QVERIFY(editor.Saved());
    }
    // The query asks for the exact 100 characters. A name that was cut would give 0, one saved
    // twice would give 2.
    QCOMPARE(Stored("select count(*) from Nation where NationName=?", {QString(100, QLatin1Char('n'))}), QStringLiteral("1"));

    {
        frmUserNew editor(QString(), nullptr);
        editor.show();
        // The password boxes stay empty here and the operator is still accepted. An empty password
        // is thus allowed, unlike the single blank that passwordWithOuterBlankIsRefused tries.
        type(Child<QLineEdit>(editor, "txtUserName"), 50, QLatin1Char('u'));
        QCOMPARE(Child<QLineEdit>(editor, "txtUserName")->text().size(), 50);
        Child<QPushButton>(editor, "cmdOK")->click();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
    }
    QCOMPARE(Stored("select count(*) from Users where cUserName=?", {QString(50, QLatin1Char('u'))}), QStringLiteral("1"));

    // The operator name box of the login and the lock screen.
    frmLogin login;
    login.show();
    auto *name = Child<QComboBox>(login, "cmbUserName");
    // The login can open with the last operator's name in the box, so it is emptied before the
    // count. The keys then go to the combo box's inner line edit, which is where the limit on
    // typed text applies.
    name->clearEditText();
    type(name->lineEdit(), 50, QLatin1Char('o'));
    QCOMPARE(name->currentText().size(), 50);
}

void TestUserInput::failedSaveKeepsWindowAndText()
{
    TESTAPP_FOR_ENGINE(app);
    // This row has to go in before the triggers exist, as they would refuse it too. Its old name
    // shows afterwards whether the failed save changed anything.
    ExecuteSql("insert into ComPany(ComPanyId,CompanyNameChn) values('KEEP','old')");
    RefuseWrites(app, QStringLiteral("ComPany"));
    RefuseWrites(app, QStringLiteral("Nation"));
    RefuseWrites(app, QStringLiteral("SysInfo"));
    ForgetPreparedStatements();
    {
        frmCompanyInfo w;
        w.show();
        Child<QLineEdit>(w, "txtCompanyNameCHN")->setText(QStringLiteral("typed name"));
        Child<QPlainTextEdit>(w, "txtCompanyIntroduction")->setPlainText(QStringLiteral("typed intro"));
        Child<QPushButton>(w, "cmdConfirm")->click();
        // A QDialog's result is Rejected from the start, so the result check below only rules out
        // an acceptance. That the window did not close is shown by its being visible.
        QVERIFY(w.isVisible());
        QVERIFY(w.result() != QDialog::Accepted);
        QCOMPARE(Child<QLineEdit>(w, "txtCompanyNameCHN")->text(), QStringLiteral("typed name"));
        QCOMPARE(Child<QPlainTextEdit>(w, "txtCompanyIntroduction")->toPlainText(), QStringLiteral("typed intro"));
        QCOMPARE(app.ui().shown.size(), size_t(1)); // the refusal was reported once
    }
    QCOMPARE(Stored("select CompanyNameChn from ComPany"), QStringLiteral("old"));

    app.ui().clear();
    // Both ways of saving are tried, each in a fresh editor. After a refused write neither Saved()
    // nor GoOn() may be true, or a caller would take the entry as stored or open the next one.
    for (const char *button : {"cmdSave", "cmdAddGoOn"}) {
        frmUpdateFileRelation editor;
        editor.ListKind = QStringLiteral("Nation");
        editor.Mode = QStringLiteral("new");
        editor.show();
        Child<QLineEdit>(editor, "txtFileTextContext")->setText(QStringLiteral("Atlantis"));
        Child<QPushButton>(editor, button)->click();
        QVERIFY2(editor.isVisible(), button);
        QVERIFY(!editor.Saved());
        QVERIFY(!editor.GoOn());
        QCOMPARE(Child<QLineEdit>(editor, "txtFileTextContext")->text(), QStringLiteral("Atlantis"));
    }
    // The list was cleared before the loop and is not cleared within it, so two buttons with one
    // report each make 2.
    QCOMPARE(app.ui().shown.size(), size_t(2));

    // The value is read beforehand and not assumed, so the check at the end holds whatever
    // telephone number the database starts with.
    const QString before = ReadSetting("CompanyName", "LinkTel");
    frmSystemInfo info;
    info.show();
    Child<QLineEdit>(info, "txtLinkTel")->setText(QStringLiteral("555-1"));
    Child<QPushButton>(info, "cmdSave")->click();
    QVERIFY(info.isVisible());
    QCOMPARE(Child<QLineEdit>(info, "txtLinkTel")->text(), QStringLiteral("555-1"));
    QCOMPARE(ReadSetting("CompanyName", "LinkTel"), before);
}

void TestUserInput::passwordWithOuterBlankIsRefused()
{
    TESTAPP_FOR_ENGINE(app);
    AddInputOperator(QStringLiteral("clerk"), QStringLiteral("old"));
    const QString refused = LangText("Public", "PwdBlank");
    // Blanks in front, behind and alone, and not just the space: a tab and U+3000, the full-width
    // space of Chinese input, count as well. A check for the ASCII space only would let two of the
    // five through.
    for (const QString &bad : {QStringLiteral(" pw"), QStringLiteral("pw "), QStringLiteral("\tpw"),
                               QStringLiteral("pw\u3000"), QStringLiteral(" ")}) {
        app.ui().clear();
        frmUserPassword change(QStringLiteral("clerk"), frmUserPassword::Mode::Change);
        // The old password is right and both new entries match, which leaves the outer blank as
        // the only ground for refusal. The message is compared too, so a refusal for another
        // reason fails the test.
        Child<QLineEdit>(change, "txtOldPwd")->setText(QStringLiteral("old"));
        Child<QLineEdit>(change, "txtNewPwd")->setText(bad);
        Child<QLineEdit>(change, "txtConfirmPwd")->setText(bad);
        Child<QPushButton>(change, "cmdOK")->click();
        QVERIFY(change.result() != QDialog::Accepted);
        QCOMPARE(app.ui().lastText(), refused);
        // The old password must still open the account after each refusal. The next round, and the
        // accepted change after the loop, rely on it as well.
        QVERIFY(VerifyPassword(QStringLiteral("old"), Stored("select cPassword from Users where cUserName='clerk'")));

        // The same five passwords go through the window for new operators, which has to give the
        // same message and leave no row behind.
        app.ui().clear();
        frmUserNew added(QString(), nullptr);
        Child<QLineEdit>(added, "txtUserName")->setText(QStringLiteral("newbie"));
        Child<QLineEdit>(added, "txtPassword")->setText(bad);
        Child<QLineEdit>(added, "txtConfirmPwd")->setText(bad);
        Child<QPushButton>(added, "cmdOK")->click();
        QVERIFY(added.result() != QDialog::Accepted);
        QCOMPARE(app.ui().lastText(), refused);
        QCOMPARE(Stored("select count(*) from Users where cUserName='newbie'"), QStringLiteral("0"));
    }
    // A blank inside is part of the password.
    frmUserPassword change(QStringLiteral("clerk"), frmUserPassword::Mode::Change);
    Child<QLineEdit>(change, "txtOldPwd")->setText(QStringLiteral("old"));
    Child<QLineEdit>(change, "txtNewPwd")->setText(QStringLiteral("p w"));
    Child<QLineEdit>(change, "txtConfirmPwd")->setText(QStringLiteral("p w"));
    Child<QPushButton>(change, "cmdOK")->click();
    QCOMPARE(change.result(), int(QDialog::Accepted));
    QVERIFY(VerifyPassword(QStringLiteral("p w"), Stored("select cPassword from Users where cUserName='clerk'")));
}

// Sends each pair of name and password through the login and then through the lock screen, and
// requires the same answer from both.
void TestUserInput::loginAndUnlockAgree()
{
    TESTAPP_FOR_ENGINE(app);
    // A password with outer blanks from before they were refused still works, on both roads alike.
    AddInputOperator(QStringLiteral("clerk"), QStringLiteral("p w"));
    AddInputOperator(QStringLiteral("legacy"), QStringLiteral(" old "));
    // Blanks around the name are forgiven, those around the password are not: " clerk " with "p w"
    // gets in, "clerk" with "p w " does not. For legacy it is the other way round, as the blanks
    // belong to the stored password, so " old " works and "old" fails.
    const std::tuple<const char *, const char *, bool> cases[] = {
        {" clerk ", "p w", true}, {"clerk", "p w ", false}, {"clerk", " p w", false}, {"clerk", "pw", false},
        {"legacy", " old ", true}, {"legacy", "old", false}};
    for (const auto &[name, password, expected] : cases) {
        const QString tag = QStringLiteral("[%1|%2]").arg(QLatin1String(name), QLatin1String(password));
        frmLogin::ShowLogin();
        frmLogin *login = frmLogin::Current();
        login->findChild<QComboBox *>(QStringLiteral("cmbUserName"))->setEditText(QLatin1String(name));
        login->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QLatin1String(password));
        login->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        // The login has no result to ask here; a main window exists only if it let the operator
        // in. Both windows are deleted before the next case, or a success would still be seen
        // there.
        const bool loggedIn = frmMDI::Instance() != nullptr;
        delete frmMDI::Instance();
        delete frmLogin::Current();

        frmLockSys lock;
        lock.findChild<QComboBox *>(QStringLiteral("cmbUserName"))->setEditText(QLatin1String(name));
        lock.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QLatin1String(password));
        lock.findChild<QPushButton *>(QStringLiteral("cmdUnlock"))->click();
        const bool unlocked = lock.result() == QDialog::Accepted;
        // Agreement is checked before correctness, so the failing line tells whether the two
        // windows differ or are wrong together. The tag puts name and password in brackets, which
        // makes outer blanks visible in the report.
        QVERIFY2(loggedIn == unlocked, qPrintable(tag));
        QVERIFY2(loggedIn == expected, qPrintable(tag));
    }
}

void TestUserInput::lastLoginNameOnlyWhereHeld()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // No operator of this name exists, so the login must leave its box empty and not offer a name
    // that cannot log in.
    WriteSetting("Database", "LastLoginID", "ghost");
    {
        frmLogin login;
        QCOMPARE(login.findChild<QComboBox *>(QStringLiteral("cmbUserName"))->currentText(), QString());
    }
    WriteSetting("Database", "LastLoginID", "admin");
    int plainWidth = 0;
    {
        frmLogin login;
        // The name is read before show(), so it has to be filled in while the dialog is built. The
        // setting must therefore be written before the dialog is created.
        QCOMPARE(login.findChild<QComboBox *>(QStringLiteral("cmbUserName"))->currentText(), QStringLiteral("admin"));
        login.show();
        plainWidth = login.width();
    }
    // A long operator name and a long company name do not widen the dialog.
    AddInputOperator(QString(50, QLatin1Char('W')), QStringLiteral("x"));
    gCompanyName = QStringLiteral("Northern Regional Access Control and Time Attendance Company Limited, Head Office");
    frmLogin login;
    login.show();
    QVERIFY2(login.width() <= plainWidth + 20, qPrintable(QStringLiteral("%1 -> %2").arg(plainWidth).arg(login.width())));
}

void TestUserInput::rightsEditorKeepsUnreadableRights()
{
    TESTAPP_FOR_ENGINE(app);
    // Readable rights look like 1=100000/2=111111. Each string here breaks that form once: an
    // empty part in the middle, one at the end, a part without "=", and an empty part at the
    // start.
    for (const QString &stored : {QStringLiteral("1=111111//2=100000"), QStringLiteral("1=111111/"),
                                  QStringLiteral("1=111111/2"), QStringLiteral("/1=111111")}) {
        app.ui().clear();
        ExecuteSql("delete from Users where cUserName='clerk'");
        AddInputOperator(QStringLiteral("clerk"), QStringLiteral("x"), stored);
        // D9 names a door that does not exist here. It disappears when the door list is saved,
        // which lets the end of the loop tell a real save from one that was skipped altogether.
        ExecuteSql("update Users set DoorDetail='D9' where cUserName='clerk'");
        frmUserPowerManage editor;
        // The window is never shown, so Form_Load is called by hand. It loads the rights of
        // EditUserName, which must therefore be set first.
        editor.EditUserName = QStringLiteral("clerk");
        editor.Form_Load();
        QVERIFY2(editor.RightsUnreadable(), qPrintable(stored));
        QCOMPARE(app.ui().shown.size(), size_t(1));
        QVERIFY(app.ui().shown[0].text.contains(QStringLiteral("LoadData")));
        QVERIFY(app.ui().shown[0].text.contains(LangText("frmUserPowerManage", "RightsUnreadable")));
        // With rights it could not read, the editor locks this button, so the operator cannot set
        // rights that would not be saved.
        QVERIFY(!Child<QPushButton>(editor, "cmdSelectAll_0")->isEnabled());
        // The answer is laid ready before the click, because saving asks a question while the
        // click is still running. Cancel does not take the save back: the window is still accepted
        // and the door list written.
        app.ui().answers = {Ui::Answer::Cancel};
        Child<QPushButton>(editor, "cmdSave")->click();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // The rights stay as stored; the door list (no doors exist here) is saved.
        QCOMPARE(Stored("select PowerDetail from Users where cUserName='clerk'"), stored);
        QCOMPARE(Stored("select DoorDetail from Users where cUserName='clerk'"), QString());
    }
    // Readable strings, an empty one among them, load without a word and save as shown.
    for (const QString &stored : {QStringLiteral("1=100000/2=111111"), QString()}) {
        app.ui().clear();
        ExecuteSql("delete from Users where cUserName='clerk'");
        AddInputOperator(QStringLiteral("clerk"), QStringLiteral("x"), stored);
        frmUserPowerManage editor;
        editor.EditUserName = QStringLiteral("clerk");
        editor.Form_Load();
        QVERIFY(!editor.RightsUnreadable());
        QVERIFY(app.ui().shown.empty());
        app.ui().answers = {Ui::Answer::Cancel};
        Child<QPushButton>(editor, "cmdSave")->click();
        // Compared with what the editor shows and not with `stored`, since the editor may write
        // the same rights in another form than it read, as with the empty string.
        QCOMPARE(Stored("select PowerDetail from Users where cUserName='clerk'"), editor.RightsText());
        QCOMPARE(app.ui().lastText(), LangText("frmUserPowerManage", "SaveOk"));
        QCOMPARE(app.ui().shown.back().title, LangText("Public", "Question"));
    }
}

void TestUserInput::aboutNotesFollowTheirCodePage()
{
    const std::tuple<const char *, const char *, QString> cases[] = {
        {"Simplified Chinese", R"({\rtf1\ansi\ansicpg936 \'c4\'e3\'ba\'c3\par})", QStringLiteral("\u4F60\u597D")},
        {"Traditional Chinese", R"({\rtf1\ansi\ansicpg950 \'a7\'41\par})", QStringLiteral("\u4F60")},
        {"Western", R"({\rtf1\ansi\ansicpg1252 \'80 caf\'e9})", QStringLiteral("\u20AC caf\u00E9")},
        {"no code page named", R"({\rtf1\ansi caf\'e9})", QStringLiteral("caf\u00E9")},
        {"unicode with fallback", R"({\rtf1\ansi\ansicpg936\uc2 \u20320\'c4\'e3!})", QStringLiteral("\u4F60!")},
    };
    for (const auto &[what, rtf, text] : cases)
        QVERIFY2(RtfToPlainText(QByteArray(rtf)) == text, what);
}

void TestUserInput::qtTextsFollowTheLanguage()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The Chinese texts come from Qt's own translation files. Where those are not installed the
    // test is skipped, as a failure would say nothing about the program.
    if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_zh_CN.qm")))
        QSKIP("Qt's translations are not installed (package qt6-translations-l10n)");
    // A lambda, because the text must be looked up anew after each change of language.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    QVERIFY(InstallQtTranslations(QStringLiteral("ChineseSimple")));
    QCOMPARE(cancel(), QStringLiteral("\u53D6\u6D88"));
    QVERIFY(InstallQtTranslations(QStringLiteral("ChineseTraditional")));
    // "Cancel" is written alike in simplified and traditional Chinese, so this alone would not
    // show much. The file dialog's "Look in:" is checked as a second text that must no longer be
    // English.
    QCOMPARE(cancel(), QStringLiteral("\u53D6\u6D88"));
    QVERIFY(QCoreApplication::translate("QFileDialog", "Look in:") != QLatin1String("Look in:"));
    QVERIFY(InstallQtTranslations(QStringLiteral("English")));
    QCOMPARE(cancel(), QStringLiteral("Cancel"));
}

// The file box speaks the program's language where Qt's own translations do not: the kind of a
// folder and the dates of its entries.
void TestUserInput::fileBoxesSpeakTheLanguage()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    QVERIFY(QDir(app.path()).mkdir(QStringLiteral("box")));
    // Builds a new dialog on each call, so the texts are made under the language installed just
    // before. It returns the entry's kind and date as the list displays them.
    const auto kindAndDate = [&] {
        QFileDialog dialog;
        Ui::LocaliseFileBox(dialog);
        dialog.setDirectory(app.path());
        // The entry as the dialog's list shows it: through whatever model stands before Qt's.
        auto *files = dialog.findChild<QFileSystemModel *>();
        // The index belongs to Qt's file model. If the view has a proxy in front, the index is
        // mapped into it, otherwise data() would give Qt's own text and miss what the proxy
        // changes. Columns 2 and 3 of the file model are type and date of change.
        QModelIndex entry = files->index(app.file(QStringLiteral("box")));
        if (auto *shown = qobject_cast<QAbstractProxyModel *>(dialog.findChild<QAbstractItemView *>(QStringLiteral("treeView"))->model()))
            entry = shown->mapFromSource(entry);
        return QStringList{entry.siblingAtColumn(2).data().toString(), entry.siblingAtColumn(3).data().toString()};
    };
    const struct {
        const char *language, *folder, *locale;
    } cases[] = {{"ChineseSimple", "文件夹", "zh_CN"}, {"ChineseTraditional", "資料夾", "zh_TW"}};
    for (const auto &c : cases) {
        InstallQtTranslations(QLatin1String(c.language));
        const QStringList shown = kindAndDate();
        QCOMPARE(shown.value(0), QString::fromUtf8(c.folder));
        QCOMPARE(shown.value(1), QLocale(QLatin1String(c.locale)).toString(QFileInfo(app.file(QStringLiteral("box"))).lastModified(), QLocale::ShortFormat));
        // Guards the comparison above: if the Chinese and the English short date looked the same,
        // it would pass without any translation.
        QVERIFY2(shown.value(1) != QLocale(QLocale::English).toString(QFileInfo(app.file(QStringLiteral("box"))).lastModified(), QLocale::ShortFormat),
                 qPrintable(shown.value(1)));
    }
    InstallQtTranslations(QStringLiteral("English"));
    QCOMPARE(kindAndDate().value(0), QStringLiteral("Folder"));
}

void TestUserInput::dialogsHaveDefaultButtonAndEscCancels()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    // Declared after `app`, so the dialogs are destroyed before it when the function ends.
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.emplace_back(new frmCompanyInfo);
    dialogs.emplace_back(new frmSystemInfo);
    dialogs.emplace_back(new frmUpdateFileRelation);
    dialogs.emplace_back(new frmExportExcel);
    dialogs.emplace_back(new frmUserPowerManage);
    dialogs.emplace_back(new frmAbout);
    dialogs.emplace_back(new frmSysHileTool);
    dialogs.emplace_back(new frmUserNew(QString(), nullptr));
    dialogs.emplace_back(new frmUserPassword(QStringLiteral("admin"), frmUserPassword::Mode::Change));
    for (auto &d : dialogs) {
        // Counted before show(), since a dialog on screen can turn an auto-default button into its
        // default by itself. Exactly one is required: with none Enter has no set target.
        int defaults = 0;
        for (QPushButton *b : d->findChildren<QPushButton *>())
            defaults += b->isDefault() ? 1 : 0;
        QVERIFY2(defaults == 1, qPrintable(d->objectName()));
        d->show();
        QTest::keyClick(d.get(), Qt::Key_Escape);
        QVERIFY2(!d->isVisible() && d->result() == QDialog::Rejected, qPrintable(d->objectName()));
    }

    // The lock screen stays on Esc; the login's Esc is its Cancel, which ends the program.
    frmLockSys lock;
    lock.show();
    QTest::keyClick(&lock, Qt::Key_Escape);
    QVERIFY(lock.isVisible());
    int ended = 0;
    // The hook counts the request to end the program. It refers to the local `ended`, so it must
    // be taken out again before this function returns.
    ShellHooks().programEnded = [&ended] { ++ended; };
    frmLogin::ShowLogin();
    QTest::keyClick(frmLogin::Current(), Qt::Key_Escape);
    QCOMPARE(ended, 1);
    ShellHooks().programEnded = nullptr;
}

void TestUserInput::treeOpensNodeOnEnter()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    frmMDI w;
    auto *tree = w.findChild<QTreeWidget *>(QStringLiteral("tvNavigation"));
    tree->setCurrentItem(w.FindNode(QStringLiteral("CompanyInfo")));
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(app.ui().modalNames, std::vector<QString>{QStringLiteral("frmCompanyInfo")});
    // The node is selected again so that the second key does not depend on where opening the
    // window left the selection. Return and the keypad's Enter are different keys in Qt, and each
    // has to work.
    tree->setCurrentItem(w.FindNode(QStringLiteral("CompanyInfo")));
    QTest::keyClick(tree, Qt::Key_Enter);
    QCOMPARE(app.ui().modalNames.size(), size_t(2));
}

void TestUserInput::englishMenusCarryMnemonics()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    frmMDI w;
    // Needs a std::function because it calls itself for submenus, which a lambda held in `auto`
    // cannot do by name. `where` carries the parent's text into the failure message.
    const std::function<void(const QList<QAction *> &, const QString &)> check = [&](const QList<QAction *> &items,
                                                                                      const QString &where) {
        // A new set for each menu: a letter may come back in another menu, but not twice in the
        // same one.
        QSet<QChar> keys;
        for (QAction *a : items) {
            if (a->isSeparator())
                continue;
            const QString text = a->text();
            // Finds the & that marks the letter. In "E&xit" it is at 1 and the key is "x". Lower
            // case makes "&File" and "&find" clash, as the keyboard does not tell them apart.
            const int at = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
            QVERIFY2(at >= 0, qPrintable(where + QLatin1Char('/') + text));
            const QChar key = text[at + 1].toLower();
            QVERIFY2(!keys.contains(key), qPrintable(where + QLatin1Char('/') + text));
            keys.insert(key);
            if (a->menu())
                check(a->menu()->actions(), text);
        }
    };
    check(w.menuBar()->actions(), QStringLiteral("menu bar"));
    // The log names the command as the language file has it.
    QVERIFY(!LangText("frmMDI", "About").contains(QLatin1Char('&')));
}

// The class with Q_OBJECT stands in this .cpp file, so the moc output has to be included after it;
// otherwise its meta-object would be missing at link time.
QTEST_MAIN(TestUserInput)
#include "tst_userinput.moc"
