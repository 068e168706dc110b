#include "services/passwords.h"

#include <QByteArray>
#include <QRegularExpression>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace {

constexpr int kSaltBytes = 32;
constexpr int kHashBytes = 64;
constexpr quint64 kR = 8;
constexpr quint64 kP = 1;
constexpr int kLogN = 15;

const auto kBase64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

QByteArray derive(const QString& password, const QByteArray& salt, int logN, quint64 r, quint64 p)
{
    const QByteArray pass = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    const quint64 n = quint64(1) << logN;
    // scrypt needs 128 * N * r bytes; allow twice that.
    const quint64 maxmem = 256 * n * r * p;
    if (EVP_PBE_scrypt(pass.constData(), static_cast<size_t>(pass.size()),
                       reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<size_t>(salt.size()), n, r,
                       p, maxmem, reinterpret_cast<unsigned char*>(out.data()), kHashBytes) != 1) {
        throw std::runtime_error("The password could not be hashed");
    }
    return out;
}

}  // namespace

QString HashUserPassword(const QString& Password)
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) {
        throw std::runtime_error("No random salt for the password hash");
    }
    const QByteArray hash = derive(Password, salt, kLogN, kR, kP);
    return QStringLiteral("$scrypt$ln=%1,r=%2,p=%3$").arg(kLogN).arg(kR).arg(kP) +
           QString::fromLatin1(salt.toBase64(kBase64)) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64(kBase64));
}

bool CheckUserPassword(const QString& Password, const QString& Stored)
{
    static const QRegularExpression format(
        QStringLiteral("^\\$scrypt\\$ln=(\\d{1,2}),r=(\\d{1,2}),p=(\\d{1,2})\\$([A-Za-z0-9+/]+)\\$([A-Za-z0-9+/]+)$"));
    const QRegularExpressionMatch m = format.match(Stored);
    if (!m.hasMatch()) return false;
    const int logN = m.captured(1).toInt();
    const quint64 r = m.captured(2).toULongLong();
    const quint64 p = m.captured(3).toULongLong();
    if (logN < 1 || logN > 20 || r < 1 || p < 1) return false;
    const QByteArray salt = QByteArray::fromBase64(m.captured(4).toLatin1(), kBase64);
    const QByteArray expected = QByteArray::fromBase64(m.captured(5).toLatin1(), kBase64);
    if (expected.size() != kHashBytes) return false;
    const QByteArray actual = derive(Password, salt, logN, r, p);
    return CRYPTO_memcmp(actual.constData(), expected.constData(), kHashBytes) == 0;
}
