#pragma once
// The preferences dialog's rules without its window: the field checks that
// mark a box (each returns the reason, empty when the box is valid), the
// save of the working copy in one unit of work, and the mail server test.

#include "platform/mail/smtp.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <functional>

// ---- field checks -------------------------------------------------------------

// The nine default GL account boxes: the field of `prefer` and the kind of
// account the box takes.
enum class GLBoxKind { Ordinary, DebtorsControl, CreditorsControl };
struct PreferGLBox {
    const char* field;    // "defsales"
    const char* control;  // "edtDefsales"
    GLBoxKind kind;
};
const std::array<PreferGLBox, 9>& PreferGLBoxes();

// The GL code rule: Name receives the account's name, or "Code is not
// valid" when no account has that code (a blank code included). The
// debtors' control box takes only type "DL", the creditors' control box only
// "CL", the others refuse "AL", "DL" and "CL".
QString CheckPreferGLCode(const QString& Code, GLBoxKind Kind, QString& Name);

// Company e-mail: blank, or a valid address.
QString CheckPreferEmail(const QString& Text);
// Allowed dates: the reason for the picker just left (From when
// LeftFrom, else To). A null date is blank and counts as earlier than any
// date; equal dates are accepted.
QString CheckPreferDates(const QDate& From, const QDate& To, bool LeftFrom);
// Ageing periods must not go down from one box to the next.
QString CheckPreferAgeing(const std::array<int, 5>& Ages);
// "Maximum lines" left / "Lines to clear" left.
QString CheckPreferMaxLines(int MaxLines, int ClearLines);
QString CheckPreferClearLines(int MaxLines, int ClearLines);
// Reminder refresh seconds: 0, or 3 to 300; a blank is 0.
QString CheckPreferReminderRefresh(const QString& Text);
// Backup folder: blank, or an existing folder.
QString CheckPreferBackupDir(const QString& Text);
// True when some module has more than one batch ID, so that batch
// processing cannot be turned off.
bool MoreThanOneBatchPerModule();
// The batch rule's reason when the box is cleared.
QString CheckPreferBatches(bool Ticked);

// ---- document numbering ---------------------------------------------------------

// The numbering rows of the Source Docs pages, top to bottom: the page, the
// caption and the stem of the row's `prefer` fields (stem + "prefix",
// "suffix" and "lpad", and the counter PreferNextField).
struct PreferNumberingRow {
    const char* page;     // "Debtors' Ledger"
    const char* caption;  // "&Invoice/DO:"
    const char* stem;     // "inv"
};
const std::array<PreferNumberingRow, 18>& PreferNumberingRows();
// The counter field of a stem: "nextinvno"; "ordnextno" for sales orders.
QString PreferNextField(const QString& Stem);
// A row's prefix, digits and suffix: refused (the reason) when the number
// they make of the counter Next is longer than the documents numbered by
// the row keep it (CheckDocumentNumbering); empty when it fits.
QString CheckPreferNumbering(const QString& Stem, const QString& Prefix, int Next, int LeftZeroes,
                             const QString& Suffix);

// ---- the working copy and its save ----------------------------------------------

struct PreferencesEdit {
    QVariantMap original;  // the row as read when the dialog opened (lower-case names)
    QVariantMap values;    // the working copy the dialog edits
    // The GL codes typed in the nine boxes, by field ("defsales" -> "500-000").
    QMap<QString, QString> glCodes;
    QString backupDir;
    QString barcodeType = QStringLiteral("EAN13");  // "EAN13", "CODE39" or "CODE128"
    bool emailTested = false;
    // After a save refused with NumberTooLong: the stem of the row and why.
    QString refusedNumbering;
    QString refusedNumberingReason;
};

// Reads the one preferences row (an empty edit when there is none): the GL
// boxes get the codes of the stored record numbers (blank for a number no
// account has), the barcode type is "EAN13", "CODE39" or else "CODE128".
PreferencesEdit ReadPreferencesForEdit();

enum class PreferencesSaveResult {
    Saved,            // written and committed; Settings refreshed
    EmailTestNeeded,  // the e-mail parameters want a successful test first (warned)
    NumberTooLong,    // a numbering row makes numbers too long (warned, named in the edit)
    Failed,           // rolled back (warned); Settings as they were
};

// The Save button. With FieldsChangedFlag set, the e-mail parameters not
// tested and a server other than "-", warns "One or more fields for email
// parameters have been changed. Please click the Test button to verify."
// and writes nothing. Otherwise, in one transaction: the GL codes become
// record numbers, the columns the user changed are written (a column
// nobody changed in the dialog keeps whatever another workstation wrote
// meanwhile, the numbering counters above all), and the "CHGPREFER" user-log
// row is written when logging is on by the new setting. After the commit
// the Settings slots that hold preferences take the new values (and the
// price and quantity formats are applied). A numbering row of the Source
// Docs pages whose next number (of the counter typed, else of the counter
// as stored at the save) would not fit its documents refuses the save with
// NumberTooLong, warning "The preferences have not been saved. " and the
// row's CheckPreferNumbering reason; nothing is written. Any error rolls
// everything back and warns "The preferences could not be saved at this
// time. Please try again later.".
PreferencesSaveResult SavePreferences(PreferencesEdit& Edit, bool FieldsChangedFlag);

// Columns the dialog never writes (other parts of the program keep them).
bool PreferColumnNeverWritten(const QString& Column);

// ---- the mail server test -----------------------------------------------------------

// A PEM file trusted instead of the system's CA store by the connection
// test; empty in the program (tests set it for their own server).
extern QString PreferMailTrustFile;
// Longest wait for the server at each step of the test.
extern int PreferMailTimeoutSeconds;

// The server settings of the working copy: Secure Connection starts TLS on
// connecting; without it the connection takes STARTTLS when the server
// offers it, else stays plain.
mail::ServerSettings PreferMailSettings(const QVariantMap& Values);

// The Test button: nothing when the server is "-" (returns false, Tested
// unchanged). Otherwise connects and logs in, then reports "Test
// connection to the mail server successfully carried out" or "Unable to
// test connect to the mail server" (with the server's reason below it), and
// sets Tested to the outcome. Returns true when the test ran.
// Outcome, when given, hears the result just before the message is shown.
bool TestPreferMailConnection(const QVariantMap& Values, bool& Tested,
                              const std::function<void(bool Ok)>& Outcome = {});
