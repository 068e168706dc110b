#pragma once
// The preferences' texts that statements and reminder letters print: the
// statement remarks and the bodies of the three reminder letters.

#include <QString>

#include <functional>

struct SaveResult;

// Saves the statement remarks, in a transaction, at most five times: after
// a failed attempt n (1 to 4) Retry(n) decides whether to try again; after
// the fifth failure no further attempt is made. The text is saved with its
// user-log row (Caption as module, "CHGREMARKS" as action). True when
// the text was saved; then Outcome, when given, is Saved with the note of a
// commit not yet safe on the disk (empty when it is).
bool SaveStatementRemarks(const QString& Text, const QString& Caption, const std::function<bool(int Attempt)>& Retry,
                          SaveResult* Outcome = nullptr);

enum class LetterSave { Saved, Blank, BothCodes, Failed };
// Saves the body of reminder letter N (1 to 3) with its user-log row
// (Caption, "CHGRMDLTR") in one transaction. An empty text, or one holding
// both "&odbydays" and "&odbyamt", is refused; an engine error is Failed
// (nothing saved; logged, and its outcome in Outcome when given). Saved
// puts in Outcome, when given, the note of a commit not yet safe on the disk.
LetterSave SaveReminderText(int N, const QString& Text, const QString& Caption, SaveResult* Outcome = nullptr);
