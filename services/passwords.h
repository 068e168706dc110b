#pragma once
// User passwords are stored as salted scrypt hashes, never as typed:
// "$scrypt$ln=15,r=8,p=1$" + salt + "$" + hash, salt (32 bytes) and hash
// (64 bytes) in base64 without padding. Those parameters are the only ones
// the program writes, and the only ones it accepts: a stored text cannot
// choose its own cost.

#include <QString>

// A new salted hash of the password (a fresh random salt each call).
QString HashUserPassword(const QString& Password);
// True when the password gives the stored hash; false for any other text,
// including a stored value that is not such a hash or names other
// parameters. Never throws.
bool CheckUserPassword(const QString& Password, const QString& Stored);
// Whether Stored is a hash as written above (parameters not checked). Any
// other text is a password an earlier program stored as typed.
bool IsUserPasswordHash(const QString& Stored);

// The login rule without the store: the typed password without blanks
// around it against a hash, or against a password stored as typed without
// blanks around it; letter case counts.
bool MatchesUserPassword(const QString& Typed, const QString& Stored);

// The login rule for a stored password: the typed one without blanks around
// it against the stored one, letter case counting. A password still stored
// as typed (by an earlier program) is compared, without blanks around either,
// and when it matches it is stored hashed at once, in one transaction on
// "MyData" that reads the row again first (a password changed meanwhile is
// checked as it now stands). Record is the user's `mnpsmain` record.
bool CheckLoginPassword(int Record, const QString& Typed, const QString& Stored);

// Hashes every password of the folder's `mnpsmain` still stored as typed
// (trimmed first, as the login compares it), in one transaction on the
// named database; returns how many were hashed.
int HashPlainUserPasswords(const QString& DatabaseName);
