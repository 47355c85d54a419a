/*
 * Gives triple DES of one block as hex text, each call building its key set afresh from the key
 * text.
 */
#include "DES.h"

#include "Ciphers.h"
#include "HexText.h"

using namespace Tessaline;

QString DES::Des3Encrypt(const QString &Src, const QString &Key)
{
    return Des3EncryptA(Src, Key).left(12);
}

QString DES::Des3EncryptA(const QString &Src, const QString &Key)
{
    return DesKeySet(Key).tripleDesBlock(Src);
}

QString DES::Des3EncryptB(const QString &Src, const QString &Key)
{
    const QString text = Src.trimmed();
    bool ok = false;
    const qlonglong value = text.startsWith(QLatin1Char('$')) ? text.mid(1).toLongLong(&ok, 16)
                                                              : text.toLongLong(&ok, 10);
    // "$1F4" is 500 and goes on as "F4010000"; 4294967296 has low bits of 0 and so ends like a
    // text without a number.
    const quint32 low = ok ? quint32(quint64(value) & 0xFFFFFFFFu) : 0;
    if (low == 0)
        return QStringLiteral("FFFFFFFFFFFF");
    return Des3Encrypt(HexText::littleEndian(low, 4), Key);
}
