/*
 * Encrypts text to hex and decrypts it again, with both directions deriving the 16-byte key
 * through one helper so that they agree.
 */
#include "AES.h"

#include "Ciphers.h"
#include "HexText.h"

using namespace Tessaline;

namespace {
// Low bytes of the first 16 characters, zero-filled: later characters have no effect.
QByteArray aesKey(const QString &key)
{
    QByteArray bytes(16, '\0');
    for (int i = 0; i < qMin(16, int(key.size())); ++i)
        bytes[i] = char(key.at(i).unicode() & 0xFF);
    return bytes;
}
} // namespace

QString AES::AesEncrypt(const QString &Src, const QString &Key)
{
    QByteArray plain;
    plain.reserve(Src.size() + 16);
    for (QChar c : Src)
        plain.append(char(c.unicode() & 0xFF));
    // Zero bytes fill the last block: 20 characters grow to 32 bytes, while 16 stay 16.
    if (plain.size() % 16)
        plain.append(QByteArray(16 - plain.size() % 16, '\0'));
    if (plain.isEmpty())
        return {};
    return HexText::fromBytes(BlockCipher::ecb(BlockCipher::Aes128, aesKey(Key), plain, true));
}

QString AES::AesDecrypt(const QString &Src, const QString &Key)
{
    const QByteArray cipher = HexText::toBytes(Src);
    // Text that does not decode to whole 16-byte blocks yields an empty result rather than an
    // error.
    if (cipher.isEmpty() || cipher.size() % 16)
        return {};
    const QByteArray plain = BlockCipher::ecb(BlockCipher::Aes128, aesKey(Key), cipher, false);
    return AnsiText::trimControls(AnsiText::decodeBytewise(plain));
}
