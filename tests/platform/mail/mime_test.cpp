/*
 * Checks the mail client's address parsing and message composing by reading each composed message
 * back with testmail::parsePart. The cases cover names that are quoted or bare, CR and LF placed
 * inside header values, folding of a long subject, and encoding of a non-ASCII attachment name.
 */
#include "platform/mail/smtp.h"

#include "tests/platform/mail/mimereader.h"

#include <gtest/gtest.h>

namespace {

TEST(MailAddress, ParsesTheSenderTextOfThePreferences)
{
    struct Case {
        const char* text;
        const char* name;
        const char* address;
    };
    // A quoted name may hold a comma, and blanks around the name and inside the angle brackets are
    // dropped. A bracketed or bare address gives an empty name.
    const Case cases[] = {
        {"Syarikat Maju Sdn Bhd <accounts@maju.test>", "Syarikat Maju Sdn Bhd", "accounts@maju.test"},
        {"  \"Maju, Accounts\"  < accounts@maju.test > ", "Maju, Accounts", "accounts@maju.test"},
        {"<accounts@maju.test>", "", "accounts@maju.test"},
        {" accounts@maju.test ", "", "accounts@maju.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const mail::Address a = mail::parseAddress(QString::fromUtf8(c.text));
        EXPECT_EQ(a.name, QString::fromUtf8(c.name));
        EXPECT_EQ(a.address, QString::fromUtf8(c.address));
    }
}

TEST(MailCompose, TextOnlyMessageIsOnePartAndHeadersCannotBeInjected)
{
    mail::Message m;
    // Both the sender name and the subject carry a CRLF followed by a Bcc line; the composed
    // message must keep each of them inside its own header.
    m.from = {"Accounts\r\nBcc: thief@evil.test", "accounts@maju.test"};
    m.to = {{"", "ahmad@customer.test"}};
    m.subject = "Statement\r\nBcc: thief@evil.test";
    m.text = "Line one\nLine two";
    const QByteArray wire = mail::composeMessage(m);
    const testmail::Part msg = testmail::parsePart(wire);

    EXPECT_FALSE(msg.headers.contains("bcc"));
    for (const QByteArray& line : msg.headerLines) EXPECT_FALSE(line.startsWith("Bcc")) << line.constData();
    // The CRLF in the subject comes back as a single space, so the text survives but cannot start
    // a header of its own.
    EXPECT_EQ(msg.header("Subject"), "Statement Bcc: thief@evil.test");
    EXPECT_EQ(msg.header("MIME-Version"), "1.0");
    EXPECT_TRUE(msg.header("Content-Type").startsWith("text/plain; charset=UTF-8"));
    EXPECT_TRUE(msg.parts.isEmpty());
    // The LF in the text becomes CRLF, and a closing CRLF is added.
    EXPECT_EQ(msg.decoded(), "Line one\r\nLine two\r\n");
}

TEST(MailCompose, LongAsciiSubjectIsFoldedAndUnfoldsToItself)
{
    mail::Message m;
    m.from = {"", "accounts@maju.test"};
    m.to = {{"", "ahmad@customer.test"}};
    m.subject = "Statement Of Accounts For Syarikat Maju Perniagaan Sdn Bhd From 01/03/2024 To 31/03/2024 (A001)";
    const QByteArray wire = mail::composeMessage(m);
    // No line of the composed message may exceed 78 characters, yet unfolding must give the
    // subject back unchanged.
    for (const QByteArray& line : wire.split('\n')) EXPECT_LE(line.size(), 78) << line.constData();
    EXPECT_EQ(testmail::parsePart(wire).header("Subject"), m.subject.toLatin1());
}

TEST(MailCompose, AttachmentNameOutsideAsciiIsEncoded)
{
    mail::Message m;
    m.from = {"", "accounts@maju.test"};
    m.to = {{"", "ahmad@customer.test"}};
    m.text = "x";
    m.attachments.append({QString::fromUtf8("Penyata Café.pdf"), "application/pdf", "%PDF-1.4"});
    const testmail::Part msg = testmail::parsePart(mail::composeMessage(m));
    ASSERT_EQ(msg.parts.size(), 2);
    // The name goes out in the filename* form: the space as %20 and é as its two UTF-8 bytes,
    // %C3%A9.
    EXPECT_TRUE(msg.parts[1].header("Content-Disposition").contains("filename*=UTF-8''Penyata%20Caf%C3%A9.pdf"));
    EXPECT_EQ(msg.parts[1].decoded(), "%PDF-1.4");
}

}  // namespace
