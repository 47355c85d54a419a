#pragma once

#include "TessalineGlobal.h"

#include <QString>

// AES-128 in ECB mode over text: the key and the plain text are taken one byte per character
// (the low 8 bits of each UTF-16 unit); the cipher text is upper-case hex.
class TESSALINE_EXPORT AES
{
public:
    QString AesEncrypt(const QString &Src, const QString &Key);
    QString AesDecrypt(const QString &Src, const QString &Key);
};
