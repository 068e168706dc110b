/*
 * SmtpServer binds a loopback port in its constructor and hands accepting and serving to a thread.
 * That thread polls every 100 ms, so the destructor's stop flag and join end it promptly. serve()
 * runs one SMTP dialogue and switches the Connection to OpenSSL either on connect or after
 * STARTTLS. Under a mutex it records every command with its TLS state and every message completed
 * by DATA; tests read copies through commands(), messages() and count(). Certificate supplies the
 * key and certificate for the TLS context, while SilentPort, closedPort() and handshakeSucceeds()
 * build the silent, closed and version-probing cases.
 */
#pragma once

// A small SMTP server for the mail client's tests: it listens on 127.0.0.1
// at a port the system picks, serves one connection at a time on its own
// thread, and stops when the test ends or after 30 seconds, whichever comes
// first. It speaks plain SMTP, TLS from the first byte or STARTTLS, with a
// self-signed certificate made at run time, logs in one user with AUTH LOGIN
// or AUTH PLAIN, and keeps what it was sent.

#include <QByteArray>
#include <QList>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace testmail {

// A self-signed certificate for 127.0.0.1 and localhost, fit to be its own
// trust anchor.
class Certificate {
public:
    Certificate()
    {
        // An EC P-256 key; the certificate's serial is the current time.
        key_ = EVP_EC_gen("P-256");
        cert_ = X509_new();
        X509_set_version(cert_, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert_), static_cast<long>(std::time(nullptr)));
        // Valid from one hour in the past to 24 hours ahead.
        X509_gmtime_adj(X509_getm_notBefore(cert_), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert_), 24 * 3600);
        X509_set_pubkey(cert_, key_);
        X509_NAME* name = X509_get_subject_name(cert_);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer equals subject: the certificate is self-issued and is signed with its own key
        // below.
        X509_set_issuer_name(cert_, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        // The certificate serves as both issuer and subject of the extension context.
        X509V3_set_ctx(&ctx, cert_, cert_, nullptr, nullptr, 0);
        addExtension(&ctx, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(&ctx, NID_key_usage, "critical,digitalSignature,keyCertSign");
        addExtension(&ctx, NID_subject_key_identifier, "hash");
        addExtension(&ctx, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        // Signed last, after every extension is added, since any later change would void the
        // signature.
        X509_sign(cert_, key_, EVP_sha256());
    }
    ~Certificate()
    {
        X509_free(cert_);
        EVP_PKEY_free(key_);
    }
    Certificate(const Certificate&) = delete;
    Certificate& operator=(const Certificate&) = delete;

    // Only checks that both objects were allocated, not that the extensions or the signature
    // succeeded.
    bool valid() const { return key_ && cert_; }
    X509* cert() const { return cert_; }
    EVP_PKEY* key() const { return key_; }
    QByteArray pem() const
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert_);
        char* data = nullptr;
        // data points into the BIO's buffer, so it is copied into the QByteArray before the BIO is
        // freed.
        const long n = BIO_get_mem_data(bio, &data);
        QByteArray out(data, n);
        BIO_free(bio);
        return out;
    }

private:
    void addExtension(X509V3_CTX* ctx, int nid, const char* value)
    {
        // An extension that cannot be built is left out without notice.
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
        if (ext) {
            X509_add_ext(cert_, ext, -1);
            X509_EXTENSION_free(ext);
        }
    }

    EVP_PKEY* key_ = nullptr;
    X509* cert_ = nullptr;
};

enum class Tls { None, OnConnect, StartTls };

struct ServerOptions {
    Tls tls = Tls::None;
    const Certificate* certificate = nullptr;
    QByteArray user = "clerk";
    // These match the credentials settingsFor gives the client.
    QByteArray password = "Pa55 word";
    // Highest TLS version offered (for example TLS1_1_VERSION); 0 for no cap.
    int maxTlsVersion = 0;
};

struct Command {
    QByteArray verb;  // "EHLO", "AUTH LOGIN", "MAIL", ...
    // True when the command arrived after the TLS handshake on its connection.
    bool overTls = false;
};

struct Received {
    QByteArray from;
    // In RCPT order, each kept with its angle brackets.
    QList<QByteArray> recipients;
    QByteArray data;  // as sent, dot-stuffing undone, CRLF line ends
};

// Recipients at this domain are refused, so that a failed RCPT can be shown.
inline constexpr char kRefusedDomain[] = "@refused.test";

class SmtpServer {
public:
    // Port 0 lets the system pick a free port, and getsockname then reads the one chosen. The
    // thread starts only after listenFd_ and port_ are set.
    explicit SmtpServer(ServerOptions options) : options_(std::move(options))
    {
        if (options_.tls != Tls::None) ctx_ = makeContext();
        listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listenFd_, 4);
        socklen_t len = sizeof addr;
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~SmtpServer()
    {
        // The thread checks stop_ at least every 100 ms of polling, so join returns soon after.
        // The listening socket is closed only after the join, once the thread no longer polls it.
        stop_ = true;
        thread_.join();
        close(listenFd_);
        SSL_CTX_free(ctx_);
    }
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    int port() const { return port_; }
    // Atomic, so it can be read while the thread is serving.
    int connections() const { return connections_; }
    QList<Command> commands() const
    {
        // A copy is returned under the lock, so the caller can read it while the thread keeps
        // appending.
        std::lock_guard lock(mutex_);
        return commands_;
    }
    QList<Received> messages() const
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    // Matches the recorded verb exactly. AUTH is recorded with its mechanism, so callers count
    // "AUTH LOGIN" or "AUTH PLAIN", not bare "AUTH".
    int count(const QByteArray& verb) const
    {
        int n = 0;
        for (const Command& c : commands()) n += c.verb == verb ? 1 : 0;
        return n;
    }

private:
    struct Connection {
        int fd = -1;
        SSL* ssl = nullptr;
        // Bytes read but not yet split into lines.
        QByteArray buffer;
        // The SSL object is freed before the socket it wraps is closed.
        ~Connection()
        {
            if (ssl) SSL_free(ssl);
            if (fd >= 0) close(fd);
        }
    };

    // Built only when a TLS mode is set, so certificate must be set for those modes.
    SSL_CTX* makeContext() const
    {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(ctx, options_.certificate->cert());
        SSL_CTX_use_PrivateKey(ctx, options_.certificate->key());
        if (options_.maxTlsVersion) {
            // Old protocol versions need the lowest security level to be offered at all.
            SSL_CTX_set_security_level(ctx, 0);
            SSL_CTX_set_cipher_list(ctx, "DEFAULT:@SECLEVEL=0");
            // With a cap set, every version from TLS 1.0 up to the cap is allowed.
            SSL_CTX_set_min_proto_version(ctx, TLS1_VERSION);
            SSL_CTX_set_max_proto_version(ctx, options_.maxTlsVersion);
        }
        return ctx;
    }

    bool running() const { return !stop_; }

    void run()
    {
        // A client that hangs up makes a TLS write raise SIGPIPE; on this thread it stays pending, harmless.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        // One connection at a time: others wait in the listen queue of 4 until serve() returns.
        while (running()) {
            pollfd p{listenFd_, POLLIN, 0};
            // A 100 ms poll timeout lets the loop notice stop_ even when no client ever connects.
            if (poll(&p, 1, 100) <= 0) continue;
            Connection c;
            c.fd = accept(listenFd_, nullptr, nullptr);
            if (c.fd < 0) continue;
            ++connections_;
            // A client that stalls mid-record cannot hold the thread past the test.
            timeval tv{2, 0};
            setsockopt(c.fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            setsockopt(c.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            serve(c);
        }
    }

    bool startTls(Connection& c)
    {
        c.ssl = SSL_new(ctx_);
        SSL_set_fd(c.ssl, c.fd);
        if (SSL_accept(c.ssl) != 1) {
            // Clearing the error queue leaves nothing from the failed handshake for later OpenSSL
            // calls on this thread.
            ERR_clear_error();
            return false;
        }
        // Bytes read in plain text before the handshake are dropped, so nothing sent before
        // STARTTLS is taken as having arrived over TLS.
        c.buffer.clear();
        return true;
    }

    bool write(Connection& c, const QByteArray& text)
    {
        const QByteArray line = text + "\r\n";
        // Over TLS, any positive count counts as written; in plain mode only a send of the whole
        // line does. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
        if (c.ssl) return SSL_write(c.ssl, line.constData(), static_cast<int>(line.size())) > 0;
        return ::send(c.fd, line.constData(), line.size(), MSG_NOSIGNAL) == line.size();
    }

    std::optional<QByteArray> readLine(Connection& c)
    {
        while (running()) {
            // Returns one line without its CRLF; bytes after it stay buffered for the next call.
            const qsizetype eol = c.buffer.indexOf("\r\n");
            if (eol >= 0) {
                QByteArray line = c.buffer.left(eol);
                c.buffer.remove(0, eol + 2);
                return line;
            }
            // OpenSSL may already hold decrypted bytes that poll on the socket cannot see, so poll
            // is skipped while SSL_pending reports any.
            if (!(c.ssl && SSL_pending(c.ssl) > 0)) {
                pollfd p{c.fd, POLLIN, 0};
                if (poll(&p, 1, 100) <= 0) continue;
            }
            char chunk[4096];
            const int n =
                c.ssl ? SSL_read(c.ssl, chunk, sizeof chunk) : static_cast<int>(recv(c.fd, chunk, sizeof chunk, 0));
            // End of stream, an error or the two-second receive timeout each end reading on this
            // connection.
            if (n <= 0) return std::nullopt;
            c.buffer.append(chunk, n);
        }
        return std::nullopt;
    }

    void record(const QByteArray& verb, const Connection& c)
    {
        std::lock_guard lock(mutex_);
        commands_.append({verb, c.ssl != nullptr});
    }

    static QByteArray pathOf(const QByteArray& arg)
    {
        const qsizetype open = arg.indexOf('<');
        const qsizetype close = arg.indexOf('>', open);
        return open >= 0 && close > open ? arg.mid(open, close - open + 1) : arg;
    }

    void serve(Connection& c)
    {
        // With TLS on connect, the handshake comes before the greeting; if it fails, nothing is
        // written or recorded.
        if (options_.tls == Tls::OnConnect && !startTls(c)) return;
        if (!write(c, "220 127.0.0.1 ESMTP test server")) return;
        bool authenticated = false;
        Received mail;
        while (auto line = readLine(c)) {
            const qsizetype space = line->indexOf(' ');
            const QByteArray verb = line->left(space < 0 ? line->size() : space).toUpper();
            const QByteArray arg = space < 0 ? QByteArray() : line->mid(space + 1).trimmed();
            // Every command is recorded before it is handled, AUTH together with its mechanism.
            record(verb == "AUTH" ? "AUTH " + arg.split(' ').first().toUpper() : verb, c);
            // True until STARTTLS succeeds on a STARTTLS server. While true, EHLO hides AUTH and
            // AUTH is refused, which is why a plain client cannot log in there.
            const bool needTls = options_.tls == Tls::StartTls && !c.ssl;
            if (verb == "EHLO") {
                write(c, "250-127.0.0.1");
                if (needTls) write(c, "250-STARTTLS");
                if (!needTls) write(c, "250-AUTH LOGIN PLAIN");
                write(c, "250 8BITMIME");
            } else if (verb == "HELO" || verb == "NOOP" || verb == "RSET") {
                write(c, "250 2.0.0 Ok");
                if (verb == "RSET") mail = Received();
            } else if (verb == "STARTTLS" && needTls) {
                write(c, "220 2.0.0 Ready to start TLS");
                if (!startTls(c)) return;
                // A login made before the upgrade does not carry over.
                authenticated = false;
            } else if (verb == "AUTH") {
                if (needTls) {
                    write(c, "530 5.7.0 Must issue a STARTTLS command first");
                    continue;
                }
                const QList<QByteArray> words = arg.split(' ');
                QByteArray user, password;
                if (words.first().toUpper() == "LOGIN") {
                    // LOGIN prompts first for the user name, then for the password, and each
                    // answer is one base64 line.
                    write(c, "334 VXNlcm5hbWU6");
                    user = QByteArray::fromBase64(readLine(c).value_or(QByteArray()));
                    write(c, "334 UGFzc3dvcmQ6");
                    password = QByteArray::fromBase64(readLine(c).value_or(QByteArray()));
                } else if (words.first().toUpper() == "PLAIN") {
                    QByteArray response = words.size() > 1 ? words[1] : QByteArray();
                    if (response.isEmpty()) {
                        write(c, "334 ");
                        response = readLine(c).value_or(QByteArray());
                    }
                    // The decoded PLAIN response is an authorisation identity, a user and a
                    // password separated by NUL bytes. Anything other than three fields leaves
                    // both empty, and the login fails.
                    const QList<QByteArray> parts = QByteArray::fromBase64(response).split('\0');
                    if (parts.size() == 3) {
                        user = parts[1];
                        password = parts[2];
                    }
                } else {
                    write(c, "504 5.5.4 Unrecognized authentication type");
                    continue;
                }
                authenticated = user == options_.user && password == options_.password;
                write(c, authenticated ? "235 2.7.0 Authentication successful"
                                       : "535 5.7.8 Authentication credentials invalid");
            } else if (verb == "MAIL") {
                // MAIL is refused until a login has succeeded.
                if (!authenticated) {
                    write(c, "530 5.7.0 Authentication required");
                    continue;
                }
                mail = Received();
                // A new MAIL starts a fresh message and drops the recipients of any unfinished
                // one.
                mail.from = pathOf(arg);
                write(c, "250 2.1.0 Ok");
            } else if (verb == "RCPT") {
                const QByteArray to = pathOf(arg);
                if (to.contains(kRefusedDomain)) {
                    write(c, "550 5.1.1 " + to + ": Recipient address rejected: User unknown");
                    continue;
                }
                mail.recipients.append(to);
                write(c, "250 2.1.5 Ok");
            } else if (verb == "DATA") {
                write(c, "354 End data with <CR><LF>.<CR><LF>");
                QList<QByteArray> lines;
                while (auto dataLine = readLine(c)) {
                    // A lone dot ends the data; any other leading dot is removed, which undoes
                    // dot-stuffing.
                    if (*dataLine == ".") break;
                    lines.append(dataLine->startsWith('.') ? dataLine->mid(1) : *dataLine);
                }
                // Lines are joined with CRLF, with no CRLF after the last one.
                mail.data = lines.join("\r\n");
                {
                    std::lock_guard lock(mutex_);
                    messages_.append(mail);
                }
                mail = Received();
                write(c, "250 2.0.0 Ok: queued");
            } else if (verb == "QUIT") {
                write(c, "221 2.0.0 Bye");
                // Returning ends serve(), and the Connection's destructor then closes the socket.
                return;
            } else {
                write(c, "502 5.5.2 Command not recognised");
            }
        }
    }

    ServerOptions options_;
    SSL_CTX* ctx_ = nullptr;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    QList<Command> commands_;
    QList<Received> messages_;
    std::thread thread_;
};

// A port that accepts connections (the kernel completes them from the listen
// queue) but never says a word: a server that does not greet.
class SilentPort {
public:
    SilentPort()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // listen() lets the kernel complete connections up to the queue length, even though
        // accept() is never called.
        listen(fd_, 4);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentPort() { close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port nobody listens on: bound once to learn a free number, then
// released.
inline int closedPort()
{
    // The SilentPort is destroyed on return, which closes its socket, so nothing listens on that
    // port afterwards.
    SilentPort p;
    return p.port();
}

// Whether a TLS client capped at version `maxVersion` completes a handshake
// with the server on `port`: proof that the server does offer that version.
inline bool handshakeSucceeds(int port, int maxVersion)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    // Security level 0 and a TLS 1.0 floor let the client offer the old versions the capped server
    // may support.
    SSL_CTX_set_security_level(ctx, 0);
    SSL_CTX_set_cipher_list(ctx, "DEFAULT:@SECLEVEL=0");
    SSL_CTX_set_min_proto_version(ctx, TLS1_VERSION);
    SSL_CTX_set_max_proto_version(ctx, maxVersion);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // A five-second receive timeout keeps the probe from hanging on a server that never answers.
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        // This client context sets no certificate verification, so only the protocol version
        // decides the result.
        ok = SSL_connect(ssl) == 1;
        SSL_free(ssl);
    }
    ERR_clear_error();
    close(fd);
    SSL_CTX_free(ctx);
    return ok;
}

}  // namespace testmail
