/*
 * Runs the mail client against the in-process SmtpServer in each TLS mode and checks two things:
 * the client's Result, and what the server recorded (commands with their TLS state, connection
 * counts and received messages). The suite makes one self-signed certificate and writes it to a CA
 * file. Every settingsFor() points the client at that file, so handshakes are trusted unless a
 * test clears caFile. Each test builds its own server, and that server's destructor stops its
 * thread when the test's scope ends. Received data is parsed back with testmail::parsePart to
 * check headers, parts and decoded bodies.
 */
#include "platform/mail/smtp.h"

#include "tests/platform/mail/mimereader.h"
#include "tests/platform/mail/smtpserver.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

using testmail::Certificate;
using testmail::ServerOptions;
using testmail::SmtpServer;
using testmail::Tls;

namespace {

class SmtpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One certificate and one folder serve every test in the suite; TearDownTestSuite deletes
        // both.
        certificate_ = new Certificate;
        folder_ = new testsupport::TempFolder;
        // The PEM written here is the file caFile names, which lets the client trust the
        // self-signed server certificate. QFile closes the file when f leaves scope, so the file
        // is complete before any test runs.
        QFile f(caFile());
        ASSERT_TRUE(certificate_->valid());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(certificate_->pem());
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        delete certificate_;
    }
    static QString caFile() { return folder_->path() + "/ca.pem"; }

    static ServerOptions serverOptions(Tls tls)
    {
        ServerOptions o;
        o.tls = tls;
        o.certificate = certificate_;
        return o;
    }

    // The settings the preferences would give for that server.
    static mail::ServerSettings settingsFor(const SmtpServer& server, mail::Security security)
    {
        mail::ServerSettings s;
        s.host = "127.0.0.1";
        s.port = server.port();
        // The user name and password match the defaults of ServerOptions, so the server's login
        // succeeds unless a test changes one side.
        s.userName = "clerk";
        s.password = "Pa55 word";
        s.security = security;
        s.caFile = caFile();
        // The server answers at once: a wait this long is reached only by
        // a hang, never by a loaded machine's slow handshake.
        s.timeoutSeconds = 300;
        return s;
    }

    static mail::Security securityOf(Tls tls)
    {
        switch (tls) {
            case Tls::None:
                return mail::Security::None;
            case Tls::OnConnect:
                return mail::Security::TlsOnConnect;
            case Tls::StartTls:
                return mail::Security::StartTls;
        }
        // Reached only by a value outside the three enumerators.
        return mail::Security::None;
    }

    static inline Certificate* certificate_ = nullptr;
    static inline testsupport::TempFolder* folder_ = nullptr;
};

// Every mode of the test server, in the order the loops try them.
const Tls kAllModes[] = {Tls::None, Tls::OnConnect, Tls::StartTls};

TEST_F(SmtpTest, ConnectionTestLogsInAndQuitsInEveryMode)
{
    for (Tls tls : kAllModes) {
        SCOPED_TRACE(static_cast<int>(tls));
        // A fresh server for each mode, so its command log holds only this mode's connection.
        SmtpServer server(serverOptions(tls));
        const mail::Result r = mail::testConnection(settingsFor(server, securityOf(tls)));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.error.isEmpty());

        const QList<testmail::Command> commands = server.commands();
        ASSERT_FALSE(commands.isEmpty());
        EXPECT_EQ(commands.first().verb, "EHLO");
        // Exactly one login, whichever mechanism the client picks; the server records AUTH
        // together with its mechanism.
        EXPECT_EQ(server.count("AUTH LOGIN") + server.count("AUTH PLAIN"), 1);
        EXPECT_EQ(commands.last().verb, "QUIT");
        EXPECT_EQ(server.count("MAIL"), 0);  // a test sends nothing
        for (const testmail::Command& c : commands) {
            // The login never travels in the clear once TLS is asked for.
            const bool mustBeTls = tls == Tls::OnConnect || (tls == Tls::StartTls && c.verb.startsWith("AUTH"));
            if (mustBeTls) {
                EXPECT_TRUE(c.overTls) << c.verb.constData();
            }
            if (tls == Tls::None) {
                EXPECT_FALSE(c.overTls);
            }
        }
        if (tls == Tls::StartTls) {
            EXPECT_EQ(server.count("STARTTLS"), 1);
        }
    }
}

TEST_F(SmtpTest, StartTlsWhenOfferedEncryptsWheneverTheServerCan)
{
    for (Tls tls : {Tls::None, Tls::StartTls}) {
        SCOPED_TRACE(static_cast<int>(tls));
        SmtpServer server(serverOptions(tls));
        // Against a plain server, no STARTTLS is sent and the login goes unencrypted. Against a
        // STARTTLS server, the client upgrades before AUTH.
        const mail::Result r = mail::testConnection(settingsFor(server, mail::Security::StartTlsWhenOffered));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(server.count("STARTTLS"), tls == Tls::StartTls ? 1 : 0);
        for (const testmail::Command& c : server.commands()) {
            if (c.verb.startsWith("AUTH")) {
                EXPECT_EQ(c.overTls, tls == Tls::StartTls);
            }
        }
    }
}

TEST_F(SmtpTest, WrongPasswordReportsTheServersReply)
{
    for (Tls tls : kAllModes) {
        SCOPED_TRACE(static_cast<int>(tls));
        SmtpServer server(serverOptions(tls));
        mail::ServerSettings s = settingsFor(server, securityOf(tls));
        // Differs from the server's password only in the case of its first letter.
        s.password = "pa55 word";
        const mail::Result r = mail::testConnection(s);
        EXPECT_FALSE(r.ok);
        // The error is the server's reply line word for word.
        EXPECT_EQ(r.error, "535 5.7.8 Authentication credentials invalid");
    }
}

TEST_F(SmtpTest, SecurityTheServerCannotMatchFails)
{
    {
        SCOPED_TRACE("STARTTLS asked, server offers none: no fall-back to plain");
        SmtpServer server(serverOptions(Tls::None));
        const mail::Result r = mail::testConnection(settingsFor(server, mail::Security::StartTls));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        // No AUTH at all shows that the client stopped rather than logging in over plain text.
        EXPECT_EQ(server.count("AUTH LOGIN") + server.count("AUTH PLAIN"), 0);
    }
    {
        SCOPED_TRACE("plain asked, server offers the login only after STARTTLS: not taken as logged in");
        SmtpServer server(serverOptions(Tls::StartTls));
        // Before STARTTLS the server advertises no AUTH, so a plain client cannot log in and must
        // report failure instead of success without a login.
        const mail::Result r = mail::testConnection(settingsFor(server, mail::Security::None));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(server.count("AUTH LOGIN") + server.count("AUTH PLAIN"), 0);
    }
    {
        SCOPED_TRACE("TLS on connect against a port greeting in plain text");
        SmtpServer server(serverOptions(Tls::StartTls));
        const mail::Result r = mail::testConnection(settingsFor(server, mail::Security::TlsOnConnect));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
    }
    {
        SCOPED_TRACE("certificate not trusted by the system's CA store");
        SmtpServer server(serverOptions(Tls::OnConnect));
        mail::ServerSettings s = settingsFor(server, mail::Security::TlsOnConnect);
        // With the CA file cleared, only the system's store is left, and it does not hold the
        // certificate made for this run.
        s.caFile.clear();
        const mail::Result r = mail::testConnection(s);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains("certificate", Qt::CaseInsensitive)) << r.error.toStdString();
        // The handshake fails before any command is read, so the server records none.
        EXPECT_TRUE(server.commands().isEmpty());
    }
}

// A server that never answers ends the test with the time-out set (one
// second here; the default is 30 s): the connection fails as timed out.
TEST_F(SmtpTest, ServerThatDoesNotAnswerFailsWithItsOwnTimeout)
{
    mail::ServerSettings s;
    s.host = "127.0.0.1";
    s.userName = "clerk";
    s.password = "x";
    s.caFile = caFile();
    // One second keeps the test short; the assertion below checks that this is not the default.
    s.timeoutSeconds = 1;
    ASSERT_EQ(mail::ServerSettings().timeoutSeconds, 30);
    {
        SCOPED_TRACE("nobody listens");
        // The port was bound and then released, so the connect is refused and the error speaks of
        // connecting.
        s.port = testmail::closedPort();
        const mail::Result r = mail::testConnection(s);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains("connect", Qt::CaseInsensitive)) << r.error.toStdString();
    }
    // The listen queue completes the TCP connect, so only the wait for a greeting or a TLS reply
    // can end the attempt.
    testmail::SilentPort silent;
    s.port = silent.port();
    // In both modes the client is left waiting: in plain mode for the 220 greeting, and with TLS
    // on connect for the handshake reply.
    for (mail::Security security : {mail::Security::None, mail::Security::TlsOnConnect}) {
        SCOPED_TRACE("accepts but never greets");
        s.security = security;
        const mail::Result r = mail::testConnection(s);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains("timeout", Qt::CaseInsensitive) || r.error.contains("timed out", Qt::CaseInsensitive))
            << r.error.toStdString();
    }
}

TEST_F(SmtpTest, TlsBelowVersion12IsRefused)
{
    ServerOptions o = serverOptions(Tls::OnConnect);
    o.maxTlsVersion = TLS1_1_VERSION;
    SmtpServer server(o);
    // Probes whether this server can really negotiate 1.1. The probe sends no SMTP command, so the
    // command log stays empty for the check below.
    if (!testmail::handshakeSucceeds(server.port(), TLS1_1_VERSION)) {
        GTEST_SKIP() << "this OpenSSL cannot offer TLS 1.1 at all";
    }
    // The client must refuse the handshake, so no EHLO or later command is recorded.
    const mail::Result r = mail::testConnection(settingsFor(server, mail::Security::TlsOnConnect));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(server.commands().isEmpty());
}

QByteArray pdfBytes()
{
    // A PDF head and every byte value, with line ends and a lone dot that
    // SMTP transparency must carry through untouched.
    QByteArray b = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n\r\n.\r\n";
    // 3000 random bytes, different on each run, so the attachment carries arbitrary binary
    // content; the comparison below uses these same bytes.
    for (int i = 0; i < 3000; ++i) b += static_cast<char>(QRandomGenerator::global()->bounded(256));
    return b + "\n%%EOF\n";
}

TEST_F(SmtpTest, SentMessageArrivesWithHeadersBodiesAndAttachment)
{
    SmtpServer server(serverOptions(Tls::StartTls));
    testsupport::TempFolder folder;
    // The base name of this file is what the attachment's filename parameter must carry.
    const QString pdfPath = folder.path() + "/2024-03-31_A001.pdf";
    const QByteArray pdf = pdfBytes();
    {
        QFile f(pdfPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
    }

    mail::Message m;
    m.from = mail::parseAddress("Syarikat Maju Sdn Bhd <accounts@maju.test>");
    m.to = {{"Ahmad bin Ali", "ahmad@customer.test"}, {"", "office@customer.test"}};
    m.cc = {{"Siti \"Finance\" Ong", "siti@customer.test"}};
    m.bcc = {{"Archive", "archive@maju.test"}};
    // Long and non-ASCII, so it needs several encoded words and folding.
    m.subject = QString::fromUtf8(
        "Statement 01/03/2024 To 31/03/2024 for Kedai Café Ünïcode — a subject long enough "
        "to need more than one encoded word");
    // The text holds a lone dot line, trailing spaces, a line over 76 characters containing an
    // equals sign, and non-ASCII characters. The transfer encoding must bring all of these back
    // unchanged.
    const QString text = QString::fromUtf8(
        "Dear Sir,\n\nPlease find attached your statement.\n.\nA line that ends in spaces   \n"
        "A very long line without any break that goes on and on past the seventy-six characters a "
        "quoted-printable line may hold = and has an equals sign\nRM 1,234.50 — terima kasih\n");
    m.text = text;
    m.html = "<p>Please find attached your <b>statement</b>.</p>";
    m.mailer = "Statement mailer";
    ASSERT_TRUE(mail::attachFile(m, pdfPath).ok);

    const mail::Result r = mail::sendMessage(settingsFor(server, mail::Security::StartTls), m);
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    const QList<testmail::Received> received = server.messages();
    ASSERT_EQ(received.size(), 1);
    const testmail::Received& got = received.first();
    // The envelope sender is the MAIL argument cut by pathOf, angle brackets included.
    EXPECT_EQ(got.from, "<accounts@maju.test>");
    // Envelope recipients come in To, Cc, Bcc order and include the Bcc address, which a check
    // below requires to be absent from the data.
    EXPECT_EQ(got.recipients, (QList<QByteArray>{"<ahmad@customer.test>", "<office@customer.test>",
                                                 "<siti@customer.test>", "<archive@maju.test>"}));

    const testmail::Part msg = testmail::parsePart(got.data);
    EXPECT_EQ(testmail::decodeHeader(msg.header("From")), "\"Syarikat Maju Sdn Bhd\" <accounts@maju.test>");
    EXPECT_EQ(testmail::decodeHeader(msg.header("To")),
              "\"Ahmad bin Ali\" <ahmad@customer.test>, <office@customer.test>");
    // Compared without decodeHeader: an ASCII name needs no encoded word, only quoting, with its
    // inner quotes escaped.
    EXPECT_EQ(msg.header("Cc"), "\"Siti \\\"Finance\\\" Ong\" <siti@customer.test>");
    EXPECT_EQ(testmail::decodeHeader(msg.header("Subject")), m.subject);
    EXPECT_EQ(msg.header("X-Mailer"), "Statement mailer");
    EXPECT_FALSE(msg.header("Date").isEmpty());
    EXPECT_FALSE(msg.header("Message-ID").isEmpty());
    EXPECT_FALSE(got.data.contains("archive@maju.test")) << "a Bcc address must not reach the headers";
    // The 78-character limit holds on every line of the data, headers and encoded bodies alike.
    for (const QByteArray& line : got.data.split('\n')) {
        EXPECT_LE(line.size(), 78) << line.constData();
    }

    ASSERT_TRUE(msg.header("Content-Type").startsWith("multipart/mixed"));
    ASSERT_EQ(msg.parts.size(), 2);
    // Expected layout: multipart/mixed holding a multipart/alternative with the plain and HTML
    // texts, followed by the attachment.
    const testmail::Part& alternative = msg.parts[0];
    ASSERT_TRUE(alternative.header("Content-Type").startsWith("multipart/alternative"));
    ASSERT_EQ(alternative.parts.size(), 2);
    EXPECT_TRUE(alternative.parts[0].header("Content-Type").startsWith("text/plain; charset=UTF-8"));
    // The plain part decodes to the original text with every LF turned into CRLF.
    EXPECT_EQ(QString::fromUtf8(alternative.parts[0].decoded()), QString(text).replace("\n", "\r\n"));
    EXPECT_TRUE(alternative.parts[1].header("Content-Type").startsWith("text/html"));
    EXPECT_EQ(alternative.parts[1].decoded(), m.html.toUtf8());

    const testmail::Part& attachment = msg.parts[1];
    EXPECT_TRUE(attachment.header("Content-Type").startsWith("application/pdf"));
    EXPECT_TRUE(attachment.header("Content-Disposition").startsWith("attachment"));
    EXPECT_EQ(attachment.param("Content-Disposition", "filename"), "2024-03-31_A001.pdf");
    // The decoded attachment must equal the bytes written to the file, byte for byte.
    EXPECT_EQ(attachment.decoded(), pdf);
}

TEST_F(SmtpTest, SessionLogsInOnceForARunOfMessages)
{
    SmtpServer server(serverOptions(Tls::StartTls));
    mail::Message m;
    m.from = {"Accounts", "accounts@maju.test"};
    m.subject = "Statement";
    m.text = "Attached.";
    {
        // One session for a run of messages: open() logs in once, and each send reuses that
        // connection.
        mail::Session session(settingsFor(server, mail::Security::StartTls));
        ASSERT_TRUE(session.open().ok);
        for (const char* to : {"a@customer.test", "b@customer.test", "c@customer.test"}) {
            m.to = {{"", to}};
            const mail::Result r = session.send(m);
            EXPECT_TRUE(r.ok) << r.error.toStdString();
        }
        // No QUIT while the session stays open shows that the three sends shared one connection.
        EXPECT_EQ(server.count("QUIT"), 0);

        // A refused recipient fails that message with the server's reply.
        m.to = {{"", "nobody@refused.test"}};
        // The server refuses any recipient at refused.test, and the session must stay usable
        // afterwards.
        const mail::Result refused = session.send(m);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.error, "550 5.1.1 <nobody@refused.test>: Recipient address rejected: User unknown");

        // Disconnect and reconnect, as after a pause in a long run.
        session.close();
        EXPECT_EQ(server.count("QUIT"), 1);
        m.to = {{"", "d@customer.test"}};
        EXPECT_TRUE(session.send(m).ok);
    }
    // Four messages, not five, because the server stores one at each DATA and the refused message
    // never reached DATA. Two connections and two logins mean one login per connect. The second
    // QUIT came when the session left scope.
    EXPECT_EQ(server.messages().size(), 4);
    EXPECT_EQ(server.connections(), 2);
    EXPECT_EQ(server.count("AUTH LOGIN") + server.count("AUTH PLAIN"), 2);
    EXPECT_EQ(server.count("QUIT"), 2);
}

TEST_F(SmtpTest, MessageWithoutRecipientIsRefusedBeforeConnecting)
{
    SmtpServer server(serverOptions(Tls::None));
    mail::Message m;
    m.from = {"", "accounts@maju.test"};
    // The only recipient is a Bcc with an empty address, so there is nobody to send to.
    m.bcc = {{"", ""}};
    const mail::Result r = mail::sendMessage(settingsFor(server, mail::Security::None), m);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // The message was refused before any connection was made.
    EXPECT_EQ(server.connections(), 0);
}

// A CR or LF in an envelope address would reach the server as a command of
// its own: any address holding a control character is refused before the
// connection is made, the message naming it.
TEST_F(SmtpTest, AddressWithAControlCharacterIsRefusedBeforeConnecting)
{
    SmtpServer server(serverOptions(Tls::None));
    enum Where { From, To, Cc, Bcc };
    // Each case puts one bad address into one field of an otherwise valid message. shown is the
    // same address with its control characters written as escapes, which is how the error message
    // must show it.
    const struct {
        Where where;
        const char* address;
        const char* shown;
    } cases[] = {
        {To, "ahmad@customer.test>\r\nRCPT TO:<evil@x", "ahmad@customer.test>\\r\\nRCPT TO:<evil@x"},
        {Cc, "siti@customer.test\nRCPT TO:<evil@x>", "siti@customer.test\\nRCPT TO:<evil@x>"},
        {Bcc, "archive@maju.test\r", "archive@maju.test\\r"},
        {To, "tab\t@customer.test", "tab\\t@customer.test"},
        {To, "nul\x01@customer.test", "nul\\x01@customer.test"},
        {From, "accounts@maju.test>\r\nRSET\r\nMAIL FROM:<boss@maju.test",
         "accounts@maju.test>\\r\\nRSET\\r\\nMAIL FROM:<boss@maju.test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        mail::Message m;
        m.from = {"Accounts", "accounts@maju.test"};
        m.to = {{"", "office@customer.test"}};
        m.subject = "Statement";
        m.text = "Attached.";
        const mail::Address bad{"", QString::fromLatin1(c.address)};
        switch (c.where) {
            case From:
                m.from = bad;
                break;
            case To:
                m.to.append(bad);
                break;
            case Cc:
                m.cc = {bad};
                break;
            case Bcc:
                m.bcc = {bad};
                break;
        }
        const mail::Result r = mail::sendMessage(settingsFor(server, mail::Security::None), m);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QStringLiteral("The e-mail address \"%1\" contains a control character and cannot be used")
                               .arg(QString::fromLatin1(c.shown)));
    }
    // No case connected, so the server saw neither a connection nor a command.
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(server.commands().isEmpty());
}

}  // namespace
