// The company record and the system information settings, on both engines: what is stored, how
// texts are trimmed, that a failed store keeps the old record, defaults, and the picture box.
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Settings.h"
#include "core/Rights.h"
#include "shell/frmCompanyInfo.h"
#include "shell/CoolGrid.h"
#include "shell/ShellWindows.h"
#include "shell/frmMDI.h"
#include "shell/frmSystemInfo.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QtTest>

namespace {

// The order matters: FillCompany() fills the boxes by index, and the expected rows list the
// ComPany columns in the same order, with the introduction as the ninth. The picture path is index
// 6.
const char *const kBoxes[] = {"txtCompanyID",      "txtCompanyNameCHN", "txtCompanyNameEN",
                              "txtCompanyTel",     "txtCompanyOwner",   "txtCompanyAddress",
                              "txtCompanyPic",     "txtCompanyFax"};

// Returns one string per stored record, its fields joined with "|" in column order. Null is
// written as <null>, so a test can tell it from an empty text. With all rows returned, a store
// that adds a record where it should replace one fails the comparison.
QStringList StoredCompanyRows()
{
    QStringList rows;
    Recordset rs = ExecuteSql(QStringLiteral("select * from ComPany"));
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.FieldCount(); ++i)
            fields << (rs.IsNull(rs.FieldName(i)) ? QStringLiteral("<null>") : rs.Text(i));
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// Sets all eight boxes whatever the length of the list: value(i) gives an empty string past its
// end, so {"C1"} fills the first box and empties the other seven.
void FillCompany(frmCompanyInfo &w, const QStringList &texts, const QString &intro)
{
    for (int i = 0; i < 8; ++i)
        w.findChild<QLineEdit *>(QLatin1String(kBoxes[i]))->setText(texts.value(i));
    w.findChild<QPlainTextEdit *>(QStringLiteral("txtCompanyIntroduction"))->setPlainText(intro);
}

QString Box(QWidget &w, const char *name) { return w.findChild<QLineEdit *>(QLatin1String(name))->text(); }

} // namespace

// Tests two windows by filling their boxes, clicking their buttons and reading back what was
// stored. The company tests go through frmCompanyInfo to the ComPany table, which holds a single
// record. The system information tests go through frmSystemInfo to the settings section
// CompanyName and to the globals the running program uses, such as gCompanyName. The last two
// tests open the windows from frmMDI, where a queued handler plays the user while the dialog is
// modal.
class TestCompanyInfo : public QObject {
    Q_OBJECT
private slots:
    // The main window opens the shell's own windows by name.
    void initTestCase() { RegisterShellWindows(); }
    void storeEmptyAndTwice_data() { TestApp::AddEngineRows(); }
    void storeEmptyAndTwice();
    void storeTrimsAllButIntroduction_data() { TestApp::AddEngineRows(); }
    void storeTrimsAllButIntroduction();
    void failedStoreKeepsTheRecord_data() { TestApp::AddEngineRows(); }
    void failedStoreKeepsTheRecord();
    void pictureFollowsThePath();

    void systemInfoLoadsSharedValues();
    void systemInfoSave_data() { TestApp::AddEngineRows(); }
    void systemInfoSave();
    void systemInfoRestore_data() { TestApp::AddEngineRows(); }
    void systemInfoRestore();
    void systemInfoWithFixedName();
    void mainWindowTakesTheLookAtOnce();
    void mainWindowOpensTheWindows();
};

// Each store replaces the record, so there is one row after the second store as after the first. A
// window with nothing typed is accepted too and stores nine empty texts, not nulls: eight bars
// with nothing between them.
void TestCompanyInfo::storeEmptyAndTwice()
{
    TESTAPP_FOR_ENGINE(app);
    {
        frmCompanyInfo w;
        w.findChild<QPushButton *>("cmdConfirm")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    QCOMPARE(StoredCompanyRows(), QStringList{QStringLiteral("||||||||")});
    {
        // The inner block destroys the window before the table is read, and the next one opens on
        // the stored record.
        frmCompanyInfo w;
        FillCompany(w, {"C1"}, "");
        w.findChild<QPushButton *>("cmdConfirm")->click();
    }
    QCOMPARE(StoredCompanyRows(), QStringList{QStringLiteral("C1||||||||")});
    // Close stores nothing.
    {
        frmCompanyInfo w;
        FillCompany(w, {"C2"}, "");
        w.findChild<QPushButton *>("cmdClose")->click();
    }
    QCOMPARE(StoredCompanyRows(), QStringList{QStringLiteral("C1||||||||")});
}

void TestCompanyInfo::storeTrimsAllButIntroduction()
{
    TESTAPP_FOR_ENGINE(app);
    gDbKind = app.engine() == TestApp::Engine::PostgreSQL ? QStringLiteral("SQL") : QString();
    // Only the ends are trimmed: the two blanks inside "Mr  Li" stay. The apostrophe, the "&" and
    // the "#" must reach the table unchanged.
    const QStringList texts{" 001 ", " 维拉 ", "  O'Hara & Sons #1 ", "123", " Mr  Li ", " Road 1 ", " /x/pic.jpg ", " 456 "};
    // The introduction keeps its outer blanks and its line break, both in the table and when it is
    // shown again.
    const QString intro = QStringLiteral("  Line one\n  line two  ");
    {
        frmCompanyInfo w;
        FillCompany(w, texts, intro);
        w.findChild<QPushButton *>("cmdConfirm")->click();
    }
    QCOMPARE(StoredCompanyRows(),
             QStringList{"001|维拉|O'Hara & Sons #1|123|Mr  Li|Road 1|/x/pic.jpg|456|" + intro});
    // The next opening shows the stored record.
    frmCompanyInfo w;
    QCOMPARE(Box(w, "txtCompanyNameEN"), QStringLiteral("O'Hara & Sons #1"));
    QCOMPARE(Box(w, "txtCompanyPic"), QStringLiteral("/x/pic.jpg"));
    QCOMPARE(w.findChild<QPlainTextEdit *>("txtCompanyIntroduction")->toPlainText(), intro);
}

// Storing deletes the old row and then inserts the new one, so the two steps must succeed or fail
// together. The test lets the delete pass, makes the insert fail and expects the old row to be
// back.
void TestCompanyInfo::failedStoreKeepsTheRecord()
{
    TESTAPP_FOR_ENGINE(app);
    {
        frmCompanyInfo w;
        FillCompany(w, {"KEEP", "name"}, "intro");
        w.findChild<QPushButton *>("cmdConfirm")->click();
    }
    // Make the insert fail after the delete: a refusing trigger (the boxes no longer take a text
    // too long for its column).
    if (app.engine() == TestApp::Engine::PostgreSQL) {
        // PostgreSQL triggers call a function, so that is created first. Both statements are
        // checked because without the trigger the insert would succeed and the test would fail for
        // a misleading reason.
        QVERIFY(SharedDb().exec("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'refused'; END$$")
                    .lastError().type() == QSqlError::NoError);
        QVERIFY(SharedDb().exec("CREATE TRIGGER refuse BEFORE INSERT ON ComPany FOR EACH ROW EXECUTE FUNCTION refuse()")
                    .lastError().type() == QSqlError::NoError);
    } else {
        // SQLite takes the refusal in the trigger body itself; RAISE(ABORT) undoes the insert
        // statement but not the delete before it, so the store has to roll that back.
        QVERIFY(SharedDb().exec("CREATE TRIGGER refuse BEFORE INSERT ON ComPany BEGIN SELECT RAISE(ABORT,'refused'); END")
                    .lastError().type() == QSqlError::NoError);
    }
    {
        frmCompanyInfo w;
        FillCompany(w, {QStringLiteral("NEW")}, "");
        w.findChild<QPushButton *>("cmdConfirm")->click();
        QVERIFY(w.result() != QDialog::Accepted); // the window stays with what was typed
        QCOMPARE(Box(w, "txtCompanyID"), QStringLiteral("NEW"));
    }
    QCOMPARE(app.ui().shown.size(), size_t(1)); // the data layer reported the failure
    // The record from the first store is whole again, including the introduction in the ninth
    // field.
    QCOMPARE(StoredCompanyRows(), QStringList{QStringLiteral("KEEP|name|||||||intro")});
}

// The photo follows the text of the path box, whether the path comes from the stored record, the
// clear button or the file dialog. A path to a file that does not exist leaves the photo empty.
void TestCompanyInfo::pictureFollowsThePath()
{
    TestApp app;
    QVERIFY(app.ok());
    const QString picture = app.file("logo.jpg");
    // A real image is written to disk because the window has to load it; a made-up path would
    // leave the photo empty.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    {
        frmCompanyInfo w;
        FillCompany(w, {"C", "", "", "", "", "", picture}, "");
        w.findChild<QPushButton *>("cmdConfirm")->click();
    }
    frmCompanyInfo w;
    auto *photo = w.findChild<QLabel *>("picPhoto");
    QVERIFY(!photo->pixmap().isNull()); // loaded with the record
    w.findChild<QPushButton *>("cmdClearPic")->click();
    QVERIFY(photo->pixmap().isNull());
    QCOMPARE(Box(w, "txtCompanyPic"), QString());
    w.findChild<QLineEdit *>("txtCompanyPic")->setText(app.file("missing.jpg"));
    QVERIFY(photo->pixmap().isNull());
    // Queues the answer for the file dialog, so it must be in place before the click on
    // cmdLoadPic.
    app.ui().files.push_back(picture);
    w.findChild<QPushButton *>("cmdLoadPic")->click();
    QCOMPARE(Box(w, "txtCompanyPic"), picture);
    QVERIFY(!photo->pixmap().isNull());
    QVERIFY(app.ui().fileRequests.back().filter.contains("*.jpg"));
    w.findChild<QPushButton *>("cmdConfirm")->click();
    // Field 6, counted from 0, is the picture path.
    QCOMPARE(StoredCompanyRows().value(0).section('|', 6, 6), picture);

    // Clearing the picture and storing writes an empty path; the rest of the record stays.
    frmCompanyInfo again;
    again.findChild<QPushButton *>("cmdClearPic")->click();
    again.findChild<QPushButton *>("cmdConfirm")->click();
    QCOMPARE(StoredCompanyRows(), QStringList{QStringLiteral("C||||||||")});
}

// The window takes its values from the globals, not from the stored settings. It fills its boxes
// when both the company name and the version have a text; with the version empty, even the
// telephone number 555 is not shown.
void TestCompanyInfo::systemInfoLoadsSharedValues()
{
    TestApp app;
    QVERIFY(app.ok());
    gCompanyName = "Title";
    gVersionText = "";
    gLinkTel = "555";
    {
        frmSystemInfo w;
        QCOMPARE(Box(w, "txtSysName"), QString()); // one of the two empty: every box empty
        QCOMPARE(Box(w, "txtLinkTel"), QString());
    }
    gVersionText = "V4.1";
    frmSystemInfo w;
    QCOMPARE(Box(w, "txtSysName"), QStringLiteral("Title"));
    QCOMPARE(Box(w, "txtSysVersion"), QStringLiteral("V4.1"));
    QCOMPARE(Box(w, "txtLinkTel"), QStringLiteral("555"));
    QCOMPARE(w.windowTitle(), LangText("frmSystemInfo", "Caption"));
}

void TestCompanyInfo::systemInfoSave()
{
    TESTAPP_FOR_ENGINE(app);
    // With the name empty the window opens with empty boxes, so what is saved below comes from the
    // input list alone.
    gCompanyName.clear();
    frmSystemInfo w;
    // Each text has outer blanks that must go. The background path is nothing but blanks and so
    // counts as empty once trimmed.
    const std::pair<const char *, const char *> input[] = {
        {"txtSysName", "  Gate House  "}, {"txtSysVersion", " V5 "}, {"txtCompanyIco", " /i/a.ico "},
        {"txtBGPic", "   "},              {"txtLinkWeb", " w "},     {"txtLinkTel", " 123 "},
        {"txtContact", " Ann "}};
    for (const auto &p : input)
        w.findChild<QLineEdit *>(QLatin1String(p.first))->setText(QLatin1String(p.second));
    w.findChild<QPushButton *>("cmdSave")->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    const QString section = QStringLiteral("CompanyName");
    QCOMPARE(ReadSetting(section, "CompanyName"), QStringLiteral("Gate House"));
    QCOMPARE(ReadSetting(section, "Version"), QStringLiteral("V5"));
    QCOMPARE(ReadSetting(section, "CompanyIco"), QStringLiteral("/i/a.ico"));
    // An empty background path is replaced by the default picture and not stored as empty.
    QCOMPARE(ReadSetting(section, "BGPic"), gAppPath + "PicDef.jpg");
    QCOMPARE(ReadSetting(section, "LinkWeb"), QStringLiteral("w"));
    QCOMPARE(ReadSetting(section, "LinkTel"), QStringLiteral("123"));
    QCOMPARE(ReadSetting(section, "Contact"), QStringLiteral("Ann"));
    // Saving also updates the globals, so the running program has the new values without loading
    // the settings again.
    QCOMPARE(gCompanyName, QStringLiteral("Gate House"));
    QCOMPARE(gBackgroundPic, gAppPath + "PicDef.jpg");
    QCOMPARE(gContact, QStringLiteral("Ann"));
}

// Restoring does not treat all settings alike: the name, version and icon get defaults, the
// telephone number is emptied and the background path keeps its value. Setting and global are both
// given a value beforehand, so a change in either one shows.
void TestCompanyInfo::systemInfoRestore()
{
    TESTAPP_FOR_ENGINE(app);
    const QString section = QStringLiteral("CompanyName");
    WriteSetting(section, "BGPic", "/pics/bg.jpg");
    WriteSetting(section, "LinkTel", "999");
    gBackgroundPic = "/pics/bg.jpg";
    gLinkTel = "999";
    // The default version is read from the row with id 2, so V4.7 proves that the table is used
    // and not the built-in "V4.1".
    ExecuteSql("update Version set VersionNo='V4.7' where id=2");
    {
        frmSystemInfo w;
        w.findChild<QPushButton *>("cmdRecover")->click();
    }
    QCOMPARE(ReadSetting(section, "CompanyName"), LangText("frmSystemInfo", "SysName1"));
    QCOMPARE(ReadSetting(section, "Version"), QStringLiteral("V4.7"));
    QCOMPARE(ReadSetting(section, "CompanyIco"), gAppPath + "System.png");
    QVERIFY(QFileInfo(gCompanyIcon).isFile()); // the default names a file that is shipped
    QCOMPARE(ReadSetting(section, "BGPic"), QStringLiteral("/pics/bg.jpg")); // left as stored
    QCOMPARE(ReadSetting(section, "LinkTel"), QString());
    QCOMPARE(gLinkTel, QString());
    QCOMPARE(gBackgroundPic, QStringLiteral("/pics/bg.jpg"));
    QCOMPARE(gVersionText, QStringLiteral("V4.7"));

    // Without a Version row of id 2 the version text is "V4.1".
    ExecuteSql("delete from Version where id=2");
    // Overwrites the V4.7 left by the first restore, so the value read at the end must come from
    // the second one.
    WriteSetting(section, "Version", "V0");
    {
        frmSystemInfo w;
        w.findChild<QPushButton *>("cmdRecover")->click();
    }
    QCOMPARE(ReadSetting(section, "Version"), QStringLiteral("V4.1"));
}

// With IsFixed set to 1, loading the settings puts FixedName into gCompanyName in place of the
// stored name. The window knows nothing of this: it shows the global and saves what it shows, so
// the fixed name ends up as the stored one.
void TestCompanyInfo::systemInfoWithFixedName()
{
    TestApp app;
    QVERIFY(app.ok());
    app.setIni("CompanyName", "IsFixed", "1");
    app.setIni("CompanyName", "FixedName", "Fixed Co");
    LoadSettingsIntoState();
    QCOMPARE(gCompanyName, QStringLiteral("Fixed Co"));
    {
        frmSystemInfo w;
        QCOMPARE(Box(w, "txtSysName"), QStringLiteral("Fixed Co"));
        w.findChild<QPushButton *>("cmdSave")->click();
    }
    QCOMPARE(ReadSetting("CompanyName", "CompanyName"), QStringLiteral("Fixed Co"));
    {
        frmSystemInfo w;
        w.findChild<QPushButton *>("cmdRecover")->click();
    }
    // Until the next start the running title is the stored one, not the fixed name.
    QCOMPARE(gCompanyName, LangText("frmSystemInfo", "SysName1"));
    // Restoring left the IsFixed and FixedName entries alone, so loading again brings the fixed
    // name back.
    LoadSettingsIntoState();
    QCOMPARE(gCompanyName, QStringLiteral("Fixed Co"));
}

// The main window must take up title, telephone number and background as soon as the dialog
// closes, with no restart. The first part does this with Save, the second with Recover, and the
// two build the title differently.
void TestCompanyInfo::mainWindowTakesTheLookAtOnce()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("admin", DefaultPowerDetail(1));
    gDbKindLabel = QStringLiteral("(Embedded)");
    frmMDI mdi;
    // mnuSysSetting_Click() returns only after the dialog is done, so the handler is queued first.
    // It acts on the dialog in place of a user and hands back its result.
    app.ui().modalHandlers.push_back([](QDialog *d) {
        d->findChild<QLineEdit *>("txtSysName")->setText(" Gate House ");
        d->findChild<QLineEdit *>("txtSysVersion")->setText("V9");
        d->findChild<QLineEdit *>("txtLinkTel")->setText(" 555 ");
        d->findChild<QLineEdit *>("txtBGPic")->setText("");
        d->findChild<QPushButton *>("cmdSave")->click();
        return d->result();
    });
    mdi.mnuSysSetting_Click();
    QCOMPARE(app.ui().modalNames, std::vector<QString>{"frmSystemInfo"});
    // The title is the trimmed name, the database-kind label, two blanks and the version.
    QCOMPARE(mdi.windowTitle(), QStringLiteral("Gate House (Embedded)  V9"));
    QCOMPARE(mdi.findChild<QLabel *>("lblLinkTel")->text(), QStringLiteral("555"));
    QCOMPARE(mdi.property("imgBGPic").toString(), gAppPath + "PicDef.jpg");

    // Restoring defaults: the title goes without the database-kind label; the stored background
    // stays, but the main window shows the default picture until the next start.
    WriteSetting("CompanyName", "BGPic", app.file("stored.jpg"));
    gBackgroundPic = app.file("stored.jpg");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The stored picture really exists, so the default shown afterwards cannot be explained by a
    // file that failed to load.
    QVERIFY(image.save(gBackgroundPic));
    app.ui().modalHandlers.push_back([](QDialog *d) {
        d->findChild<QPushButton *>("cmdRecover")->click();
        return d->result();
    });
    mdi.mnuSysSetting_Click();
    QCOMPARE(mdi.windowTitle(), LangText("frmSystemInfo", "SysName1") + "  V4.1");
    QCOMPARE(mdi.findChild<QLabel *>("lblLinkTel")->text(), QString());
    QCOMPARE(mdi.property("imgBGPic").toString(), gAppPath + "PicDef.jpg");
    // The global keeps the stored path although the window shows the default, so the two differ at
    // this point.
    QCOMPARE(gBackgroundPic, app.file("stored.jpg"));
}

// OpenNode() opens windows in two ways. "CompanyInfo" is a modal dialog, so its handler is queued
// beforehand and the record is already stored when the call returns. "Nation" opens inside the
// main window as a child named frmFileRelation, whose ListKind property tells which list it shows.
void TestCompanyInfo::mainWindowOpensTheWindows()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("admin", DefaultPowerDetail(1));
    frmMDI mdi;
    app.ui().modalHandlers.push_back([](QDialog *d) {
        d->findChild<QLineEdit *>("txtCompanyID")->setText("C9");
        d->findChild<QPushButton *>("cmdConfirm")->click();
        return d->result();
    });
    QVERIFY(mdi.OpenNode("CompanyInfo"));
    QCOMPARE(app.ui().modalNames, std::vector<QString>{"frmCompanyInfo"});
    QCOMPARE(StoredCompanyRows(), QStringList{"C9||||||||"});
    mdi.show(); // the list loads when it is first shown
    QVERIFY(mdi.OpenNode("Nation"));
    QWidget *list = mdi.findChild<QWidget *>("frmFileRelation");
    QVERIFY(list);
    QCOMPARE(list->property("ListKind").toString(), QStringLiteral("Nation"));
    QCOMPARE(list->findChild<CoolGrid *>("CoolGrid")->Rows(), 57);
}

QTEST_MAIN(TestCompanyInfo)
#include "tst_companyinfo.moc"
