#include "platform/mail/smtp.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>

namespace mail {

namespace {

// RFC 5322 keeps a line to 78 characters; an encoded word may be at most 75.
// 36 bytes are 48 base64 characters, 60 with the "=?UTF-8?B?" frame, which
// leaves room for the header's name on the first line.
constexpr int kHeaderLineLength = 78;
constexpr int kEncodedWordBytes = 36;
constexpr int kQpLineLength = 76;
constexpr int kBase64LineLength = 76;

bool isAscii(const QString& s)
{
    for (QChar c : s) {
        if (c.unicode() > 126) return false;
    }
    return true;
}

// A header value never carries a line break of its own: one inside a subject
// or name would start a header the caller did not write.
QString oneLine(const QString& s)
{
    QString t = s;
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

// Non-ASCII text as base64 encoded words, each whole UTF-8 characters,
// folded onto continuation lines.
QByteArray encodedWords(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QList<QByteArray> words;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = qMin(start + kEncodedWordBytes, utf8.size());
        // Back off to the first byte of a character (continuation bytes are 10xxxxxx).
        while (end < utf8.size() && end > start && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
            --end;
        }
        words.append("=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=");
        start = end;
    }
    return words.join("\r\n ");
}

// Plain ASCII text folded at spaces so that no line passes 78 characters
// where a space allows; `used` is what the line already holds ("Subject: ").
QByteArray foldedAscii(const QByteArray& text, int used)
{
    QByteArray out;
    int column = used;
    const QList<QByteArray> words = text.split(' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0) {
            if (column + 1 + words[i].size() > kHeaderLineLength && column > used) {
                out += "\r\n";
                column = 0;
            }
            out += ' ';
            ++column;
        }
        out += words[i];
        column += words[i].size();
    }
    return out;
}

QByteArray headerText(const QString& text, int used)
{
    const QString t = oneLine(text);
    return isAscii(t) ? foldedAscii(t.toLatin1(), used) : encodedWords(t);
}

QByteArray quotedString(const QString& s)
{
    QByteArray q = s.toLatin1();
    q.replace('\\', "\\\\");
    q.replace('"', "\\\"");
    return '"' + q + '"';
}

QByteArray formatAddress(const Address& a)
{
    const QByteArray addr = '<' + oneLine(a.address).trimmed().toUtf8() + '>';
    const QString name = oneLine(a.name).trimmed();
    if (name.isEmpty()) return addr;
    if (isAscii(name)) return quotedString(name) + ' ' + addr;
    return encodedWords(name) + "\r\n " + addr;
}

QByteArray addressList(const QList<Address>& list)
{
    QList<QByteArray> parts;
    for (const Address& a : list) {
        if (!a.isEmpty()) parts.append(formatAddress(a));
    }
    return parts.join(",\r\n ");
}

QByteArray normalisedLines(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.toUtf8();
}

// Quoted-printable keeps every line short and 7-bit whatever the text holds,
// and leaves plain ASCII text readable.
QByteArray quotedPrintable(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QList<QByteArray> lines = normalisedLines(text).split('\n');
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        int column = 0;
        for (qsizetype j = 0; j < line.size(); ++j) {
            const unsigned char c = static_cast<unsigned char>(line[j]);
            const bool last = j == line.size() - 1;
            QByteArray token;
            // Spaces at a line's end would be lost in transport, so they are encoded there.
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last)) {
                token = QByteArray(1, static_cast<char>(c));
            } else {
                token = QByteArray("=") + hex[c >> 4] + hex[c & 15];
            }
            if (column + token.size() > kQpLineLength - 1) {
                out += "=\r\n";
                column = 0;
            }
            out += token;
            column += token.size();
        }
        if (i + 1 < lines.size()) out += "\r\n";
    }
    return out;
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += kBase64LineLength) {
        out += b64.mid(i, kBase64LineLength) + "\r\n";
    }
    return out;
}

QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return raw.toHex();
}

// "=_" never occurs in quoted-printable or base64 text, so no part's content
// can be mistaken for a boundary.
QByteArray newBoundary()
{
    return "=_part_" + randomHex(12);
}

QByteArray textPart(const QString& text, const QByteArray& subtype)
{
    return "Content-Type: text/" + subtype +
           "; charset=UTF-8\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
           quotedPrintable(text) + "\r\n";
}

QByteArray fileNameParameter(const QByteArray& key, const QString& name)
{
    const QString n = oneLine(name);
    if (isAscii(n)) return key + '=' + quotedString(n);
    // RFC 2231: charset, empty language, percent-encoded bytes.
    return key + "*=UTF-8''" + n.toUtf8().toPercentEncoding();
}

QByteArray attachmentPart(const Attachment& a)
{
    const QByteArray type = a.contentType.isEmpty() ? QByteArray("application/octet-stream") : a.contentType;
    return "Content-Type: " + type + ";\r\n " + fileNameParameter("name", a.fileName) +
           "\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment;\r\n " +
           fileNameParameter("filename", a.fileName) + "\r\n\r\n" + base64Lines(a.data);
}

QByteArray multipart(const QByteArray& subtype, const QList<QByteArray>& parts)
{
    const QByteArray boundary = newBoundary();
    QByteArray out = "Content-Type: multipart/" + subtype + ";\r\n boundary=\"" + boundary + "\"\r\n\r\n";
    for (const QByteArray& p : parts) {
        out += "--" + boundary + "\r\n" + p;
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

QByteArray bodyParts(const Message& m)
{
    QByteArray body = m.html.isEmpty()
                          ? textPart(m.text, "plain")
                          : multipart("alternative", {textPart(m.text, "plain"), textPart(m.html, "html")});
    if (m.attachments.isEmpty()) return body;
    QList<QByteArray> parts{body};
    for (const Attachment& a : m.attachments) parts.append(attachmentPart(a));
    return multipart("mixed", parts);
}

QByteArray domainOf(const QString& address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const QString domain = at >= 0 ? address.mid(at + 1).trimmed() : QString();
    return domain.isEmpty() ? QByteArray("localhost") : oneLine(domain).toUtf8();
}

}  // namespace

Address parseAddress(const QString& text)
{
    Address a;
    const QString t = text.trimmed();
    const qsizetype open = t.lastIndexOf(QLatin1Char('<'));
    if (open >= 0 && t.endsWith(QLatin1Char('>'))) {
        a.address = t.mid(open + 1, t.size() - open - 2).trimmed();
        QString name = t.left(open).trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))) {
            name = name.mid(1, name.size() - 2).trimmed();
        }
        a.name = name;
    } else {
        a.address = t;
    }
    return a;
}

Result attachFile(Message& message, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {false, QStringLiteral("Cannot read %1: %2").arg(path, f.errorString())};
    }
    Attachment a;
    a.fileName = QFileInfo(path).fileName();
    a.data = f.readAll();
    a.contentType = QMimeDatabase().mimeTypeForFileNameAndData(path, a.data).name().toLatin1();
    message.attachments.append(a);
    return {true, QString()};
}

QByteArray composeMessage(const Message& m)
{
    QByteArray out;
    out += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "From: " + formatAddress(m.from) + "\r\n";
    const QByteArray to = addressList(m.to);
    if (!to.isEmpty()) out += "To: " + to + "\r\n";
    const QByteArray cc = addressList(m.cc);
    if (!cc.isEmpty()) out += "Cc: " + cc + "\r\n";
    out += "Subject: " + headerText(m.subject, 9) + "\r\n";
    out += "Message-ID: <" + randomHex(16) + '@' + domainOf(m.from.address) + ">\r\n";
    if (!m.mailer.isEmpty()) out += "X-Mailer: " + headerText(m.mailer, 10) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += bodyParts(m);
    return out;
}

}  // namespace mail
