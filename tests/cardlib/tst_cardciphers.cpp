// AES over text and triple DES over hex text.
#include "cardlib/AES.h"
#include "cardlib/Ciphers.h"
#include "cardlib/DES.h"

#include <QtTest>

using namespace Tessaline;

namespace {
// Gives each byte the character of the same code. The cast matters for bytes from 80 up, which a
// signed char would turn negative.
QString charsOf(const QByteArray &bytes)
{
    QString s;
    for (char b : bytes)
        s += QChar(quint8(b));
    return s;
}
const QString DesKey = QStringLiteral("0123456789ABCDEFFEDCBA98"); // K1 00..07, K2 08..0F, K3 0F..08
} // namespace

class tst_CardCiphers : public QObject
{
    Q_OBJECT

private slots:
    void aesStandardVector();
    void aesLengths_data();
    void aesLengths();
    void aesRoundTrip_data();
    void aesRoundTrip();
    void aesKeyBeyondSixteenCharacters();
    void aesBadHex();
    void des3_data();
    void des3();
    void des3EncryptB_data();
    void des3EncryptB();
    void des3StagesAreSingleDes();
    void desBadInput_data();
    void desBadInput();
};

// Checks a published AES-128 example. The cipher methods take text, so key and data bytes are
// passed as characters.
void tst_CardCiphers::aesStandardVector()
{
    const QString key = charsOf(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    AES aes;
    QCOMPARE(aes.AesEncrypt(charsOf(plain), key), QString("69C4E0D86A7B0430D8CDB78070B4C55A"));
    // Deciphered back to the plain bytes, then turned into text and trimmed of the control
    // characters 00 and 11 in front.
    QCOMPARE(BlockCipher::ecb(BlockCipher::Aes128, QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"),
                              QByteArray::fromHex("69C4E0D86A7B0430D8CDB78070B4C55A"), false),
             plain);
    // The bytes 22 33 44 55 66 77 are the characters "3DUfw, with the quote first; the bytes from
    // 88 up are not compared.
    QVERIFY(aes.AesDecrypt("69C4E0D86A7B0430D8CDB78070B4C55A", key).startsWith("\"3DUfw"));
}

// Two digits per cipher byte in blocks of 16 bytes: empty text stays empty, a full block gets no
// extra one, and 17 characters need two blocks, 64 digits.
void tst_CardCiphers::aesLengths_data()
{
    QTest::addColumn<int>("chars");
    QTest::addColumn<int>("digits");
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one") << 1 << 32;
    QTest::newRow("sixteen") << 16 << 32;
    QTest::newRow("seventeen") << 17 << 64;
}

void tst_CardCiphers::aesLengths()
{
    QFETCH(int, chars);
    QFETCH(int, digits);
    const QString cipher = AES().AesEncrypt(QString(chars, 'x'), "key");
    QCOMPARE(cipher.size(), digits);
    QCOMPARE(cipher, cipher.toUpper());
}

// Blanks at the end do not survive the round trip, so callers can't rely on them. The last row has
// 34 characters and so spans three cipher blocks.
void tst_CardCiphers::aesRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("back");
    QTest::newRow("plain") << "654321" << "654321";
    QTest::newRow("inner blanks kept") << "a b  c" << "a b  c";
    QTest::newRow("trailing blanks lost") << "abc  " << "abc";
    QTest::newRow("two blocks") << "0123456789ABCDEF0123456789ABCDEF01" << "0123456789ABCDEF0123456789ABCDEF01";
}

void tst_CardCiphers::aesRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, back);
    AES aes;
    QCOMPARE(aes.AesDecrypt(aes.AesEncrypt(text, "6E2F8D4B1A97"), "6E2F8D4B1A97"), back);
}

// Sixteen characters of the key count and the rest are ignored, while a key one character shorter
// gives another cipher.
void tst_CardCiphers::aesKeyBeyondSixteenCharacters()
{
    AES aes;
    QCOMPARE(aes.AesEncrypt("text", "0123456789abcdefXYZ"), aes.AesEncrypt("text", "0123456789abcdef"));
    QVERIFY(aes.AesEncrypt("text", "0123456789abcde") != aes.AesEncrypt("text", "0123456789abcdef"));
    QCOMPARE(aes.AesDecrypt(QString(30, 'A'), "key"), QString()); // 15 bytes: no whole block
}

void tst_CardCiphers::aesBadHex()
{
    // The text has 32 digits, a whole block, so the failure comes from the Z characters and not
    // from the length.
    QVERIFY_THROWS_EXCEPTION(CardLibraryError, AES().AesDecrypt("ZZ" + QString(30, '0'), "key"));
}

// One block of 16 digits is enciphered; digits after it, and key characters after the 24th, change
// nothing.
void tst_CardCiphers::des3_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("full");
    QTest::newRow("one block") << "1122334455667788" << DesKey << "0A878A7A310AB6A6";
    QTest::newRow("more digits ignored") << "1122334455667788AABB" << DesKey << "0A878A7A310AB6A6";
    QTest::newRow("lower-case key") << "1122334455667788" << DesKey.toLower() << "0A878A7A310AB6A6";
    QTest::newRow("key longer than 24") << "1122334455667788" << DesKey + "XYZ" << "0A878A7A310AB6A6";
    QTest::newRow("two bytes padded") << "1234" << DesKey << "4198B31D5280B5A4";
}

void tst_CardCiphers::des3()
{
    QFETCH(QString, src);
    QFETCH(QString, key);
    QFETCH(QString, full);
    DES des;
    QCOMPARE(des.Des3EncryptA(src, key), full);
    // The short form is the first six bytes of the full one, 0A5652BFB22E in the first row, which
    // is as long as a sector key.
    QCOMPARE(des.Des3Encrypt(src, key), full.left(12));
}

// The serial is reduced to its low 32 bits, so 4582421316 gives the same result as 287454020.
// Zero, empty and non-numeric text all yield twelve F digits; those rows pass an empty key, which
// would throw if it were read.
void tst_CardCiphers::des3EncryptB_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("result");
    // 0x11223344 = 287454020; its bytes low first are 44 33 22 11.
    QTest::newRow("decimal serial") << "287454020" << DesKey << "8662C2E65833";
    QTest::newRow("dollar hex") << "$11223344" << DesKey << "8662C2E65833";
    QTest::newRow("above 32 bits") << QString::number(0x100000000LL + 0x11223344) << DesKey << "8662C2E65833";
    QTest::newRow("zero, key not read") << "0" << "" << "FFFFFFFFFFFF";
    QTest::newRow("empty") << "" << "" << "FFFFFFFFFFFF";
    QTest::newRow("not a number") << "abc" << "" << "FFFFFFFFFFFF";
}

void tst_CardCiphers::des3EncryptB()
{
    QFETCH(QString, src);
    QFETCH(QString, key);
    QFETCH(QString, result);
    QCOMPARE(DES().Des3EncryptB(src, key), result);
}

// Pins the order of the three stages, with single DES under K1 as the reference value.
void tst_CardCiphers::des3StagesAreSingleDes()
{
    // The one-pass triple DES equals encipher K1, decipher K2, encipher K3 with single DES.
    const DesKeySet keys(DesKey);
    QCOMPARE(keys.Des3HexBlock("1122334455667788"), QString("0A878A7A310AB6A6"));
    QCOMPARE(keys.DesHexBlock("1122334455667788", 1, true), QString("CCB5BBC17256F227"));
    // With K1 = K2 = K3 the first two stages cancel.
    const QString same = "01234567012345670123456701234567";
    // Of the 32 digits the first 24 are used, 01234567 three times. What remains is one
    // encipherment with the K1 of DesKey, hence the same value as the single DES above.
    QCOMPARE(DES().Des3EncryptA("1122334455667788", same), QString("CCB5BBC17256F227"));
}

// Each row breaks one rule: a key one digit short of 24, a non-hex digit in a key of full length,
// data without a whole byte, and data with non-hex digits.
void tst_CardCiphers::desBadInput_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("key");
    QTest::newRow("key of 23") << "1122" << DesKey.left(23);
    QTest::newRow("key not hex") << "1122" << "G" + DesKey.mid(1);
    QTest::newRow("one digit") << "1" << DesKey;
    QTest::newRow("data not hex") << "11ZZ" << DesKey;
}

void tst_CardCiphers::desBadInput()
{
    QFETCH(QString, src);
    QFETCH(QString, key);
    QVERIFY_THROWS_EXCEPTION(CardLibraryError, DES().Des3Encrypt(src, key));
}

QTEST_GUILESS_MAIN(tst_CardCiphers)
#include "tst_cardciphers.moc"
