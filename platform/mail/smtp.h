#pragma once

// The SMTP client: a connection to a mail server (plain, STARTTLS or TLS from
// the first byte), login with a user name and password, and MIME messages with
// a text body, an optional HTML body and file attachments. Built on libcurl;
// TLS is always version 1.2 or newer and the server's certificate is checked
// against the system's CA store (or a CA file the caller names).
//
// Every call blocks until the server has answered or the time-out has passed;
// a window that must stay responsive runs it on a worker thread. A failure
// carries the server's own reply (for example "535 5.7.8 Authentication
// credentials invalid") or, when the server gave none, the connection's fault
// (refused, timed out, certificate not trusted).

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace mail {

enum class Security {
    None,         // plain connection throughout
    StartTls,     // plain greeting, then STARTTLS; refused if the server does not offer it
    // STARTTLS whenever the server offers it, plain otherwise (a server on
    // the plain port that can encrypt never sees the password in clear).
    StartTlsWhenOffered,
    TlsOnConnect  // TLS from the first byte (smtps, usually port 465)
};

struct ServerSettings {
    QString host;
    int port = 25;
    // Empty user name: no login is attempted. With a user name, a server
    // that offers no login (AUTH) fails the connection rather than being
    // taken as logged in.
    QString userName;
    QString password;
    Security security = Security::None;
    // PEM file of the certificates to trust instead of the system's CA store;
    // empty in production.
    QString caFile;
    // Longest wait for the connection, for each server reply, and for a
    // stalled upload.
    int timeoutSeconds = 30;
};

struct Address {
    QString name;     // display name, may be empty
    QString address;  // user@domain

    bool isEmpty() const { return address.isEmpty(); }
};

// "Name <user@domain>", "<user@domain>" or a bare "user@domain" (surrounding
// spaces and a pair of double quotes around the name are dropped).
Address parseAddress(const QString& text);

struct Attachment {
    QString fileName;  // the name the recipient sees, without folders
    QByteArray contentType = "application/octet-stream";
    QByteArray data;
};

struct Message {
    Address from;
    QList<Address> to;
    QList<Address> cc;
    QList<Address> bcc;  // envelope only: never written into the headers
    QString subject;
    QString text;  // plain text body
    QString html;  // optional; when set the text is its plain alternative
    QList<Attachment> attachments;
    QString mailer;  // optional X-Mailer header
};

struct Result {
    bool ok = false;
    // Empty on success; otherwise the server's reply or the connection fault.
    QString error;

    explicit operator bool() const { return ok; }
};

// Reads a file into an attachment named after the file, its content type
// taken from the file's contents and name (a PDF is "application/pdf").
Result attachFile(Message& message, const QString& path);

// The message as it goes over the wire: headers, MIME parts and CRLF line
// ends. Text is quoted-printable UTF-8, attachments base64; header texts
// outside ASCII are encoded words.
QByteArray composeMessage(const Message& message);

// One connection to the server, kept open across sends, so that a run of
// messages logs in once. A connection the server has dropped is reopened by
// the next call.
class Session {
public:
    explicit Session(const ServerSettings& settings);
    ~Session();  // closes the connection
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Connects, takes the greeting, starts TLS as the settings say and logs
    // in; the connection stays open.
    Result open();
    // Sends one message (opening the connection when it is not open). The
    // envelope's recipients are To, Cc and Bcc; any recipient refused fails
    // the whole message. A sender or recipient address holding a control
    // character (a CR or LF would start a command of its own) is refused
    // before anything is sent, the message naming the address.
    Result send(const Message& message);
    // Says QUIT and closes the connection; harmless when nothing is open.
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// The connection test: connect, greet, TLS as set, log in, quit.
Result testConnection(const ServerSettings& settings);

// Sends one message on a connection of its own.
Result sendMessage(const ServerSettings& settings, const Message& message);

}  // namespace mail
