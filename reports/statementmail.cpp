/*
 * Emails each debtor its statement PDF and keeps a log of the run. The mail settings are read from
 * the preferences row, and the debtors to mail are collected from a statement query.
 * MailStatements looks for each debtor's file under StatementPdfName(Folder, To, code), so the
 * PDFs must already be written under those names. It sends over one SMTP session, reconnecting
 * after every pauseCount messages, and reports progress and the growing log through hooks. The
 * caller can then store the log with SaveStatementMailLog and word the result with
 * StatementMailSummary.
 */
#include "reports/statementmail.h"

#include "core/utils.h"
#include "platform/db/query.h"
#include "platform/mail/smtp.h"
#include "platform/sys/ownfiles.h"
#include "services/companydata.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>

#include <memory>

namespace {

QString now()
{
    // The local time stamped on the connect and disconnect log lines.
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

}  // namespace

StatementMailSettings LoadStatementMailSettings()
{
    StatementMailSettings s;
    // Values are read by position below, so the order of this select list must match those
    // indices.
    const db::Result r = cdata::select(QStringLiteral(
        "select emailtested, emailsvr, emailport, emailname, emailpass, emailsecure, emailfrom, emailsubject, emailbody, "
        "emailpausecnt, emailpausetime, coname from prefer"));
    // Without a preferences row, the settings come back as default-constructed.
    if (r.rows.isEmpty()) return s;
    const db::Row& p = r.rows.first();
    s.tested = p.value(0).toBool();
    s.server = p.value(1).toString();
    s.port = p.value(2).toInt();
    s.userName = p.value(3).toString();
    s.password = p.value(4).toString();
    s.secure = p.value(5).toBool();
    s.from = p.value(6).toString();
    s.subject = p.value(7).toString();
    s.body = p.value(8).toString();
    s.pauseCount = p.value(9).toInt();
    s.pauseMs = p.value(10).toInt();
    s.companyName = p.value(11).toString();
    return s;
}

QString StatementPdfFolder(const QString& CompanyFolder)
{
    return CompanyFolder + QStringLiteral("/pdffiles");
}

QVector<StatementMailDebtor> StatementMailDebtors(db::Query& Query)
{
    QVector<StatementMailDebtor> out;
    QSet<QString> seen;
    Query.open();
    for (Query.first(); !Query.eof(); Query.next()) {
        const QString code = Query.fieldByName(QStringLiteral("arpcode")).asString();
        const QString email = Query.fieldByName(QStringLiteral("arpemail")).asString();
        // A code is marked seen only when its row is taken, so a skipped row (not by email, or no
        // address) still lets a later row of the same code be mailed. Among taken rows, the first
        // one for a code wins.
        if (seen.contains(code) || !Query.fieldByName(QStringLiteral("arpstmtbyemail")).asBoolean() || email.isEmpty())
            continue;
        seen.insert(code);
        out.append({code, Query.fieldByName(QStringLiteral("arpname")).asString(), email});
    }
    Query.close();
    return out;
}

QString StatementPdfName(const QString& Folder, const QDate& Ending, const QString& Code)
{
    // A slash in a code would name a file in another folder.
    QString code = Code;
    // A code "A/1" gives "<Folder>/<yyyy-MM-dd of Ending>_A_1.pdf".
    code.replace(QLatin1Char('/'), QLatin1Char('_'));
    return Folder + QLatin1Char('/') + Ending.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_') + code + QStringLiteral(".pdf");
}

QString FillMailPlaceHolders(const QString& Text, const QString& CompanyName, const QDate& From, const QDate& To,
                             const QString& Code, const QString& Name)
{
    // A text with no '[' cannot hold a placeholder, so the replaces are skipped; otherwise every
    // occurrence of each placeholder is replaced.
    if (!Text.contains(QLatin1Char('['))) return Text;
    QString s = Text;
    s.replace(QStringLiteral("[coname]"), CompanyName);
    s.replace(QStringLiteral("[daterange]"),
              From.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" To ") + To.toString(QStringLiteral("dd/MM/yyyy")));
    s.replace(QStringLiteral("[arpcode]"), Code);
    s.replace(QStringLiteral("[arpname]"), Name);
    return s;
}

StatementMailResult MailStatements(const StatementMailSettings& S, const QVector<StatementMailDebtor>& Debtors,
                                   const QString& Folder, const QDate& From, const QDate& To,
                                   const StatementMailHooks& H, const ui::Progress& Progress)
{
    StatementMailResult out;
    // logLine starts a new log line, while logAppend extends the last one, so "Connecting...Done"
    // stays on one line. Both hand the whole log to H.log after each change.
    auto status = [&](const QString& t) { Progress.step(t); };
    auto logLine = [&](const QString& line) {
        out.log << line;
        if (H.log) H.log(out.log);
    };
    auto logAppend = [&](const QString& text) {
        if (out.log.isEmpty()) out.log << QString();
        out.log.last() += text;
        if (H.log) H.log(out.log);
    };
    // Settings that were not tested, or a server of "-", end the run before any connection, with
    // attempted never set.
    if (!S.tested || S.server == QLatin1String("-")) {
        if (H.warning)
            H.warning(QStringLiteral("Emailing of PDF files cannot be carried out because a test connection to the email server has not "
                                     "been carried out and preferences saved"));
        return out;
    }
    mail::ServerSettings server;
    server.host = S.server;
    server.port = S.port;
    server.userName = S.userName;
    server.password = S.password;
    server.security = S.secure ? mail::Security::StartTls : mail::Security::None;
    server.caFile = S.caFile;
    auto session = std::make_unique<mail::Session>(server);

    logLine(QStringLiteral("Connecting to mail server at ") + now() + QStringLiteral("..."));
    status(QStringLiteral("Connecting to server..."));
    const mail::Result connected = session->open();
    if (connected) {
        logAppend(QStringLiteral("Done"));
        out.mailed = true;
        status(QStringLiteral("Emailing..."));
        int sinceLast = 0;
        // sinceLast counts the messages sent since the last connect and drives the pause.
        for (const StatementMailDebtor& d : Debtors) {
            const QString file = StatementPdfName(Folder, To, d.code);
            // A link planted in the folder under a debtor's name is not
            // sent: it would mail whatever it points at.
            if (d.email.isEmpty() || !IsValidEmail(d.email) || !QFileInfo::exists(file) || sys::isLink(file)) continue;
            logLine(QStringLiteral("Emailing to (") + d.code + QStringLiteral(": ") + d.name + QStringLiteral(") ") + d.email +
                    QStringLiteral("..."));
            mail::Message m;
            m.from = mail::parseAddress(S.from);
            m.to << mail::parseAddress(d.email);
            m.subject = FillMailPlaceHolders(S.subject, S.companyName, From, To, d.code, d.name);
            m.text = FillMailPlaceHolders(S.body, S.companyName, From, To, d.code, d.name);
            m.mailer = QStringLiteral("VELTA MIRA");
            mail::Result r = mail::attachFile(m, file);
            // The message is sent only if the attachment succeeded. The first failure warns, logs,
            // and ends the whole loop, so later debtors are not tried.
            if (r) r = session->send(m);
            if (!r) {
                const QString text = QStringLiteral("Unable to send e-mail message - ") + r.error;
                if (H.warning) H.warning(text);
                logLine(text);
                break;
            }
            logAppend(QStringLiteral("Done"));
            ++out.sent;
            ++sinceLast;
            // A pauseCount of 0 or less never pauses. With a pauseCount of 20, the 20th send
            // closes the session, waits pauseMs through H.pause, and opens a new session with the
            // same settings. A failed reconnect logs Error and ends the loop.
            if (S.pauseCount > 0 && sinceLast >= S.pauseCount) {
                session->close();
                status(QStringLiteral("Pausing..."));
                logLine(QStringLiteral("Email sending paused after ") + QString::number(sinceLast) + QStringLiteral(" messages sent"));
                logLine(QString());
                sinceLast = 0;
                if (H.pause) H.pause(S.pauseMs);
                status(QStringLiteral("Resuming..."));
                logLine(QStringLiteral("Attempting to reconnect to mail server..."));
                session = std::make_unique<mail::Session>(server);
                if (!session->open()) {
                    logAppend(QStringLiteral("Error"));
                    break;
                }
                logAppend(QStringLiteral("Done"));
                status(QStringLiteral("Emailing..."));
            }
        }
    } else {
        // A failed first connection leaves mailed false and appends Error to the "Connecting" log
        // line.
        status(QStringLiteral("Error"));
        if (H.error) H.error(QStringLiteral("Unable to test connect to the mail server"));
        logAppend(QStringLiteral("Error"));
    }
    // Every path past the settings check closes the session, logs the disconnect and sets
    // attempted, even when the connection failed.
    session->close();
    logLine(QStringLiteral("Disconnecting from mail server at ") + now() + QStringLiteral("...Done"));
    out.attempted = true;
    return out;
}

void SaveStatementMailLog(const QStringList& Log)
{
    // The lines are joined with newlines into the emaillog column; with no where clause, every
    // preferences row is updated.
    cdata::execute(QStringLiteral("update prefer set emaillog=:l"), {{QStringLiteral("l"), Log.join(QLatin1Char('\n'))}});
}

QString StatementMailSummary(int Exported, int Sent, int Attempted)
{
    // Exported 1, Sent 3, Attempted 4 gives "1 PDF file exported and 3 out of 4 files emailed
    // successfully"; a Sent of 0 drops the emailed clause.
    QString s = QString::number(Exported) + QStringLiteral(" PDF file") + (Exported == 1 ? QString() : QStringLiteral("s")) +
                QStringLiteral(" exported ");
    if (Sent > 0)
        s += QStringLiteral("and ") + QString::number(Sent) + QStringLiteral(" out of ") + QString::number(Attempted) +
             QStringLiteral(" file") + (Attempted == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" emailed ");
    return s + QStringLiteral("successfully");
}
