// Identity-card reading in the employee editor through the stand-in reader library: the reader
// found on port 1001, the fields and photo taken (also after Clear photo), a missing library,
// an unknown sex code and a birth date that is no date.
#include "TestApp.h"
#include "PersonnelTestData.h"

#include "core/Globals.h"
#include "core/LangText.h"
#include "personnel/PhotoBox.h"
#include "personnel/frmEmployeeAdd.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace PersonnelTestData;

namespace {
// The status texts the login loads.
void LoadIdCardCaptions()
{
    gIdCardCaptions.clear();
    for (int i = 1; i <= 18; ++i)
        gIdCardCaptions << LangText(QStringLiteral("mdlOCR"), QStringLiteral("Tip%1").arg(i));
}

QString OCR(const char *key) { return LangText(QStringLiteral("mdlOCR"), QLatin1String(key)); }

// A card file at the fixed positions: name 15, sex 1, nation 2, birth 8, address 35, number 18.
void WriteCardFile(const QString &folder, const QString &sex, const QString &birth)
{
    const QString text = QStringLiteral("Li Si").leftJustified(15) + sex + QStringLiteral("01") + birth
                         + QStringLiteral("Road 2").leftJustified(35) + QStringLiteral("110105198001021234");
    QFile f(folder + QStringLiteral("wz.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    for (const QChar c : text) {
        const char bytes[2] = {char(c.unicode() & 0xFF), char(c.unicode() >> 8)};
        f.write(bytes, 2);
    }
}
} // namespace

class TestIdCardEditor : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qunsetenv("TERMB_STUB_PORT");
        qunsetenv("TERMB_STUB_READ");
    }
    void readCard();
    void cardFields();
};

void TestIdCardEditor::readCard()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("op"), QStringLiteral("3=111111"));
    LoadIdCardCaptions();
    AddDepartments();
    frmEmployeeAdd editor;
    editor.Mode = QStringLiteral("new");
    editor.txtId->setText(QStringLiteral("1"));
    editor.txtEmpId->setText(QStringLiteral("ID1"));
    editor.TV->setCurrentItem(editor.Tree().FindNode(QStringLiteral("Sales")));

    // No reader library beside the program: the reader is not found.
    editor.cmdOCRStart_Click();
    QCOMPARE(app.ui().lastText(), LangText("frmEmployeeAdd", "OpenComErr"));
    QVERIFY(!editor.Reading());
    QVERIFY(editor.cmdOCRStart->isEnabled());

    // The stand-in answers on port 1001 only, after 1 to 20 were tried.
    QVERIFY(QFile::copy(QStringLiteral(TERMB_STUB_PATH), app.file("libtermb.so")));
    app.ui().answers = {Ui::Answer::Yes};
    editor.cmdClear_Click();
    QVERIFY(editor.Photo().PhotoCleared);
    app.ui().clear();
    editor.cmdOCRStart_Click();
    QVERIFY(app.ui().shown.empty());
    QVERIFY(editor.Reading());
    QVERIFY(!editor.cmdOCRStart->isEnabled());
    QVERIFY(editor.cmdOCRStop->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!editor.Reading(), 60000);
    QCOMPARE(editor.txtEmpName->text(), QString::fromUtf8("张三"));
    QCOMPARE(editor.cmbSex->currentText(), OCR("Man"));
    QCOMPARE(editor.dtpBirthday->date(), QDate(1980, 1, 2));
    QCOMPARE(editor.txtEmpIdentyCode->text(), QStringLiteral("11010519800102123X"));
    QCOMPARE(editor.lblTip->text(), OCR("Tip14"));
    QVERIFY(!editor.Photo().PhotoCleared);
    QVERIFY(editor.cmdOCRStart->isEnabled());
    // The card's photo is what the save stores, though its file is gone by then.
    QVERIFY(editor.SaveDB());
    Recordset rs = ExecuteSql(QStringLiteral("select photo from Employee where vEmp_id='ID1'"));
    QCOMPARE(rs.Value(QStringLiteral("photo")).toByteArray(), QByteArray("BM stand-in photo", 18));

    // A failed read keeps reading; closing the editor meanwhile stops it.
    qputenv("TERMB_STUB_READ", "-3");
    frmEmployeeAdd second;
    second.cmdOCRStart_Click();
    QVERIFY(second.Reading());
    // Every tick finds the card and tries again.
    QTRY_COMPARE_WITH_TIMEOUT(second.lblTip->text(), OCR("Tip18"), 60000);
    QVERIFY(second.Reading());
    second.findChild<QPushButton *>(QStringLiteral("cmdExit"))->click();
    QVERIFY(!second.Reading());
    QVERIFY(second.cmdOCRStart->isEnabled());
}

void TestIdCardEditor::cardFields()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    frmEmployeeAdd editor;
    // A sex code that is none of 0, 1, 2 and a birth date that is no date.
    WriteCardFile(gAppPath, QStringLiteral("7"), QStringLiteral("1980AB02"));
    editor.LoadReadData();
    QCOMPARE(editor.txtEmpName->text(), QStringLiteral("Li Si"));
    QCOMPARE(editor.cmbSex->currentText(), OCR("NoSaid"));
    QCOMPARE(editor.dtpBirthday->date(), QDate::currentDate());
    QCOMPARE(editor.txtAddress->text(), QStringLiteral("Road 2"));
    // No photo file: the photo state stays as it was.
    QVERIFY(editor.PhotoFile().isEmpty());
}

QTEST_MAIN(TestIdCardEditor)
#include "tst_idcard_editor.moc"
