#include "core/PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int kIterations = 120000;
// Stored counts outside this range are refused: a small one would make the hash cheap to guess,
// a large one would let a stored value stall every login.
constexpr int kMinIterations = 100000;
constexpr int kMaxIterations = 1000000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

int gDerivedIterations = 0;

bool Derive(const QString &password, const QByteArray &salt, int iterations, QByteArray *out)
{
    gDerivedIterations += iterations;
    const QByteArray pw = password.toUtf8();
    out->fill('\0', kHashBytes);
    return PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                             int(salt.size()), iterations, EVP_sha256(), int(out->size()),
                             reinterpret_cast<unsigned char *>(out->data()))
           == 1;
}

// The work of one check against a hash of our own form, for a name or stored value that has none,
// so that the time a refusal takes tells nothing about why.
void SpendOneCheck(const QString &password)
{
    QByteArray ignored;
    Derive(password, QByteArray(kSaltBytes, '\0'), kIterations, &ignored);
}

} // namespace

QString HashPassword(const QString &password)
{
    QByteArray salt(kSaltBytes, 0);
    QByteArray hash;
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) != 1
        || !Derive(password, salt, kIterations, &hash))
        return QString();
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool VerifyPassword(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = parts.size() == 4 && parts[0] == QLatin1String("pbkdf2-sha256");
    const int iterations = ok ? parts[1].toInt(&ok) : 0;
    const QByteArray salt = ok ? QByteArray::fromBase64(parts[2].toLatin1()) : QByteArray();
    const QByteArray expected = ok ? QByteArray::fromBase64(parts[3].toLatin1()) : QByteArray();
    if (!ok || iterations < kMinIterations || iterations > kMaxIterations || salt.isEmpty()
        || expected.size() != kHashBytes) {
        SpendOneCheck(password);
        return false;
    }
    QByteArray actual;
    if (!Derive(password, salt, iterations, &actual))
        return false;
    return CRYPTO_memcmp(expected.constData(), actual.constData(), size_t(actual.size())) == 0;
}

void SpendPasswordCheck(const QString &password) { SpendOneCheck(password); }

int PasswordWorkDone() { return gDerivedIterations; }
