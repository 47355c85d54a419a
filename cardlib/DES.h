#pragma once

#include "TessalineGlobal.h"

#include <QString>

// Triple DES (encipher K1, decipher K2, encipher K3) of one 8-byte block given as hex text,
// under a key of 24 hex digits, each digit one key byte.
class TESSALINE_EXPORT DES
{
public:
    QString Des3Encrypt(const QString &Src, const QString &Key);  // 12 hex digits
    QString Des3EncryptA(const QString &Src, const QString &Key); // 16 hex digits
    // Src is a decimal number ("$" and hex digits for hexadecimal); its low 32 bits, low byte
    // first, are enciphered; 0 or no number gives "FFFFFFFFFFFF".
    QString Des3EncryptB(const QString &Src, const QString &Key);
};
