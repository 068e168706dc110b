#pragma once
// User passwords are stored as salted scrypt hashes, never as typed:
// "$scrypt$ln=15,r=8,p=1$" + salt + "$" + hash, salt (32 bytes) and hash
// (64 bytes) in base64 without padding.

#include <QString>

// A new salted hash of the password (a fresh random salt each call).
QString HashUserPassword(const QString& Password);
// True when the password gives the stored hash; false for any other text,
// including a stored value that is not such a hash.
bool CheckUserPassword(const QString& Password, const QString& Stored);
