// The message box as the operator meets it: a short text (two Chinese characters) still leaves
// the whole title room in the title bar.
#include "platform/Ui.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void shortTextKeepsTheTitleWhole_data();
    void shortTextKeepsTheTitleWhole();
};

void TestMessageBox::shortTextKeepsTheTitleWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("Chinese text") << QStringLiteral("成功") << QStringLiteral("Velmora");
    QTest::newRow("long title") << QStringLiteral("OK") << QStringLiteral("Velmora Access Control and Attendance");
}

void TestMessageBox::shortTextKeepsTheTitleWhole()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    Ui::SetBackend(nullptr); // the real box
    int width = 0, needed = 0;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        width = box->width();
        // The title, and the title bar's icon and three buttons beside it.
        needed = box->fontMetrics().horizontalAdvance(title) + 3 * 32 + 24;
        box->done(QMessageBox::Ok);
    });
    Ui::MsgBox(text, title, Ui::Icon::Information);
    QVERIFY(width > 0);
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
