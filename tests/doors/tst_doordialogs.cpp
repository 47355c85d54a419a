// The two input dialogs of the live door control: the delay and opening-time limits, the name
// test, what ReturnValue holds after each way of leaving, and the texts that follow the mode.
#include "DoorFixture.h"

#include "doors/frmMacSetDoorDelay.h"
#include "doors/frmMacSetDoorName.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Drives both dialogs directly, by setting text and pressing their buttons, without running them
// modally. The data-driven cases cover the limits and the name test, one row at a time, and the
// other two cover a dialog whose mode changes or that is shown a second time. A caller sets Mode
// before OK is pressed, since it selects both the limit and the message, and reads ReturnValue
// afterwards. A TestApp renewed for each row records the messages, so an empty list means that
// nothing was reported.
class TestDoorDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    // The dialogs are locals of their cases, so they are gone before the TestApp is released.
    void cleanup() { m_app.reset(); }
    void delay_data();
    void delay();
    void delayTextsFollowTheMode();
    void leavingEmptiesReturnValueAndMode();
    void name_data();
    void name();

private:
    std::unique_ptr<TestApp> m_app;
};

void TestDoorDialogs::init()
{
    m_app = std::make_unique<TestApp>();
    QVERIFY2(m_app->ok(), qPrintable(m_app->error()));
}

// The limits are tested from both sides: 256 passes and 257 fails for Delay, 240 passes and 241
// fails for OpenTemp. The expected key also shows that the refusal came from the right mode,
// TipErr1 for Delay and TipErr2 for OpenTemp.
void TestDoorDialogs::delay_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // "" when the value is returned as typed
    QTest::newRow("delay 256") << "Delay" << "256" << "";
    QTest::newRow("delay 257") << "Delay" << "257" << "TipErr1";
    QTest::newRow("delay empty") << "Delay" << "" << "TipErr1";
    QTest::newRow("delay not a number") << "Delay" << "ab" << "TipErr1";
    QTest::newRow("delay negative") << "Delay" << "-5" << "TipErr1";
    QTest::newRow("delay 2.5") << "Delay" << "2.5" << "TipErr1";
    QTest::newRow("delay .5") << "Delay" << ".5" << "TipErr1";
    QTest::newRow("open negative") << "OpenTemp" << "-1" << "TipErr2";
    QTest::newRow("delay 0") << "Delay" << "0" << "";
    QTest::newRow("open 240") << "OpenTemp" << "240" << "";
    QTest::newRow("open 241") << "OpenTemp" << "241" << "TipErr2";
    QTest::newRow("open blank") << "OpenTemp" << " " << "TipErr2";
}

void TestDoorDialogs::delay()
{
    QFETCH(QString, mode);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    frmMacSetDoorDelay d;
    d.setProperty("Mode", mode);
    auto *box = d.findChild<QLineEdit *>("txtDelay");
    QCOMPARE(box->text(), QStringLiteral("3"));
    // QLineEdit cuts a set text to this length as well. The typed values have three characters at
    // most, so they reach the check unchanged.
    QCOMPARE(box->maxLength(), 3);
    box->setText(typed);
    d.findChild<QPushButton *>("cmdOK")->click();
    if (message.isEmpty()) {
        QVERIFY(m_app->ui().shown.empty());
        QCOMPARE(d.ReturnValue, typed);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // A confirmed value uses up the mode, so a caller has to set it again before the next use.
        QVERIFY(d.Mode().isEmpty());
        return;
    }
    QCOMPARE(m_app->ui().lastText(), Lang("frmMacSetDoorDelay", qPrintable(message)));
    QCOMPARE(m_app->ui().shown.back().title, Lang("Public", "Error"));
    QCOMPARE(m_app->ui().shown.back().icon, Ui::Icon::Exclamation);
    QVERIFY(d.ReturnValue.isEmpty());
    QCOMPARE(box->text(), typed); // the dialog stays open with what was typed
    // After a refusal the mode stays, so the next OK is checked against the same limit.
    QCOMPARE(d.Mode(), mode);
}

void TestDoorDialogs::delayTextsFollowTheMode()
{
    frmMacSetDoorDelay d;
    d.setProperty("Mode", "Delay");
    QCOMPARE(d.windowTitle(), Lang("frmMacSetDoorDelay", "TipErr3"));
    QCOMPARE(d.findChild<QLabel *>("Label1")->text(), Lang("frmMacSetDoorDelay", "TipErr3"));
    // The mode is changed on a living dialog that was never shown, so the texts have to follow the
    // property itself.
    d.setProperty("Mode", "OpenTemp");
    QCOMPARE(d.findChild<QLabel *>("Label1")->text(), Lang("frmMacSetDoorDelay", "TipErr4"));
    QCOMPARE(d.findChild<QPushButton *>("cmdOK")->text(), Lang("frmMacSetDoorDelay", "OK"));
    QCOMPARE(d.findChild<QPushButton *>("cmdExit")->text(), Lang("frmMacSetDoorDelay", "Close"));
    // Any other mode: OK does nothing.
    d.setProperty("Mode", "Other");
    // 999 is above both limits, so a message would appear if either mode's check still ran.
    d.findChild<QLineEdit *>("txtDelay")->setText("999");
    d.cmdOK_Click();
    QVERIFY(m_app->ui().shown.empty());
    QVERIFY(d.ReturnValue.isEmpty());
}

void TestDoorDialogs::leavingEmptiesReturnValueAndMode()
{
    frmMacSetDoorDelay d;
    d.setProperty("Mode", "Delay");
    d.findChild<QLineEdit *>("txtDelay")->setText("12");
    d.cmdOK_Click();
    // The value outlives the confirmed dialog, as this is where a caller reads it.
    QCOMPARE(d.ReturnValue, QStringLiteral("12"));
    // Shown again: the box starts from 3, and leaving by Close confirms nothing.
    d.setProperty("Mode", "Delay");
    d.show();
    QCOMPARE(d.findChild<QLineEdit *>("txtDelay")->text(), QStringLiteral("3"));
    // The 12 from the first round must not survive, or a caller would take it for a new
    // confirmation.
    d.findChild<QPushButton *>("cmdExit")->click();
    QVERIFY(d.ReturnValue.isEmpty());
    QVERIFY(d.Mode().isEmpty());

    frmMacSetDoorName n;
    n.findChild<QLineEdit *>("txtDoorName")->setText("Gate");
    n.cmdOK_Click();
    QCOMPARE(n.ReturnValue, QStringLiteral("Gate"));
    // The close box.
    n.show();
    QVERIFY(n.findChild<QLineEdit *>("txtDoorName")->text().isEmpty());
    // For a QDialog, close() ends in a rejection just as the title bar's close box does, without
    // going through a button of the form.
    n.close();
    QVERIFY(n.ReturnValue.isEmpty());
}

// Blanks count only for the decision whether a name was given: " Main gate" comes back with its
// leading blank, while three blanks are refused like an empty text.
void TestDoorDialogs::name_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("returned");
    QTest::newRow("plain") << "Main gate" << true;
    QTest::newRow("leading blank kept") << " Main gate" << true;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("empty") << "" << false;
}

void TestDoorDialogs::name()
{
    QFETCH(QString, typed);
    QFETCH(bool, returned);
    frmMacSetDoorName n;
    QCOMPARE(n.windowTitle(), Lang("frmMacSetDoorName", "Caption"));
    QCOMPARE(n.findChild<QLabel *>("Label1")->text(), Lang("frmMacSetDoorName", "Caption"));
    n.findChild<QLineEdit *>("txtDoorName")->setText(typed);
    n.findChild<QPushButton *>("cmdOK")->click();
    if (returned) {
        QCOMPARE(n.ReturnValue, typed);
        QCOMPARE(n.result(), int(QDialog::Accepted));
        return;
    }
    // The refusal leaves ReturnValue empty, so a caller that tests only the value sees no name.
    QCOMPARE(m_app->ui().lastText(), Lang("frmMacSetDoorName", "DoorNameNeed"));
    QCOMPARE(m_app->ui().shown.back().title, Lang("Public", "Error"));
    QVERIFY(n.ReturnValue.isEmpty());
}

QTEST_MAIN(TestDoorDialogs)
#include "tst_doordialogs.moc"
