#include "platform/mail/smtp.h"

#include <curl/curl.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>

#include <pthread.h>

namespace mail {

namespace {

void initialiseCurl()
{
    // curl_global_init is not thread-safe in every libcurl the program may
    // meet, so it runs once, before the first handle.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QByteArray serverUrl(const ServerSettings& s)
{
    QByteArray host = s.host.trimmed().toUtf8();
    if (host.contains(':') && !host.startsWith('[')) host = '[' + host + ']';  // IPv6 literal
    const QByteArray scheme = s.security == Security::TlsOnConnect ? "smtps://" : "smtp://";
    return scheme + host + ':' + QByteArray::number(s.port);
}

// A write to a connection the server has dropped raises SIGPIPE, which would
// end the program; libcurl leaves it to the caller once signals are off. The
// signal is blocked on the calling thread for the length of a call and one
// raised meanwhile is taken off, so other threads keep their own handling.
class SigpipeBlocked {
public:
    SigpipeBlocked()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~SigpipeBlocked()
    {
        if (sigismember(&previous_, SIGPIPE)) return;  // the caller had it blocked already
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE)) {
            const timespec none{0, 0};
            sigtimedwait(&pipe_, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

private:
    sigset_t pipe_;
    sigset_t previous_;
};

// The address as a message can show it: control characters written as
// \r, \n, \t or \xHH.
QString visibleAddress(const QString& address)
{
    QString out;
    for (const QChar c : address) {
        if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\r");
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\t')) {
            out += QStringLiteral("\\t");
        } else if (c.category() == QChar::Other_Control) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

// A CR or LF in an envelope address would end the SMTP command it travels
// in and let the rest of the address be read as a command of its own (a
// second RCPT TO, an RSET and a new MAIL FROM); no address may hold a
// control character at all. The reason for the first such address, empty
// when there is none.
QString controlCharacterRefusal(const Message& message)
{
    QList<const Address*> all{&message.from};
    for (const QList<Address>* list : {&message.to, &message.cc, &message.bcc}) {
        for (const Address& a : *list) all.append(&a);
    }
    for (const Address* a : all) {
        for (const QChar c : a->address) {
            if (c.category() == QChar::Other_Control) {
                return QStringLiteral("The e-mail address \"%1\" contains a control character and cannot be used")
                    .arg(visibleAddress(a->address));
            }
        }
    }
    return QString();
}

size_t discardBody(char*, size_t size, size_t count, void*)
{
    return size * count;
}

}  // namespace

struct Session::Impl {
    ServerSettings settings;
    CURL* curl = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The server's replies, seen through libcurl's protocol trace: the lines
    // of the reply being read, and the last complete reply before QUIT (the
    // reply to QUIT says nothing about why a command failed).
    QList<QByteArray> replyLines;
    QByteArray lastReply;
    bool quitting = false;
    bool loginSent = false;

    QByteArray payload;
    qsizetype uploaded = 0;

    static int onTrace(CURL*, curl_infotype type, char* data, size_t size, void* self)
    {
        auto* d = static_cast<Impl*>(self);
        const QByteArray text(data, static_cast<qsizetype>(size));
        if (type == CURLINFO_HEADER_OUT && text.startsWith("QUIT")) {
            d->quitting = true;
        } else if (type == CURLINFO_HEADER_OUT && text.startsWith("AUTH ")) {
            d->loginSent = true;
        } else if (type == CURLINFO_HEADER_IN && !d->quitting) {
            for (QByteArray line : text.split('\n')) {
                while (line.endsWith('\r')) line.chop(1);
                if (line.isEmpty()) continue;
                d->replyLines.append(line);
                // "250-..." continues a reply; "250 ..." (or a bare code) ends it.
                if (line.size() == 3 || (line.size() > 3 && line[3] == ' ')) {
                    d->lastReply = d->replyLines.join('\n');
                    d->replyLines.clear();
                }
            }
        }
        return 0;
    }

    static size_t onRead(char* buffer, size_t size, size_t count, void* self)
    {
        auto* d = static_cast<Impl*>(self);
        const size_t n = qMin(size * count, static_cast<size_t>(d->payload.size() - d->uploaded));
        std::memcpy(buffer, d->payload.constData() + d->uploaded, n);
        d->uploaded += static_cast<qsizetype>(n);
        return n;
    }

    bool prepare()
    {
        if (curl) return true;
        initialiseCurl();
        curl = curl_easy_init();
        if (!curl) return false;
        const ServerSettings& s = settings;
        curl_easy_setopt(curl, CURLOPT_URL, serverUrl(s).constData());
        long useSsl = CURLUSESSL_NONE;
        if (s.security == Security::StartTls) useSsl = CURLUSESSL_ALL;
        if (s.security == Security::StartTlsWhenOffered) useSsl = CURLUSESSL_TRY;
        curl_easy_setopt(curl, CURLOPT_USE_SSL, useSsl);
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!s.caFile.isEmpty()) {
            // Only the named file is trusted: the system's certificate folder is dropped too.
            curl_easy_setopt(curl, CURLOPT_CAINFO, s.caFile.toLocal8Bit().constData());
            curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
        }
        if (!s.userName.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, s.userName.toUtf8().constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, s.password.toUtf8().constData());
        }
        const long timeout = qMax(1, s.timeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
        // No signals: the client may run on any thread.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Impl::onTrace);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
        // The reply to a command such as NOOP would otherwise go to stdout.
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discardBody);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Impl::onRead);
        curl_easy_setopt(curl, CURLOPT_READDATA, this);
        return true;
    }

    Result perform()
    {
        errorBuffer[0] = '\0';
        replyLines.clear();
        lastReply.clear();
        quitting = false;
        loginSent = false;
        SigpipeBlocked guard;
        const CURLcode rc = curl_easy_perform(curl);
        if (rc == CURLE_OK) {
            // libcurl skips the login when the server offers no AUTH (a server
            // that offers it only after STARTTLS, asked in plain); a user name
            // was given, so the caller must not take that as logged in.
            long connects = 0;
            curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
            if (connects > 0 && !settings.userName.isEmpty() && !loginSent) {
                curl_easy_cleanup(curl);
                curl = nullptr;
                return {false, QStringLiteral("The mail server offered no login (AUTH) on this connection")};
            }
            return {true, QString()};
        }
        const int code = lastReply.left(3).toInt();
        if (code >= 400) return {false, QString::fromUtf8(lastReply)};
        const char* fault = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(rc);
        return {false, QString::fromUtf8(fault).trimmed()};
    }

    Result notStarted() const { return {false, QStringLiteral("The mail client could not be started")}; }
};

Session::Session(const ServerSettings& settings) : d_(std::make_unique<Impl>())
{
    d_->settings = settings;
}

Session::~Session()
{
    close();
}

Result Session::open()
{
    if (!d_->prepare()) return d_->notStarted();
    // NOOP makes libcurl connect, greet, start TLS and log in, then leaves
    // the connection in the handle's cache for the sends that follow.
    curl_easy_setopt(d_->curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(d_->curl, CURLOPT_MAIL_FROM, nullptr);
    curl_easy_setopt(d_->curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(d_->curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    return d_->perform();
}

Result Session::send(const Message& message)
{
    const QString refusal = controlCharacterRefusal(message);
    if (!refusal.isEmpty()) return {false, refusal};
    curl_slist* recipients = nullptr;
    for (const QList<Address>* list : {&message.to, &message.cc, &message.bcc}) {
        for (const Address& a : *list) {
            if (a.isEmpty()) continue;
            recipients = curl_slist_append(recipients, ('<' + a.address.trimmed().toUtf8() + '>').constData());
        }
    }
    if (!recipients) return {false, QStringLiteral("The message has no recipient")};
    if (!d_->prepare()) {
        curl_slist_free_all(recipients);
        return d_->notStarted();
    }
    d_->payload = composeMessage(message);
    d_->uploaded = 0;
    const QByteArray from = '<' + message.from.address.trimmed().toUtf8() + '>';
    curl_easy_setopt(d_->curl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(d_->curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(d_->curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(d_->curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(d_->curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(d_->payload.size()));
    const Result result = d_->perform();
    // The handle must not keep pointers to the list or the payload past this call.
    curl_easy_setopt(d_->curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(d_->curl, CURLOPT_UPLOAD, 0L);
    curl_slist_free_all(recipients);
    d_->payload.clear();
    return result;
}

void Session::close()
{
    if (d_->curl) {
        SigpipeBlocked guard;
        curl_easy_cleanup(d_->curl);  // says QUIT on a connection still open
        d_->curl = nullptr;
    }
}

Result testConnection(const ServerSettings& settings)
{
    Session session(settings);
    return session.open();
}

Result sendMessage(const ServerSettings& settings, const Message& message)
{
    Session session(settings);
    return session.send(message);
}

}  // namespace mail
