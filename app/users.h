#pragma once
// The users of the company (`mnpsmain`) without their windows: the checks of
// the user detail, the save of one user (password stored hashed) and the
// delete with its in-use check.

#include "core/modulecodes.h"
#include "platform/db/commitsave.h"

#include <QString>
#include <QVariantMap>

// The user the list hands to the user detail (changing) and to the module
// rights window: its `record`.
extern int UserBeingEdited;

// Module codes of the user functions.
constexpr int UsersModuleCode = mod::ManageUserNamesAndPasswords;
constexpr int UserAddCode = mod::AddUser;
constexpr int UserChangeCode = mod::ChangeUser;
constexpr int UserRightsCode = mod::ManageModuleAccess;
constexpr int UserDeleteCode = mod::DeleteUser;

// The login name: "Field cannot be blank", or "User name already entered"
// when another user (any letter case) has it. EditedRecord is the user being
// changed (0 while adding): keeping one's own name is allowed.
QString CheckUserName(const QString& Name, int EditedRecord);
// The existing password against the stored hash (or a password an earlier
// program stored as typed), blanks around it ignored; always valid after
// Reset.
QString CheckExistingPassword(const QString& Typed, const QString& StoredHash, bool Reset);
// New and Verify: neither blank, Verify the same text as New.
QString CheckNewPassword(const QString& New);
QString CheckVerifyPassword(const QString& New, const QString& Verify);
// The signature file as it is kept: ".jpg" added to a name without an
// extension, the path's case kept. Reason: "File not found" for a name
// that names no file; a blank name is valid.
QString NormaliseSignatureFile(const QString& Text, QString& Reason);

struct UserDetails {
    int record = 0;  // 0 while adding
    QString name;
    QString realName;
    QString sigFile;
    bool override = false;
    // Set: the password becomes Password (hashed, blanks around it dropped,
    // since the login compares trimmed texts); clear: it stays as stored.
    bool changePassword = false;
    QString password;
};

// Adds or changes the user in one unit of work; the user's record (with the
// note of a commit not yet safe on the disk), or record 0 after the warning "This user's security details could not be saved at
// this time. Please try again later." (nothing written). A change with
// AsRead (the user's row as the window read it) writes only the fields that
// differ from it, held against it: a field another workstation changed too,
// or the user deleted meanwhile, is refused with the engine's words as an
// error (nothing written).
SavedRecord SaveUser(const UserDetails& User, const QVariantMap& AsRead = {});

// The Delete button for the user: refused with "This user cannot be deleted
// because it is being used" while any log, reminder or ledger row names the
// user, then the access check (6000007) and the question "Are you sure you
// want to delete this user?"; the log row and the delete are one unit of
// work ("This user cannot be deleted at this time. Please try again later."
// when it fails). True when the user was deleted.
bool DeleteUser(int Record);
