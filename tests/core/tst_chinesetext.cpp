// GBK and Big5 through iconv, and names cut for controllers without splitting a character.
#include "core/ChineseText.h"

#include <QtTest>

// Checks conversion between Big5 and GBK in both directions, and names encoded into at most eight
// bytes and decoded again. Expected bytes come from EncodeCodePage or are spelled out in the rows.
class TestChineseText : public QObject {
    Q_OBJECT
private slots:
    void convertBetweenCodePages();
    void controllerName_data();
    void controllerName();
    void nameReadBack();
};

void TestChineseText::convertBetweenCodePages()
{
    const QString name = QStringLiteral("陳大文A");
    const QByteArray big5 = EncodeCodePage(name, "BIG5");
    const QByteArray gbk = EncodeCodePage(name, "GBK");
    // If the two encodings were equal, the comparisons below would also pass for bytes returned
    // unconverted.
    QVERIFY(big5 != gbk);
    QCOMPARE(ConvertChineseText(big5, 950), gbk);
    QCOMPARE(ConvertChineseText(gbk, 936), big5);
    // A double-byte code with no place in the source table stays as it was.
    const QByteArray odd = QByteArray("\xFF\xFF", 2) + "x";
    QCOMPARE(ConvertChineseText(odd, 950), odd);
    QCOMPARE(ConvertChineseText(big5, 1252), big5);
    // Characters keep their identity; a character the target lacks becomes "?".
    QCOMPARE(ConvertChineseText(name, 950), name);
    // The emoji is two QChars, a surrogate pair, yet gives a single question mark.
    QCOMPARE(ConvertChineseText(QStringLiteral("a😀"), 950), QStringLiteral("a?"));
}

void TestChineseText::controllerName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("short latin") << "Anna" << QByteArray("Anna");
    QTest::newRow("cut at eight") << "Alexandria" << QByteArray("Alexandr");
    QTest::newRow("four chinese fill eight") << "张三李四" << QByteArray("\xD5\xC5\xC8\xFD\xC0\xEE\xCB\xC4");
    QTest::newRow("never split a double byte") << "AB张三李四" << QByteArray("AB\xD5\xC5\xC8\xFD\xC0\xEE");
    // 3 + 2 * 2 = 7 bytes; the next character would need bytes 8 and 9, so it is left out whole.
    QTest::newRow("odd start") << "ABC张三李四" << QByteArray("ABC\xD5\xC5\xC8\xFD");
    QTest::newRow("traditional as GB") << "陳" << QByteArray("\xEA\x90");
    QTest::newRow("outside the code page") << "😀A" << QByteArray("?A");
    QTest::newRow("empty") << "" << QByteArray();
}

void TestChineseText::controllerName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QByteArray out = EncodeControllerName(name);
    QCOMPARE(out, bytes);
    QVERIFY(out.size() <= 8);
}

void TestChineseText::nameReadBack()
{
    // The literal is split so that the A is not taken into the hex escape before it, and the
    // length is given because of the zero bytes, which do not show in the decoded name.
    QCOMPARE(DecodeControllerName(QByteArray("\xD5\xC5\xC8\xFD" "A\0\0\0", 8)), QStringLiteral("张三A"));
    QCOMPARE(DecodeControllerName(EncodeControllerName(QStringLiteral("陳大文"))), QStringLiteral("陳大文"));
}

QTEST_GUILESS_MAIN(TestChineseText)
#include "tst_chinesetext.moc"
