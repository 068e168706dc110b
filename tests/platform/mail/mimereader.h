/*
 * Parses a raw message into a tree of Part values. parsePart splits the headers from the body,
 * unfolds and indexes the headers, and recurses into each part found between multipart boundaries.
 * decoded() then undoes base64 or quoted-printable on a part's body, and decodeHeader() turns
 * encoded words back into text. Everything works on raw bytes, and no state is kept between calls.
 */
#pragma once

// Reads a MIME message back for the tests: headers (unfolded, encoded words
// decoded), nested multiparts and decoded part bodies. Written apart from the
// client's encoder so that the two do not share a mistake.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>

namespace testmail {

// "=?UTF-8?B?...?=" words decoded; the space between two adjacent words dropped.
inline QString decodeHeader(const QByteArray& value)
{
    // Only base64 words in UTF-8 are matched; any other encoded word is left as it stands.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    const QString text = QString::fromLatin1(value);
    // Decoded bytes are gathered first and converted with one fromUtf8 at the end. A character
    // whose bytes are split across two adjacent words therefore still comes out whole.
    QByteArray out;
    qsizetype pos = 0;
    bool previousWasWord = false;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = text.mid(pos, m.capturedStart() - pos);
        // Text between two words is kept unless it is only whitespace. So two words separated by a
        // space join with nothing between them, while text before the first word is kept.
        if (!(previousWasWord && between.trimmed().isEmpty())) out += between.toLatin1();
        out += QByteArray::fromBase64(m.captured(1).toLatin1());
        pos = m.capturedEnd();
        previousWasWord = true;
    }
    out += text.mid(pos).toLatin1();
    return QString::fromUtf8(out);
}

inline QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray s = in;
    // Soft line breaks are removed first, so an =XX escape split by one is rejoined before
    // decoding. Each remaining =XX then becomes one byte; for example, =C3=A9 gives the bytes C3
    // A9.
    s.replace("=\r\n", "");
    QByteArray out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '=' && i + 2 < s.size()) {
            out += QByteArray::fromHex(s.mid(i + 1, 2));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

struct Part {
    QList<QByteArray> headerLines;         // unfolded, in order
    // A header name seen twice keeps its last value, since QMap::insert replaces.
    QMap<QByteArray, QByteArray> headers;  // lower-case name -> raw value
    QByteArray body;
    QList<Part> parts;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QByteArray param(const QByteArray& headerName, const QByteArray& key) const
    {
        // Matches key= followed by a value, quoted or not, up to the next quote or semicolon; the
        // first match in the header wins.
        const QRegularExpression re(QStringLiteral("%1=\"?([^\";]*)\"?").arg(QString::fromLatin1(key)));
        return re.match(QString::fromLatin1(header(headerName))).captured(1).toLatin1();
    }
    QByteArray decoded() const
    {
        const QByteArray cte = header("Content-Transfer-Encoding").toLower();
        // Base64 bodies are split into lines by CRLF, and these are removed before decoding. Any
        // other encoding, or none, returns the body as it is.
        if (cte == "base64") return QByteArray::fromBase64(QByteArray(body).replace("\r\n", ""));
        if (cte == "quoted-printable") return decodeQuotedPrintable(body);
        return body;
    }
};

inline Part parsePart(const QByteArray& raw)
{
    Part p;
    // The first blank line ends the headers; without one, everything is head and the body stays
    // empty.
    const qsizetype split = raw.indexOf("\r\n\r\n");
    QByteArray head = split < 0 ? raw : raw.left(split);
    p.body = split < 0 ? QByteArray() : raw.mid(split + 4);
    // A CRLF followed by a space or tab is folding: it becomes a single space, so a folded header
    // reads back as one line.
    head.replace("\r\n ", " ");
    head.replace("\r\n\t", " ");
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        p.headerLines.append(l);
        const qsizetype colon = l.indexOf(':');
        if (colon > 0) p.headers.insert(l.left(colon).toLower(), l.mid(colon + 1).trimmed());
    }
    if (p.header("Content-Type").toLower().startsWith("multipart/")) {
        const QByteArray delimiter = "\r\n--" + p.param("Content-Type", "boundary");
        // Prefixing a CRLF lets a boundary on the very first line of the body match the same
        // CRLF-led delimiter as the others.
        const QByteArray body = "\r\n" + p.body;
        qsizetype pos = body.indexOf(delimiter);
        while (pos >= 0) {
            const qsizetype start = pos + delimiter.size();
            // A delimiter followed by -- closes the multipart. A part with no delimiter after it
            // is not added.
            if (body.mid(start, 2) == "--") break;
            const qsizetype next = body.indexOf(delimiter, start);
            if (next < 0) break;
            p.parts.append(parsePart(body.mid(start + 2, next - start - 2)));  // skips the CRLF after the boundary
            pos = next;
        }
    }
    return p;
}

}  // namespace testmail
