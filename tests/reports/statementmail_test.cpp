// Statements by e-mail against a loopback SMTP server: pauses and
// reconnections, place holders, skipped and failing debtors, the log and
// the status texts.

#include "reports/statementmail.h"
#include "platform/db/query.h"
#include "tests/platform/mail/mimereader.h"
#include "tests/platform/mail/smtpserver.h"
#include "tests/reports/reportfixture.h"
#include "tests/support/recordingsink.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// kTo is the date in each PDF file name, and the two dates make up the [daterange] text.
const QDate kFrom(2024, 3, 1), kTo(2024, 3, 31);

class StatementMail : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // The folder has to exist before debtor() writes the stub PDFs into it.
        folder_ = StatementPdfFolder(DataDir);
        QDir().mkpath(folder_);
    }
    StatementMailSettings settings(int port)
    {
        StatementMailSettings s;
        s.tested = true;
        s.server = "127.0.0.1";
        s.port = port;
        s.userName = "clerk";
        s.password = "Pa55 word";
        s.from = "Accounts <accounts@example.test>";
        s.subject = "Statement [daterange] for [arpname]";
        s.body = "Dear [arpname], your statement from [coname] is attached.";
        s.companyName = "Velta Demo";
        return s;
    }
    // Writes a small PDF file under the name MailStatements looks for; withFile false leaves that
    // file missing.
    StatementMailDebtor debtor(const QString& code, const QString& name, const QString& email, bool withFile = true)
    {
        if (withFile) {
            QFile f(StatementPdfName(folder_, kTo, code));
            f.open(QIODevice::WriteOnly);
            f.write("%PDF-1.4\n%%EOF\n");
        }
        return {code, name, email};
    }
    // Warnings and errors both go into shown_, and each pause is counted. status_.seen is cleared
    // first so that it holds only this run's texts.
    StatementMailResult run(const StatementMailSettings& s, const QVector<StatementMailDebtor>& debtors)
    {
        StatementMailHooks hooks;
        // Warnings and errors are kept in one list, shown_.
        hooks.warning = hooks.error = [this](const QString& t) { shown_ << t; };
        hooks.pause = [this](int) { ++pauses_; };
        status_.seen.clear();
        return MailStatements(s, debtors, folder_, kFrom, kTo, hooks, status_);
    }
    QString folder_;
    testsupport::RecordingSink status_;
    QStringList shown_;
    int pauses_ = 0;
};

}  // namespace

// Five messages with pauseCount 2 pause after the 2nd and the 4th but not after the 5th: two
// pauses and two reconnections. Each pause adds the Pausing, Resuming and Emailing status texts.
TEST_F(StatementMail, PausesAndReconnectsEverySoManyMessages)
{
    testmail::SmtpServer server({});
    StatementMailSettings s = settings(server.port());
    s.pauseCount = 2;
    QVector<StatementMailDebtor> debtors;
    for (int i = 1; i <= 5; ++i) debtors << debtor(QString("D%1").arg(i), QString("Debtor %1").arg(i), QString("d%1@example.test").arg(i));
    const StatementMailResult r = run(s, debtors);
    EXPECT_EQ(r.sent, 5);
    EXPECT_EQ(server.messages().size(), 5);
    EXPECT_EQ(pauses_, 2);
    EXPECT_EQ(r.log.filter("Email sending paused after 2 messages sent").size(), 2);
    EXPECT_EQ(r.log.filter("Attempting to reconnect to mail server...Done").size(), 2);
    EXPECT_TRUE(r.log.first().startsWith("Connecting to mail server at "));
    EXPECT_TRUE(r.log.first().endsWith("...Done"));
    EXPECT_EQ(r.log.filter("Emailing to (D3: Debtor 3) d3@example.test...Done").size(), 1);
    EXPECT_TRUE(r.log.last().startsWith("Disconnecting from mail server at "));
    const QStringList pause{"Pausing...", "Resuming...", "Emailing..."};
    EXPECT_EQ(status_.seen, QStringList({"Connecting to server...", "Emailing..."}) + pause + pause);
}

TEST_F(StatementMail, PlaceHoldersReachTheServer)
{
    testmail::SmtpServer server({});
    run(settings(server.port()), {debtor("ABC", "ABC Trading", "abc@example.test")});
    ASSERT_EQ(server.messages().size(), 1);
    const testmail::Part mailPart = testmail::parsePart(server.messages().first().data);
    // [daterange] becomes both dates as dd/MM/yyyy joined by "To".
    EXPECT_EQ(testmail::decodeHeader(mailPart.header("Subject")), "Statement 01/03/2024 To 31/03/2024 for ABC Trading");
    // A bracket that is never closed is left as it is.
    EXPECT_EQ(FillMailPlaceHolders("No holders [", "C", kFrom, kTo, "X", "Y"), "No holders [");
    EXPECT_EQ(FillMailPlaceHolders("Plain", "C", kFrom, kTo, "X", "Y"), "Plain");
}

// An invalid address and a missing PDF are both skipped without a message, and neither is counted
// as sent.
TEST_F(StatementMail, InvalidAddressesAndMissingFilesAreSkippedUncounted)
{
    testmail::SmtpServer server({});
    const StatementMailResult r = run(settings(server.port()), {debtor("A1", "One", "not an address"),
                                                                 debtor("A2", "Two", "two@example.test", false),
                                                                 debtor("A3", "Three", "three@example.test")});
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(shown_.isEmpty());
}

// The refused second debtor raises a single error, and the third debtor is not sent to, so only
// one message counts as sent.
TEST_F(StatementMail, ASendFailureStopsTheLaterDebtors)
{
    testmail::SmtpServer server({});
    const StatementMailResult r = run(settings(server.port()), {debtor("A1", "One", "one@example.test"),
                                                                 debtor("A2", "Two", QString("two") + testmail::kRefusedDomain),
                                                                 debtor("A3", "Three", "three@example.test")});
    EXPECT_EQ(r.sent, 1);
    ASSERT_EQ(shown_.size(), 1);
    EXPECT_TRUE(shown_.first().startsWith("Unable to send e-mail message - "));
    EXPECT_EQ(r.log.filter("Unable to send e-mail message - ").size(), 1);
    EXPECT_TRUE(r.attempted);
}

TEST_F(StatementMail, RefusedConnectionAndMailNotSetUp)
{
    int closedPort = 0;
    {
        testmail::SmtpServer gone({});
        closedPort = gone.port();
    }
    const StatementMailResult refused = run(settings(closedPort), {debtor("A1", "One", "one@example.test")});
    EXPECT_EQ(shown_, QStringList{"Unable to test connect to the mail server"});
    EXPECT_TRUE(refused.log.first().endsWith("...Error"));
    EXPECT_TRUE(refused.attempted);
    EXPECT_EQ(status_.seen, QStringList({"Connecting to server...", "Error"}));
    // The log is stored as one text, its lines joined with newlines, in prefer.emaillog.
    SaveStatementMailLog(refused.log);
    EXPECT_EQ(scalar("select emaillog from prefer").toString(), refused.log.join('\n'));

    shown_.clear();
    StatementMailSettings off = settings(closedPort);
    // A server of "-" counts as mail not set up: no connection is tried, no status is shown and
    // one warning is given.
    off.server = "-";
    const StatementMailResult notSetUp = run(off, {debtor("A1", "One", "one@example.test")});
    EXPECT_FALSE(notSetUp.attempted);
    EXPECT_TRUE(status_.seen.isEmpty());
    ASSERT_EQ(shown_.size(), 1);
    EXPECT_TRUE(shown_.first().startsWith("Emailing of PDF files cannot be carried out"));
}

TEST(StatementMailText, SummaryAndFileNames)
{
    // One file takes the singular form and leaves out the emailed part.
    EXPECT_EQ(StatementMailSummary(1, 0, 1), "1 PDF file exported successfully");
    EXPECT_EQ(StatementMailSummary(3, 2, 3), "3 PDF files exported and 2 out of 3 files emailed successfully");
    EXPECT_EQ(StatementPdfName("/c/pdffiles", QDate(2024, 3, 31), "ABC"), "/c/pdffiles/2024-03-31_ABC.pdf");
    // The slashes in a debtor code become underscores, so the file stays in the PDF folder.
    EXPECT_EQ(StatementPdfName("/c/pdffiles", QDate(2024, 3, 31), "A/../B"), "/c/pdffiles/2024-03-31_A_.._B.pdf");
}

// The debtors to mail: those who take statements by e-mail and have an
// address, once each however many rows they have, in the order of the rows.
TEST_F(StatementMail, TheDebtorsToMailAreThoseWithAnAddressWhoAskedOnceEach)
{
    sql("insert into ardata (arpcode, arpname) values ('MNO', 'MNO Enterprise'), ('PQR', 'PQR Trading')");
    sql("update ardata set arpstmtbyemail=True, arpemail='abc@example.test' where arpcode='ABC'");
    sql("update ardata set arpstmtbyemail=True, arpemail='' where arpcode='XYZ'");
    sql("update ardata set arpstmtbyemail=True, arpemail='mno@example.test' where arpcode='MNO'");
    sql("update ardata set arpstmtbyemail=False, arpemail='pqr@example.test' where arpcode='PQR'");
    // union all returns every debtor twice, so the test can show that a debtor with several rows
    // is mailed once.
    db::Query rows(QStringLiteral("MyData"),
                   QStringLiteral("select arpcode, arpname, arpemail, arpstmtbyemail from ardata union all "
                                  "select arpcode, arpname, arpemail, arpstmtbyemail from ardata order by 1"));
    const QVector<StatementMailDebtor> debtors = StatementMailDebtors(rows);
    // XYZ has an empty address and PQR does not take statements by e-mail, so only ABC and MNO
    // remain.
    ASSERT_EQ(debtors.size(), 2);
    EXPECT_EQ(debtors[0].code, "ABC");
    EXPECT_EQ(debtors[0].name, "ABC Trading");
    EXPECT_EQ(debtors[0].email, "abc@example.test");
    EXPECT_EQ(debtors[1].code, "MNO");
    EXPECT_EQ(debtors[1].email, "mno@example.test");
    // StatementMailDebtors leaves the query closed after reading it.
    EXPECT_FALSE(rows.active());
}
