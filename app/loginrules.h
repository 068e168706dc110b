#pragma once
// The rules of the login and module access prompt (TfrmAccess), without
// its window: three tries for names and three for passwords, counted apart;
// a name found without regard to case; passwords compared, blanks around
// them ignored, with case against the stored hash (a password an earlier
// program stored as typed is compared as text and stored hashed once it
// matches); the user's level against
// the module's (a lower number means more rights); the status line; the
// marking of empty boxes that keeps OK disabled.
//
// A prompt that does not end with OK leaves the current user's override
// flag as it was before the prompt.

#include <QString>

class AccessPrompt {
public:
    // Where the focus goes after a step, or that the prompt closes.
    enum class Next { NameBox, PasswordBox, OkButton, Close };

    explicit AccessPrompt(int Tag);
    ~AccessPrompt();
    AccessPrompt(const AccessPrompt&) = delete;
    AccessPrompt& operator=(const AccessPrompt&) = delete;

    // FormShow: AccessGranted cleared, the users and module queries opened,
    // the module's level and name read, both boxes marked empty.
    void show();
    // The status line: "User Login" for Tag 0, else the caller's text
    // (Settings[slot::AccessCaption]), else the module's name in proper case.
    QString statusText() const { return status_; }
    QString moduleName() const { return moduleName_; }
    int moduleLevel() const { return moduleLevel_; }

    // Leaving the name box with Name typed.
    Next nameExit(const QString& Name);
    // Leaving the password box with Password typed. A wrong one empties the
    // box (passwordCleared() tells).
    Next passwordExit(const QString& Password);
    bool passwordCleared() const { return passwordCleared_; }
    // OK: access granted; in login mode the user becomes current (name as
    // typed, the record and level found) and the status bar is rewritten.
    // Refused (false, nothing changes) unless the password of the name last
    // found has been accepted: OK never admits a name or password that was
    // not checked.
    bool ok(const QString& TypedName);
    bool passwordAccepted() const { return passwordAccepted_; }
    // The Hint button's message.
    void hint();
    // FormClose (also after Cancel, Esc or used-up tries): the queries are
    // closed; a prompt not granted puts the override flag back.
    void close();

    // Marking: a box becomes empty-marked (yellow) or filled-marked; OK is
    // enabled only while no box is empty-marked.
    void markField(const QString& Box, bool Filled);
    bool nameMarked() const { return nameEmpty_; }
    bool passwordMarked() const { return passwordEmpty_; }
    bool okEnabled() const { return emptyCount_ == 0; }
    bool passwordEnabled() const { return passwordEnabled_; }

    int nameTries() const { return nameTries_; }
    int passwordTries() const { return passwordTries_; }

private:
    int tag_;
    QString status_;
    QString moduleName_ = QStringLiteral("Unknown");
    int moduleLevel_ = 9;
    int userLevel_ = 9;
    int userRecord_ = 0;
    QString storedPassword_;
    int nameTries_ = 3;
    int passwordTries_ = 3;
    int emptyCount_ = 0;
    bool nameEmpty_ = false;
    bool passwordEmpty_ = false;
    bool passwordEnabled_ = false;
    bool passwordCleared_ = false;
    bool passwordAccepted_ = false;
    bool overrideBefore_ = false;
    bool closed_ = false;
    bool openedUsers_ = false;
    bool openedModules_ = false;
};

// "Name is not valid. You have 2 tries left." and the like.
QString TriesLeftText(const QString& Start, int Left);
