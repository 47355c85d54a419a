#pragma once

#include "TessalineGlobal.h"

#include <QByteArray>
#include <QString>

namespace Tessaline {

// Block ciphers of the library, through OpenSSL's EVP interface in a library context of our own
// (single DES lives in OpenSSL's legacy provider).
struct TESSALINE_EXPORT BlockCipher
{
    enum Algorithm { Aes128, Des, TripleDes };
    static QByteArray ecb(Algorithm algorithm, const QByteArray &key, const QByteArray &data, bool encrypt);
};

// The DES key schedules of one call: key text characters 1-8, 9-16 and 17-24, each hex digit
// giving one whole key byte (0x00 to 0x0F).
class TESSALINE_EXPORT DesKeySet
{
public:
    explicit DesKeySet(const QString &keyText); // raises unless 24 hex digits lead the text
    // One DES block over the first 8 bytes of a hex text (zero-padded); 16 hex digits.
    QString DesHexBlock(const QString &text, int keyNumber, bool encipher) const;
    // Encipher with K1, decipher with K2, encipher with K3.
    QString Des3HexBlock(const QString &text) const;
    // The same through OpenSSL's triple DES in one pass.
    QString tripleDesBlock(const QString &text) const;

private:
    QByteArray m_keys[3];
};

} // namespace Tessaline
