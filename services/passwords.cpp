#include "services/passwords.h"

#include "platform/db/database.h"
#include "services/folderschema.h"
#include "services/companydata.h"
#include "services/statements.h"

#include <QByteArray>
#include <QRegularExpression>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace {

constexpr int kSaltBytes = 32;
constexpr int kHashBytes = 64;
// The cost the program writes, and the only one it reads: N = 2^15, r = 8,
// p = 1 (32 MiB and about a fifth of a second of one core per hash).
constexpr quint64 kR = 8;
constexpr quint64 kP = 1;
constexpr int kLogN = 15;

const auto kBase64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

const QLatin1String kHashStart("$scrypt$");

QByteArray derive(const QString& password, const QByteArray& salt)
{
    const QByteArray pass = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    const quint64 n = quint64(1) << kLogN;
    // scrypt needs 128 * N * r bytes; allow twice that.
    const quint64 maxmem = 256 * n * kR * kP;
    if (EVP_PBE_scrypt(pass.constData(), static_cast<size_t>(pass.size()),
                       reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<size_t>(salt.size()), n,
                       kR, kP, maxmem, reinterpret_cast<unsigned char*>(out.data()), kHashBytes) != 1) {
        throw std::runtime_error("The password could not be hashed");
    }
    return out;
}

QString storedPasswordOf(int record)
{
    return cdata::scalar(QStringLiteral("select password from mnpsmain where record=:nRecord"),
                       {{QStringLiteral("nRecord"), record}})
        .toString();
}

}  // namespace

QString HashUserPassword(const QString& Password)
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) {
        throw std::runtime_error("No random salt for the password hash");
    }
    const QByteArray hash = derive(Password, salt);
    return QStringLiteral("$scrypt$ln=%1,r=%2,p=%3$").arg(kLogN).arg(kR).arg(kP) +
           QString::fromLatin1(salt.toBase64(kBase64)) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64(kBase64));
}

bool CheckUserPassword(const QString& Password, const QString& Stored)
{
    // The parameters are part of the pattern: a stored text naming any other
    // cost is no password of this program, however it was written.
    static const QRegularExpression format(
        QStringLiteral("^\\$scrypt\\$ln=%1,r=%2,p=%3\\$([A-Za-z0-9+/]+)\\$([A-Za-z0-9+/]+)$")
            .arg(kLogN)
            .arg(kR)
            .arg(kP));
    const QRegularExpressionMatch m = format.match(Stored);
    if (!m.hasMatch()) return false;
    const QByteArray salt = QByteArray::fromBase64(m.captured(1).toLatin1(), kBase64);
    const QByteArray expected = QByteArray::fromBase64(m.captured(2).toLatin1(), kBase64);
    if (salt.size() != kSaltBytes || expected.size() != kHashBytes) return false;
    try {
        const QByteArray actual = derive(Password, salt);
        return CRYPTO_memcmp(actual.constData(), expected.constData(), kHashBytes) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool IsUserPasswordHash(const QString& Stored)
{
    return Stored.startsWith(kHashStart);
}

bool MatchesUserPassword(const QString& Typed, const QString& Stored)
{
    const QString typed = Typed.trimmed();
    return IsUserPasswordHash(Stored) ? CheckUserPassword(typed, Stored) : typed == Stored.trimmed();
}

bool CheckLoginPassword(int Record, const QString& Typed, const QString& Stored)
{
    if (!MatchesUserPassword(Typed, Stored)) return false;
    if (IsUserPasswordHash(Stored)) return true;
    const QString typed = Typed.trimmed();

    // Stored as typed by an earlier program, and it matches: from now on it
    // is stored hashed. The row is read again under the write lock, so that
    // a password another workstation changed meanwhile is not overwritten.
    try {
        db::Transaction tx(cdata::database());
        const QString now = storedPasswordOf(Record);
        if (IsUserPasswordHash(now) || typed != now.trimmed()) return MatchesUserPassword(typed, now);
        const QString hash = HashUserPassword(typed);
        cdata::execute(QStringLiteral("update mnpsmain set password=:cPassword where record=:nRecord"),
                     {{QStringLiteral("cPassword"), hash}, {QStringLiteral("nRecord"), Record}});
        // A column too narrow for the hash (a table not brought up to date)
        // would cut it and lock the user out: the password then stays as it
        // was.
        if (storedPasswordOf(Record) == hash) tx.commit();
    } catch (const std::exception&) {
        // The password matched as read; it is stored hashed at a later login.
    }
    return true;
}

int HashPlainUserPasswords(const QString& DatabaseName)
{
    const FolderSchema folder(DatabaseName);
    if (!folder.exists(QStringLiteral("mnpsmain"))) return 0;
    const auto tx = folder.transaction();
    const db::Result rows = folder.run(QStringLiteral("select record, password from mnpsmain"));
    int hashed = 0;
    for (const db::Row& row : rows.rows) {
        const QString stored = row.value(1).toString();
        if (IsUserPasswordHash(stored)) continue;
        folder.run(QStringLiteral("update mnpsmain set password=:cPassword where record=:nRecord"),
                   {{QStringLiteral("cPassword"), HashUserPassword(stored.trimmed())},
                    {QStringLiteral("nRecord"), row.value(0)}});
        ++hashed;
    }
    // With nothing hashed (a new folder, or one done before) the write
    // transaction is let go unchanged rather than committed, which would
    // still sync both files' journals and the folder.
    if (hashed > 0) tx->commit();
    return hashed;
}
