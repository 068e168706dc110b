#pragma once
// Module rights of one user (the `modules` rights string of `mnpsmain`,
// "_" + seven-digit code + "_" per granted module) without the window: the
// modules offered for ticking, the ticks read from and written into the
// string, the copy of another user's rights and the save.

#include <QString>
#include <QVector>

#include <optional>

struct OfferedModule {
    QString modtype;  // "A-COMMON", the group the grid shows
    QString module;   // seven-digit code
    QString moddesc;
    bool allow = false;
};

// The catalogue rows in use (`proc`) of the groups A, B, C, D, F, G, H, L,
// M, N, O and P (cheque writing), by group and code, without 5000095, and
// the functions the main window offers though the catalogue does not, with
// what their windows ask (the year-end closing, the stock bring-forward, the
// price table, the capital goods adjustment, the budgets, the format editor,
// the sales orders, the GST verification status and adding an asset from
// the asset list); nothing ticked.
QVector<OfferedModule> OfferedModules();

// Ticks exactly the rows whose "_code_" occurs in Rights.
void TickModules(QVector<OfferedModule>& Rows, const QString& Rights);
void SetAllAllow(QVector<OfferedModule>& Rows, bool Allow);

// The rights string to store: the ticked rows in list order, then every
// right of OldRights to a module the list does not offer (those the grid
// cannot show stay as they were rather than being dropped by the save).
QString BuildRightsString(const QVector<OfferedModule>& Rows, const QString& OldRights);

// Clone: clears every tick, then ticks what the user named OtherName holds.
// Nothing when the name is empty or no user has it; the error "Cannot clone
// the same user" when it is EditedName. True when ticks were copied.
bool CloneRights(QVector<OfferedModule>& Rows, const QString& OtherName, const QString& EditedName);

// The rights to store where the user's stored rights (Stored) are no longer
// those the window read (AsRead): each module keeps the state this window
// gave it where it changed it here, else the stored state. None when a
// module was changed here and there too.
std::optional<QString> MergeUserRights(const QString& Stored, const QString& AsRead, const QString& Rights);

// Stores the rights and the "Manage Module Access" log row as one unit of
// work, held against the rights as the window read them (AsRead, merged as
// MergeUserRights merges them); when saved, what was stored and the note of
// a commit not yet safe on the disk, for the window to say. Not saved after
// a message: "That record has been deleted or its ID
// changed" for a user deleted meanwhile, the changed-record refusal for a
// module another workstation changed too, else the warning "The records
// could not be saved at this time. Please try again later.".
struct SavedRights {
    bool saved = false;
    QString stored;
    QString notDurable;
};
SavedRights SaveUserRights(int UserRecord, const QString& RealName, const QString& Rights, const QString& AsRead);
