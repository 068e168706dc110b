#pragma once
// Statements by e-mail: one PDF per debtor in the company's "pdffiles"
// folder, mailed over SMTP with the preferences' server, sender, subject and
// body, pausing and reconnecting every so many messages, with the run's log
// kept in the preference emaillog.

#include "platform/sys/progress.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The mail preferences of a run.
struct StatementMailSettings {
    bool tested = false;  // emailtested
    QString server;       // emailsvr; "-" is none
    int port = 25;
    QString userName, password;
    bool secure = false;  // emailsecure: STARTTLS after the greeting
    QString from;
    QString subject, body;
    int pauseCount = 0;   // emailpausecnt
    int pauseMs = 0;      // emailpausetime
    QString companyName;  // coname
    QString caFile;       // certificates to trust (tests); empty: the system's
};
StatementMailSettings LoadStatementMailSettings();

struct StatementMailDebtor {
    QString code, name, email;
};

namespace db {
class Query;
}

// The debtors of a statements run's rows (Query, opened and closed here) who
// take their statements by e-mail and have an address, once each, in the
// order of the rows.
QVector<StatementMailDebtor> StatementMailDebtors(db::Query& Query);

// The debtor's PDF: Folder + "/" + the ending date as yyyy-mm-dd + "_" + code + ".pdf"
// (a slash in the code written as "_").
QString StatementPdfName(const QString& Folder, const QDate& Ending, const QString& Code);
// The folder of the PDF files under the company folder.
QString StatementPdfFolder(const QString& CompanyFolder);

// Replaces [coname], [daterange], [arpcode] and [arpname], only when the
// text holds "[".
QString FillMailPlaceHolders(const QString& Text, const QString& CompanyName, const QDate& From, const QDate& To,
                             const QString& Code, const QString& Name);

// What the mailing hands to its window besides its status texts: the log as
// it grows, warnings and errors to show, and the pause (a wait that lets the
// window live). Each may be empty.
struct StatementMailHooks {
    std::function<void(const QStringList&)> log;
    std::function<void(const QString&)> warning;
    std::function<void(const QString&)> error;
    std::function<void(int ms)> pause;
};

struct StatementMailResult {
    bool attempted = false;  // mail was set up and a connection tried: the log is to be kept
    bool mailed = false;     // a connection was made
    int sent = 0;
    QStringList log;
};

// Sends one message per debtor whose address is valid and whose PDF exists
// (others are skipped uncounted); a send error stops the later debtors.
// Touches no table, so that it can run on a worker thread; the caller keeps
// the log with SaveStatementMailLog whenever a connection was attempted.
// Progress hears the steps: "Connecting to server...", "Emailing...",
// "Pausing..." and "Resuming..." around each pause, "Error" when the server
// cannot be reached.
StatementMailResult MailStatements(const StatementMailSettings& Settings, const QVector<StatementMailDebtor>& Debtors,
                                   const QString& Folder, const QDate& From, const QDate& To,
                                   const StatementMailHooks& Hooks, const ui::Progress& Progress = {});

// The preference emaillog := the log's lines.
void SaveStatementMailLog(const QStringList& Log);

// The final message: K + " PDF file(s) exported " + ("and " + M + " out of "
// + J + " file(s) emailed ") + "successfully".
QString StatementMailSummary(int Exported, int Sent, int Attempted);
