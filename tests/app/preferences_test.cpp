// The preferences' checks, save and mail server test, headless.

#include "app/preferences.h"
#include "core/globals.h"
#include "services/opentables.h"
#include "services/tableupgrade.h"
#include "tests/platform/mail/smtpserver.h"
#include "tests/support/companyfixture.h"
#include "tests/support/saveoutcomes.h"

#include <QDir>
#include <QFile>

#include <map>

namespace {

// Fixture for the preferences checks and saves. Each test starts from an upgraded company whose
// preferences row exists, with four accounts of different kinds, mail switched off and user
// logging on.
class PreferencesTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        RunStructureUpgrade("MyData");    // the columns later versions added
        OpenTableList({"prefer"}, true);  // the default preferences row
        OpenTableList({"prefer"}, false);
        // One account of each kind the GL rule tests use: 500-000 is ordinary (GL), 300-000 is a
        // debtors' control (DL), 400-000 is a creditors' control (CL) and 200-000 is an asset
        // (AL).
        sql("insert into glac (glcode, glname, gltype) values ('500-000', 'SALES', 'GL')");
        sql("insert into glac (glcode, glname, gltype) values ('300-000', 'TRADE DEBTORS', 'DL')");
        sql("insert into glac (glcode, glname, gltype) values ('400-000', 'TRADE CREDITORS', 'CL')");
        sql("insert into glac (glcode, glname, gltype) values ('200-000', 'FIXED ASSETS', 'AL')");
        // With emailsvr set to '-', saves are not held back for a mail test, which the mail tests
        // show means no mail server. With loguser on, each successful save writes a CHGPREFER row
        // for logRows to count.
        sql("update prefer set emailsvr='-', loguser=True");
    }
    // Counts only CHGPREFER rows, so log rows written by the fixture or by other actions never
    // change the totals the tests compare.
    int logRows() { return scalar("select count(*) from userlog where action='CHGPREFER'").toInt(); }
};

// An empty reason means the box accepts the code. A code missing from glac, including the empty
// one, is refused as "Code is not valid" in every box kind.
TEST_F(PreferencesTest, GLCodeRuleByKindOfBox)
{
    struct Case {
        const char* code;
        GLBoxKind kind;
        const char* reason;
    } cases[] = {
        {"500-000", GLBoxKind::Ordinary, ""},
        {"300-000", GLBoxKind::Ordinary, "GL code cannot be an asset, debtors' or creditors' control code"},
        {"200-000", GLBoxKind::Ordinary, "GL code cannot be an asset, debtors' or creditors' control code"},
        {"300-000", GLBoxKind::DebtorsControl, ""},
        {"500-000", GLBoxKind::DebtorsControl, "GL code must be a debtors' control code"},
        {"400-000", GLBoxKind::CreditorsControl, ""},
        {"300-000", GLBoxKind::CreditorsControl, "GL code must be a creditors' control code"},
        {"999-999", GLBoxKind::Ordinary, "Code is not valid"},
        {"", GLBoxKind::Ordinary, "Code is not valid"},
    };
    // Each failure is tagged with the code so a broken row of the table can be found.
    for (const Case& c : cases) {
        QString name;
        EXPECT_EQ(CheckPreferGLCode(c.code, c.kind, name), QString(c.reason)) << c.code;
        // For an unknown code, the name output carries the same refusal text instead of an account
        // name.
        if (QString(c.reason) == "Code is not valid") {
            EXPECT_EQ(name, "Code is not valid");
        }
    }
    QString name;
    // A valid code fills the name output with the account's glname, here SALES.
    CheckPreferGLCode("500-000", GLBoxKind::Ordinary, name);
    EXPECT_EQ(name, "SALES");
}

TEST_F(PreferencesTest, FieldRules)
{
    // Empty, 0 and 3 to 300 are accepted, and surrounding spaces are ignored, as " 45 " shows. 1,
    // 2, 301, negatives and non-numbers are refused.
    for (const char* ok : {"", "0", "3", "300", " 45 "}) EXPECT_TRUE(CheckPreferReminderRefresh(ok).isEmpty()) << ok;
    for (const char* bad : {"1", "2", "301", "-3", "x"})
        EXPECT_EQ(CheckPreferReminderRefresh(bad), "Value is not valid") << bad;

    // Periods may repeat (60, 60 passes) but may not fall (60 then 50 fails).
    EXPECT_TRUE(CheckPreferAgeing({30, 60, 60, 120, 150}).isEmpty());
    EXPECT_EQ(CheckPreferAgeing({30, 60, 50, 120, 150}), "Ageing period is not in ascending order");

    const QDate jan(2024, 1, 1), dec(2024, 12, 31);
    // Equal start and end dates pass. A blank start or a blank end date is refused whichever flag
    // is passed.
    EXPECT_TRUE(CheckPreferDates(jan, dec, true).isEmpty());
    EXPECT_TRUE(CheckPreferDates(jan, jan, false).isEmpty());
    EXPECT_EQ(CheckPreferDates(dec, jan, false), "Ending date must be later than or equal to the starting date");
    EXPECT_EQ(CheckPreferDates(QDate(), dec, true), "Date cannot be blank");
    EXPECT_EQ(CheckPreferDates(jan, QDate(), false), "Date cannot be blank");

    // An empty address is allowed. One without a domain part is refused.
    EXPECT_TRUE(CheckPreferEmail("").isEmpty());
    EXPECT_TRUE(CheckPreferEmail("accounts@acme.com.my").isEmpty());
    EXPECT_EQ(CheckPreferEmail("accounts@"), "Email address is not valid");

    // An empty folder passes, an existing one passes, and a path that does not exist is refused.
    EXPECT_TRUE(CheckPreferBackupDir("").isEmpty());
    EXPECT_TRUE(CheckPreferBackupDir(folder_).isEmpty());
    EXPECT_EQ(CheckPreferBackupDir(folder_ + "/no such folder"), "Directory does not exist");

    // With 50 maximum lines and 100 to clear, each check reports the conflict from its own side.
    // Equal values pass.
    EXPECT_TRUE(CheckPreferMaxLines(100, 100).isEmpty());
    EXPECT_EQ(CheckPreferMaxLines(50, 100), "Maximum lines must be greater than or equal to the lines to clear");
    EXPECT_EQ(CheckPreferClearLines(50, 100), "Lines to clear must be less than or equal to the maximum lines");

    // With at most one batch ID per module, turning batching off passes. A second GT ID makes it
    // fail. Passing true is accepted even with two IDs.
    EXPECT_TRUE(CheckPreferBatches(false).isEmpty());
    sql("insert into batch (module, batchid) values ('GT', 'A1')");
    sql("insert into batch (module, batchid) values ('DI', 'B1')");
    EXPECT_TRUE(CheckPreferBatches(false).isEmpty());
    sql("insert into batch (module, batchid) values ('GT', 'A2')");
    EXPECT_EQ(CheckPreferBatches(false),
              "Batch processing cannot be turned off if more than one batch ID per module has been created");
    EXPECT_TRUE(CheckPreferBatches(true).isEmpty());
}

TEST_F(PreferencesTest, SaveWritesChangesRefreshesSettingsAndLogs)
{
    PreferencesEdit e = ReadPreferencesForEdit();
    // Only the fields set here differ from the stored row. glCodes are given as account codes and
    // are stored as glac record numbers, as the checks below show.
    e.values["decplaces"] = 3;
    e.values["fiscalmonth1"] = 4;
    e.values["currentyear"] = 2024;
    e.values["coadd1"] = "1 JALAN AMPANG";
    e.glCodes["defsales"] = "500-000";
    e.glCodes["defdrctrl"] = "300-000";
    e.barcodeType = "CODE39";
    ASSERT_EQ(SavePreferences(e, true), PreferencesSaveResult::Saved);

    // The save refreshes the settings it affects. Three decimal places give the format
    // "#,0.000;-#,0.000", and fiscal month 4 of 2024 gives a year starting 2024-04-01.
    EXPECT_EQ(Settings[slot::PriceDecimals].toInt(), 3);
    EXPECT_EQ(Settings[slot::PriceFormat].toString(), "#,0.000;-#,0.000");
    EXPECT_EQ(Settings[slot::FiscalYearStart].toDate(), QDate(2024, 4, 1));
    EXPECT_EQ(Settings[slot::BarcodeType].toString(), "CODE39");
    EXPECT_EQ(scalar("select coadd1 from prefer").toString(), "1 JALAN AMPANG");
    EXPECT_EQ(scalar("select defsales from prefer").toInt(),
              scalar("select record from glac where glcode='500-000'").toInt());
    EXPECT_EQ(scalar("select defdrctrl from prefer").toInt(),
              scalar("select record from glac where glcode='300-000'").toInt());
    EXPECT_EQ(logRows(), 1);

    // A save that turns loguser off writes no CHGPREFER row, and afterwards the LogUser setting is
    // off.
    SCOPED_TRACE("logging turned off by the save itself writes no row");
    PreferencesEdit off = ReadPreferencesForEdit();
    off.values["loguser"] = false;
    ASSERT_EQ(SavePreferences(off, false), PreferencesSaveResult::Saved);
    EXPECT_EQ(logRows(), 1);
    EXPECT_FALSE(Settings[slot::LogUser].toBool());
}

TEST_F(PreferencesTest, CountersMovedMeanwhileSurviveTheSave)
{
    // The edit is read while nextinvno is 10. The other workstation then moves it to 15, and the
    // save does not write the value it read back over that.
    sql("update prefer set nextinvno=10, nextrctno=20");
    PreferencesEdit e = ReadPreferencesForEdit();
    // Another workstation draws invoice numbers while the dialog is open.
    sql("update prefer set nextinvno=15");
    e.values["nextrctno"] = 500;  // the user sets the receipt counter only
    // A second changed field, so the save writes more than the counter the user typed.
    e.values["cofax"] = "03-1234";
    ASSERT_EQ(SavePreferences(e, false), PreferencesSaveResult::Saved);
    EXPECT_EQ(scalar("select nextinvno from prefer").toInt(), 15);
    EXPECT_EQ(scalar("select nextrctno from prefer").toInt(), 500);
}

// Another workstation's lock or maintenance job, or an engine failure: the
// window's text and why, as a warning; only the failure is logged.
TEST_F(PreferencesTest, FailedSaveRollsBackKeepsSettingsAndSaysWhy)
{
    // Counts diagnostics entries in the data folder. The settings are set first so each case can
    // show that a failed save leaves them as they were.
    testsupport::DiagnosticsLog log(DataDir);
    Settings[slot::PriceDecimals] = 2;
    Settings[slot::LogUser] = true;
    // For each way a save can be stopped, the stop is held only inside the inner block. It is
    // lifted before the table and settings are read.
    for (const testsupport::SaveStop& c : testsupport::saveStops()) {
        SCOPED_TRACE(c.name);
        prompter_.clear();
        PreferencesEdit e = ReadPreferencesForEdit();
        e.values["decplaces"] = 4;
        e.values["coadd1"] = "CHANGED";
        {
            testsupport::StoppedSaves stop(c, DataDir, conn(), "userlog");
            EXPECT_EQ(SavePreferences(e, false), PreferencesSaveResult::Failed);
        }
        // Exactly one message, a warning, giving the fixed text and then the stop's own words.
        ASSERT_EQ(prompter_.records().size(), 1);
        EXPECT_EQ(prompter_.records().first().message.kind, ui::MessageKind::Warning);
        EXPECT_EQ(prompter_.messages().value(0),
                  "The preferences could not be saved at this time. Please try again later.\n" + c.message);
        // Nothing from the edit is stored and PriceDecimals stays 2, so the settings are not
        // refreshed from values that were never saved.
        EXPECT_NE(scalar("select coadd1 from prefer").toString(), "CHANGED");
        EXPECT_NE(scalar("select decplaces from prefer").toInt(), 4);
        EXPECT_EQ(Settings[slot::PriceDecimals].toInt(), 2);
        EXPECT_TRUE(Settings[slot::LogUser].toBool());
        // Only a stop whose outcome is Failed leaves a diagnostics entry. Locks and maintenance
        // jobs leave none.
        EXPECT_EQ(log.entries(), c.outcome == SaveOutcome::Failed ? 1 : 0);
    }
    EXPECT_TRUE(log.text().contains("SavePreferences"));
}

// A text longer than its field keeps is never cut by the save: the save is
// refused, naming the field and its size, and nothing is written.
TEST_F(PreferencesTest, ATextLongerThanItsFieldIsRefusedNotCut)
{
    // The text is 54 characters and the coadd1 field keeps 50.
    const QString address = QStringLiteral("Lot 12, Jalan Perindustrian 5, Malaysia (Ibu Pejabat).");  // 54 characters
    PreferencesEdit e = ReadPreferencesForEdit();
    e.values["coadd1"] = address;
    // The fax change proves the whole save is refused: not even a field that fits is written.
    e.values["cofax"] = "03-1234";
    prompter_.clear();
    EXPECT_EQ(SavePreferences(e, false), PreferencesSaveResult::Failed);
    ASSERT_EQ(prompter_.records().size(), 1);
    EXPECT_EQ(prompter_.records().first().message.kind, ui::MessageKind::Warning);
    EXPECT_EQ(prompter_.messages().value(0),
              "The preferences have not been saved. The text for \"coadd1\" has 54 characters; the field keeps 50.");
    EXPECT_NE(scalar("select cofax from prefer").toString(), "03-1234");
    // A refused save writes no CHGPREFER row.
    EXPECT_EQ(logRows(), 0);
    // Cut to what the field keeps, it saves.
    e.values["coadd1"] = address.left(50);
    // Exactly 50 characters fits and is stored unchanged.
    EXPECT_EQ(SavePreferences(e, false), PreferencesSaveResult::Saved);
    EXPECT_EQ(scalar("select coadd1 from prefer").toString(), address.left(50));
}

// Each numbering row whose prefix, digits and suffix make a number longer
// than its documents keep is refused, naming the kind; nothing is written.
// One that fits saves.
TEST_F(PreferencesTest, ANumberingThatCannotFitItsDocumentsIsRefused)
{
    // Maps each numbering stem to the kind named in its refusal. The ord stem is absent on purpose
    // and is handled in the loop.
    const std::map<QString, QString> kinds = {
        {"rct", "receipt"},
        {"jv", "journal voucher"},
        {"pc", "petty cash voucher"},
        {"pv", "payment voucher"},
        {"ot", "other voucher"},
        {"inv", "sales invoice"},
        {"cn", "debtors' credit note"},
        {"dn", "debtors' debit note"},
        {"qt", "quotation"},
        {"csn", "consignment delivery"},
        {"csnsale", "debtors' consignment sale"},
        {"csnretn", "debtors' consignment return"},
        {"cdn", "creditors' debit note"},
        {"po", "purchase order"},
        {"csncretn", "creditors' consignment return"},
        {"csncsale", "creditors' consignment sale"},
        {"sa", "stock adjustment"},
    };
    // Counts refusals so the end of the test can show that every mapped stem appears among
    // PreferNumberingRows.
    int refused = 0;
    for (const PreferNumberingRow& row : PreferNumberingRows()) {
        const QString stem = row.stem;
        SCOPED_TRACE(row.stem);
        const auto kind = kinds.find(stem);
        PreferencesEdit e = ReadPreferencesForEdit();
        // A 10-character prefix, 5 padding digits and a 10-character suffix make 25 characters,
        // over the 20 allowed.
        e.values[stem + "prefix"] = "ABCDEFGHIJ";
        e.values[stem + "suffix"] = "KLMNOPQRST";
        e.values[stem + "lpad"] = 5;
        // A different fax per row gives each successful save a change to log. The final log count
        // therefore equals the number of rows: one saved save per row, since refusals log nothing.
        e.values["cofax"] = "FAX " + stem;
        prompter_.clear();
        // ord saves even at 25 characters.
        if (kind == kinds.end()) {
            // Sales orders: no routine draws their numbers.
            EXPECT_EQ(stem, "ord");
            EXPECT_EQ(SavePreferences(e, false), PreferencesSaveResult::Saved);
            continue;
        }
        ++refused;
        const QString reason = "The " + kind->second +
                               " number (a prefix of 10 characters, 5 digits and a suffix of 10 characters) would "
                               "have 25 characters; it can have at most 20. Shorten the prefix or suffix, or use "
                               "fewer digits.";
        // With next number 1 and padding 5, five digits are counted. The message then does not
        // mention the next number and suggests fewer digits, unlike the case at 851.
        EXPECT_EQ(CheckPreferNumbering(stem, "ABCDEFGHIJ", 1, 5, "KLMNOPQRST"), reason);
        EXPECT_EQ(SavePreferences(e, false), PreferencesSaveResult::NumberTooLong);
        EXPECT_EQ(prompter_.messages(), QStringList{"The preferences have not been saved. " + reason});
        EXPECT_EQ(prompter_.records().value(0).message.kind, ui::MessageKind::Warning);
        // The save records which row it refused and why in the edit itself. A later successful
        // save clears both.
        EXPECT_EQ(e.refusedNumbering, stem);
        EXPECT_EQ(e.refusedNumberingReason, reason);
        EXPECT_NE(scalar("select " + stem + "suffix from prefer").toString(), "KLMNOPQRST");
        EXPECT_NE(scalar("select cofax from prefer").toString(), "FAX " + stem);

        // 5 + 5 digits + 10: it fits.
        e.values[stem + "prefix"] = "ABCDE";
        // With a 5-character prefix the total is 5 + 5 + 10 = 20, which fits, so the save goes
        // through silently and stores the suffix.
        prompter_.clear();
        EXPECT_EQ(SavePreferences(e, false), PreferencesSaveResult::Saved);
        EXPECT_TRUE(prompter_.messages().isEmpty());
        EXPECT_TRUE(e.refusedNumbering.isEmpty());
        EXPECT_EQ(scalar("select " + stem + "suffix from prefer").toString(), "KLMNOPQRST");
    }
    // Every mapped kind was refused once.
    EXPECT_EQ(refused, int(kinds.size()));
    EXPECT_EQ(logRows(), int(PreferNumberingRows().size()));
}

// The digits judged are those the next number takes: a counter grown past
// its padding takes more. A counter the dialog left alone is judged as
// stored when saving, as another workstation may have moved it on.
TEST_F(PreferencesTest, ANumberingIsJudgedByTheNextNumber)
{
    // INVOICE has 7 characters, /KL-HQ has 6, and 999999 fills the padding of 6: 19 characters.
    sql("update prefer set invprefix='INVOICE', invsuffix='/KL-HQ', invlpad=6, nextinvno=999999");
    PreferencesEdit e = ReadPreferencesForEdit();
    EXPECT_TRUE(CheckPreferNumbering("inv", "INVOICE", 999999, 6, "/KL-HQ").isEmpty());  // 7 + 6 + 6 = 19
    // 9999999 needs 7 digits, beyond the padding of 6. With a 7-character suffix the total is 7 +
    // 7 + 7 = 21. The message names the next number and offers no fewer-digits advice.
    EXPECT_EQ(CheckPreferNumbering("inv", "INVOICE", 9999999, 6, "/KL-HQ/"),
              "The sales invoice number (a prefix of 7 characters, 7 digits for the next number 9999999 and a suffix "
              "of 7 characters) would have 21 characters; it can have at most 20. Shorten the prefix or suffix.");

    // Another workstation draws the millionth invoice meanwhile: the same
    // suffix now makes 21 characters.
    sql("update prefer set nextinvno=1000000");
    // The edit still holds nextinvno 999999, but since the dialog left that field alone the stored
    // 1000000 is judged: 7 + 7 + 7 = 21, refused.
    e.values["invsuffix"] = "/KL-HQ1";
    EXPECT_EQ(SavePreferences(e, false), PreferencesSaveResult::NumberTooLong);
    EXPECT_EQ(e.refusedNumbering, "inv");
    EXPECT_EQ(scalar("select invsuffix from prefer").toString(), "/KL-HQ");

    SCOPED_TRACE("the counter typed is the one judged");
    // The counter typed now, 999998, is judged: 7 + 6 + 7 = 20, so both the suffix and the counter
    // are stored.
    e.values["nextinvno"] = 999998;
    EXPECT_EQ(SavePreferences(e, false), PreferencesSaveResult::Saved);
    EXPECT_EQ(scalar("select invsuffix from prefer").toString(), "/KL-HQ1");
    EXPECT_EQ(scalar("select nextinvno from prefer").toInt(), 999998);
}

TEST_F(PreferencesTest, EmailParametersWantATestBeforeSaving)
{
    // A real server name with emailtested off. Saving with true is then held back with the test
    // message, and nothing is written or logged.
    sql("update prefer set emailsvr='mail.acme.test', emailtested=False");
    PreferencesEdit e = ReadPreferencesForEdit();
    e.values["coadd1"] = "NEW ADDRESS";
    EXPECT_EQ(SavePreferences(e, true), PreferencesSaveResult::EmailTestNeeded);
    EXPECT_EQ(prompter_.messages().value(0),
              "One or more fields for email parameters have been changed. Please "
              "click the Test button to verify.");
    EXPECT_NE(scalar("select coadd1 from prefer").toString(), "NEW ADDRESS");
    EXPECT_EQ(logRows(), 0);

    SCOPED_TRACE("nothing changed: no question, the save goes through");
    // The same edit saved with false asks nothing and goes through.
    EXPECT_EQ(SavePreferences(e, false), PreferencesSaveResult::Saved);

    SCOPED_TRACE("after a successful test the flag is stored");
    // With emailTested set on the edit, the save with true passes and stores the flag.
    e.emailTested = true;
    EXPECT_EQ(SavePreferences(e, true), PreferencesSaveResult::Saved);
    EXPECT_TRUE(scalar("select emailtested from prefer").toBool());
}

// Writes the test certificate to ca.pem in the company folder and points PreferMailTrustFile at
// it. TearDown clears the path before the parent fixture tears down.
class PreferencesMailTest : public PreferencesTest {
protected:
    void SetUp() override
    {
        PreferencesTest::SetUp();
        QFile f(folder_ + "/ca.pem");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cert_.pem());
        f.close();
        PreferMailTrustFile = f.fileName();
    }
    void TearDown() override
    {
        PreferMailTrustFile.clear();
        PreferencesTest::TearDown();
    }
    // Mail fields aimed at the local test server. Only the port, the secure flag and the password
    // vary between cases.
    QVariantMap valuesFor(int port, bool secure, const QString& password = "Pa55 word")
    {
        return {{"emailsvr", "127.0.0.1"},
                {"emailport", port},
                {"emailname", "clerk"},
                {"emailpass", password},
                {"emailsecure", secure}};
    }
    testmail::Certificate cert_;
};

// The server's TLS mode against the secure flag. Without secure, STARTTLS is used when the server
// offers it. With secure, a STARTTLS port fails.
TEST_F(PreferencesMailTest, ConnectionTestAgainstALocalServer)
{
    struct Case {
        testmail::Tls tls;
        bool secure;
        bool ok;
        const char* what;
    } cases[] = {
        {testmail::Tls::None, false, true, "plain"},
        {testmail::Tls::StartTls, false, true, "STARTTLS taken when the server offers it"},
        {testmail::Tls::OnConnect, true, true, "TLS on connect"},
        {testmail::Tls::StartTls, true, false, "secure connection against a STARTTLS port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testmail::ServerOptions o;
        o.tls = c.tls;
        o.certificate = &cert_;
        testmail::SmtpServer server(o);
        prompter_.clear();
        // The flag starts opposite to the expected outcome, so the check below proves the call set
        // it.
        bool tested = !c.ok;
        // The call returns true in each case here, whether the connection worked or not. Success
        // shows only in tested and in the message.
        EXPECT_TRUE(TestPreferMailConnection(valuesFor(server.port(), c.secure), tested));
        EXPECT_EQ(tested, c.ok);
        const QString shown = prompter_.messages().value(0);
        if (c.ok) {
            EXPECT_EQ(shown, "Test connection to the mail server successfully carried out");
        } else {
            EXPECT_TRUE(shown.startsWith("Unable to test connect to the mail server")) << shown.toStdString();
        }
    }
}

TEST_F(PreferencesMailTest, WrongPasswordOrSilentServerFails)
{
    {
        testmail::ServerOptions o;
        o.tls = testmail::Tls::OnConnect;
        o.certificate = &cert_;
        testmail::SmtpServer server(o);
        bool tested = true;
        // Wrong credentials over TLS clear tested and give the failure message.
        TestPreferMailConnection(valuesFor(server.port(), true, "wrong"), tested);
        EXPECT_FALSE(tested);
        EXPECT_TRUE(prompter_.messages().value(0).startsWith("Unable to test connect to the mail server"));
    }
    {
        // A port that accepts the connection and never greets.
        prompter_.clear();
        // The address is zeroed, so the socket binds to a port the system picks on loopback. It
        // listens but never accepts or greets, and getsockname reads back the chosen port.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd, 1);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        const QVariantMap v = valuesFor(ntohs(addr.sin_port), false);
        // Secure off maps to taking STARTTLS only when the server offers it.
        EXPECT_EQ(PreferMailSettings(v).security, mail::Security::StartTlsWhenOffered);
        // The timeout is lowered to 2 seconds so the silent port fails quickly, and is set back to
        // 20 afterwards.
        PreferMailTimeoutSeconds = 2;
        bool tested = true;
        EXPECT_TRUE(TestPreferMailConnection(v, tested));
        PreferMailTimeoutSeconds = 20;
        EXPECT_FALSE(tested);
        EXPECT_TRUE(prompter_.messages().value(0).startsWith("Unable to test connect to the mail server"));
        // Closed only after the test connection has given up.
        close(fd);
    }
    {
        SCOPED_TRACE("server \"-\": nothing happens");
        prompter_.clear();
        bool tested = true;
        // Server "-" returns false, leaves tested untouched and shows no message.
        EXPECT_FALSE(TestPreferMailConnection({{"emailsvr", "-"}}, tested));
        EXPECT_TRUE(tested);
        EXPECT_TRUE(prompter_.messages().isEmpty());
    }
}

}  // namespace
