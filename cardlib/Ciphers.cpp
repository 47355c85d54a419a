/*
 * Enciphers and deciphers raw bytes in ECB mode through OpenSSL and builds one-block DES
 * operations on top. The fetched ciphers sit in one process-wide context, made at the first call
 * of ecb. A key set turns key text into three 8-byte keys; its block methods take hex text, cut or
 * pad it to one block, run ecb and hand back hex text. Failures surface as CardLibraryError.
 */
#include "Ciphers.h"

#include "HexText.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

namespace Tessaline {

namespace {

struct CipherContext
{
    OSSL_LIB_CTX *lib = nullptr;
    EVP_CIPHER *ciphers[3] = {};

    CipherContext()
    {
        lib = OSSL_LIB_CTX_new();
        // Loading a provider by name ends OpenSSL's own loading of the default one, so both are
        // named here; without the second line the AES and triple DES fetches would find nothing.
        OSSL_PROVIDER_load(lib, "legacy");
        OSSL_PROVIDER_load(lib, "default");
        ciphers[BlockCipher::Aes128] = EVP_CIPHER_fetch(lib, "AES-128-ECB", nullptr);
        ciphers[BlockCipher::Des] = EVP_CIPHER_fetch(lib, "DES-ECB", nullptr);
        ciphers[BlockCipher::TripleDes] = EVP_CIPHER_fetch(lib, "DES-EDE3-ECB", nullptr);
    }
};

CipherContext &context()
{
    static CipherContext c;
    return c;
}

} // namespace

// OpenSSL gets the key as a bare pointer, so it must hold what the cipher reads: 16 bytes for
// Aes128, 8 for Des, 24 for TripleDes.
QByteArray BlockCipher::ecb(Algorithm algorithm, const QByteArray &key, const QByteArray &data, bool encrypt)
{
    EVP_CIPHER *cipher = context().ciphers[algorithm];
    if (!cipher)
        throw CardLibraryError("the cipher is not available in this OpenSSL installation");
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    QByteArray out(data.size() + 32, '\0');
    int written = 0, tail = 0;
    // With padding off, output is as long as input and data must be whole blocks: 8 bytes give
    // written 8 and tail 0, while 7 bytes make the final step fail.
    const bool ok = ctx
        && EVP_CipherInit_ex2(ctx, cipher, reinterpret_cast<const unsigned char *>(key.constData()),
                              nullptr, encrypt ? 1 : 0, nullptr)
        && EVP_CIPHER_CTX_set_padding(ctx, 0)
        && EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &written,
                            reinterpret_cast<const unsigned char *>(data.constData()), data.size())
        && EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + written, &tail);
    // Freed ahead of the throw, so a failure does not leak the context.
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        throw CardLibraryError("the cipher refused its key or data");
    out.truncate(written + tail);
    return out;
}

DesKeySet::DesKeySet(const QString &keyText)
{
    if (keyText.size() < 24)
        throw CardLibraryError("the DES key text needs 24 hex digits");
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 8; ++i) {
            bool ok = false;
            const int digit = keyText.mid(8 * k + i, 1).toInt(&ok, 16);
            if (!ok)
                throw CardLibraryError("the DES key text holds a character that is not a hex digit");
            m_keys[k].append(char(digit));
        }
    }
}

namespace {
QByteArray firstBlock(const QString &text)
{
    if (text.size() < 2)
        throw CardLibraryError("a DES block needs at least two hex digits");
    QByteArray block = HexText::toBytes(text).left(8);
    // "1122" becomes 11 22 and six zero bytes; digits past the sixteenth were cut above.
    block.append(QByteArray(8 - block.size(), '\0'));
    return block;
}
} // namespace

QString DesKeySet::DesHexBlock(const QString &text, int keyNumber, bool encipher) const
{
    return HexText::fromBytes(BlockCipher::ecb(BlockCipher::Des, m_keys[keyNumber - 1], firstBlock(text), encipher));
}

QString DesKeySet::Des3HexBlock(const QString &text) const
{
    // Each pass yields 16 digits, one whole block, so the next neither cuts nor pads it.
    return DesHexBlock(DesHexBlock(DesHexBlock(text, 1, true), 2, false), 3, true);
}

QString DesKeySet::tripleDesBlock(const QString &text) const
{
    return HexText::fromBytes(
        BlockCipher::ecb(BlockCipher::TripleDes, m_keys[0] + m_keys[1] + m_keys[2], firstBlock(text), true));
}

} // namespace Tessaline
