// Identity cards: the fields of wz.txt, and a whole read through the reader library loaded with
// dlopen (a stand-in library) into a private folder that is emptied after use.
#include "TestApp.h"

#include "core/IdCard.h"
#include "core/RuntimeError.h"

#include <QtTest>

// Builds a card's text file by hand and reads its fields back, then drives a loaded reader library
// through its whole course: open the port, authenticate, read into a folder, clear the folder,
// close. WriteCard makes the file for the field tests; in the library tests the library writes it.
// The environment variables TERMB_STUB_PORT and TERMB_STUB_READ steer what the library answers.
// They belong to the whole process, so they are unset before each test.
class TestIdCard : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test and each data row, so a port or read result set by one
    // test does not reach the next.
    void init()
    {
        qunsetenv("TERMB_STUB_PORT");
        qunsetenv("TERMB_STUB_READ");
    }
    void fields_data();
    void fields();
    void missingFileIsAnError();
    void readThroughTheLibrary();
    void failedReadsAndMissingLibrary();

private:
    static void WriteCard(const QString &folder, const QString &text, bool bom);
};

void TestIdCard::WriteCard(const QString &folder, const QString &text, bool bom)
{
    QFile f(folder + QStringLiteral("/wz.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // These two bytes are the byte-order mark of little-endian UTF-16.
    QByteArray bytes = bom ? QByteArray("\xFF\xFE") : QByteArray();
    // Each character is written as two bytes, the low one first: 王 is U+738B and becomes 8B 73.
    for (QChar c : text)
        bytes += char(c.unicode() & 0xFF), bytes += char(c.unicode() >> 8);
    f.write(bytes);
}

// Fields are asked for by number. A sex code comes back as a word, a nation code without a name
// comes back as the code itself ("77"), and a number with no field behind it gives an empty text.
void TestIdCard::fields_data()
{
    QTest::addColumn<QString>("sexCode");
    QTest::addColumn<QString>("nation");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("name, padding trimmed") << "1" << "01" << false << 1 << "王小明";
    QTest::newRow("male") << "1" << "01" << false << 2 << "Male";
    QTest::newRow("female") << "2" << "01" << false << 2 << "Female";
    QTest::newRow("unknown") << "0" << "01" << false << 2 << "Unknown";
    QTest::newRow("not stated") << "9" << "01" << false << 2 << "Not stated";
    QTest::newRow("nation") << "1" << "03" << false << 3 << "Hui";
    QTest::newRow("unknown nation code") << "1" << "77" << false << 3 << "77";
    QTest::newRow("birth date") << "1" << "01" << false << 4 << "1980-01-02";
    QTest::newRow("address") << "1" << "01" << false << 5 << "1 Long Street";
    QTest::newRow("identity number") << "1" << "01" << false << 6 << "11010519800102123X";
    QTest::newRow("authority") << "1" << "01" << false << 7 << "Police";
    QTest::newRow("validity") << "1" << "01" << false << 8 << "2020010120400101";
    // The mark adds two bytes in front; they must not shift the fields that follow.
    QTest::newRow("with byte-order mark") << "1" << "01" << true << 6 << "11010519800102123X";
    QTest::newRow("no such field") << "1" << "01" << false << 10 << "";
}

void TestIdCard::fields()
{
    QFETCH(QString, sexCode);
    QFETCH(QString, nation);
    QFETCH(bool, bom);
    QFETCH(int, field);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    QTemporaryDir dir;
    // The record has no separators, only fixed widths: 15 + 1 + 2 + 8 + 35 + 18 + 15 + 16 = 110
    // characters. The identity number therefore starts at 15 + 1 + 2 + 8 + 35 = 61. Short values
    // are filled up with blanks, and a value of another length would move each field after it.
    const QString text = QStringLiteral("王小明").leftJustified(15) + sexCode + nation + QStringLiteral("19800102") +
                         QStringLiteral("1 Long Street").leftJustified(35) + QStringLiteral("11010519800102123X") +
                         QStringLiteral("Police").leftJustified(15) + QStringLiteral("2020010120400101");
    WriteCard(dir.path(), text, bom);
    QTEST(GetIdCardField(dir.path(), field), "value");
}

void TestIdCard::missingFileIsAnError()
{
    QTemporaryDir dir;
    // Field 9 is the path of the photo. It is put together without looking for the file, so it
    // works in this empty folder, while field 1 needs wz.txt and raises an error.
    QCOMPARE(GetIdCardField(dir.path(), 9), dir.path() + QStringLiteral("/zp.bmp"));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, GetIdCardField(dir.path(), 1));
}

void TestIdCard::readThroughTheLibrary()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    std::unique_ptr<IdCardReader> reader = LoadIdCardReader(QStringLiteral(TERMB_STUB_PATH));
    QVERIFY(reader);
    // With TERMB_STUB_PORT unset the port found is 1001.
    QCOMPARE(OpenIdCardReaderPort(*reader), 1001);
    QCOMPARE(reader->Authenticate(), 1);

    // Declared outside the block so that the path is still known once the folder object is gone.
    QString folderPath;
    {
        IdCardFolder folder;
        QVERIFY(folder.isValid());
        folderPath = folder.path();
        QVERIFY(!folderPath.startsWith(app.path()));
        // The mask keeps only the read rights of group and others; an empty result means that
        // neither may read the card's data.
        QCOMPARE(QFileInfo(folderPath).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        QCOMPARE(reader->Read_Content_Path(folder.path(), 1), 1);
        QCOMPARE(GetIdCardField(folder.path(), 1), QStringLiteral("张三"));
        QCOMPARE(GetIdCardField(folder.path(), 4), QStringLiteral("1980-01-02"));
        QCOMPARE(GetIdCardField(folder.path(), 6), QStringLiteral("11010519800102123X"));
        QVERIFY(QFile::exists(GetIdCardField(folder.path(), 9)));
        // Clear removes the card's files while the folder object lives on; the folder itself goes
        // when the object is destroyed at the end of the block.
        folder.Clear();
        QVERIFY(!QFile::exists(folder.path() + QStringLiteral("wz.txt")));
        QVERIFY(!QFile::exists(folder.path() + QStringLiteral("zp.bmp")));
    }
    QVERIFY(!QFileInfo::exists(folderPath));
    reader->CloseComm();
    // Authenticate answered 1 while the port was open and answers 0 after CloseComm.
    QCOMPARE(reader->Authenticate(), 0);
    // The read must leave no card text in the application's own folder either.
    QVERIFY(!QFile::exists(app.file(QStringLiteral("wz.txt"))));
}

void TestIdCard::failedReadsAndMissingLibrary()
{
    // A library that cannot be loaded gives a null pointer, not an exception, so callers have to
    // test the result.
    QVERIFY(!LoadIdCardReader(QStringLiteral("/nonexistent/libtermb.so")));
    std::unique_ptr<IdCardReader> reader = LoadIdCardReader(QStringLiteral(TERMB_STUB_PATH));
    QVERIFY(reader);
    qputenv("TERMB_STUB_PORT", "3");
    QCOMPARE(OpenIdCardReaderPort(*reader), 3);
    qputenv("TERMB_STUB_PORT", "5000");
    // With the variable at 3 the search returned 3; with 5000 it returns 0, which is no port
    // number.
    QCOMPARE(OpenIdCardReaderPort(*reader), 0);
    qputenv("TERMB_STUB_READ", "-4");
    IdCardFolder folder;
    // The library's negative result reaches the caller unchanged, and no wz.txt is left behind.
    QCOMPARE(reader->Read_Content_Path(folder.path(), 1), -4);
    QVERIFY(!QFile::exists(folder.path() + QStringLiteral("wz.txt")));
}

QTEST_GUILESS_MAIN(TestIdCard)
#include "tst_idcard.moc"
