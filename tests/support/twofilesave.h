#pragma once
// A save that writes both files of a folder in one transaction, as a document
// save does: the next document number drawn from the encrypted "prefer"
// (secure.dat), a header and its lines written to tables.dat. Shared by the
// atomicity tests and the child process they kill (db_helper save-loop).

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"

#include <QStringList>

namespace testsupport {

inline void createTwoFileTables(db::Connection& conn)
{
    db::TableDef prefer;
    prefer.name = QStringLiteral("prefer");
    prefer.encrypted = true;
    prefer.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                  << db::field(QStringLiteral("coname"), QStringLiteral("String(50)"))
                  << db::field(QStringLiteral("nextdoc"), QStringLiteral("Integer"), QStringLiteral("0"));
    prefer.indexes << db::primaryIndex(QStringLiteral("RecordID"));
    db::TableDef hdr;
    hdr.name = QStringLiteral("dochdr");
    hdr.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
               << db::field(QStringLiteral("docno"), QStringLiteral("Integer"))
               << db::field(QStringLiteral("lines"), QStringLiteral("Integer"))
               << db::field(QStringLiteral("total"), QStringLiteral("BCD(2)"), QStringLiteral("0.00"));
    hdr.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("docno"));
    db::TableDef lines;
    lines.name = QStringLiteral("doclines");
    lines.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                 << db::field(QStringLiteral("docno"), QStringLiteral("Integer"))
                 << db::field(QStringLiteral("lineno"), QStringLiteral("Integer"))
                 << db::field(QStringLiteral("amount"), QStringLiteral("BCD(2)"), QStringLiteral("0.00"))
                 << db::field(QStringLiteral("descr"), QStringLiteral("String(200)"));
    lines.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("docline"), QStringLiteral("docno;lineno"));
    db::Transaction tx(conn);
    db::createTable(conn, prefer);
    db::createTable(conn, hdr);
    db::createTable(conn, lines);
    db::insertRow(conn, QStringLiteral("prefer"), {{QStringLiteral("coname"), QStringLiteral("Two Files Sdn Bhd")}});
    tx.commit();
}

// One document: returns its number. Lines carry enough text that a save
// spans several pages of tables.dat.
inline int saveDocument(db::Connection& conn, int lineCount)
{
    db::Transaction tx(conn);
    const int docno = conn.scalar(QStringLiteral("SELECT nextdoc FROM prefer WHERE record = 1")).toInt() + 1;
    conn.execute(QStringLiteral("UPDATE prefer SET nextdoc = ? WHERE record = 1"), {docno});
    double total = 0;
    for (int i = 1; i <= lineCount; ++i) {
        const double amount = docno * 10 + i;
        total += amount;
        db::insertRow(conn, QStringLiteral("doclines"),
                      {{QStringLiteral("docno"), docno},
                       {QStringLiteral("lineno"), i},
                       {QStringLiteral("amount"), amount},
                       {QStringLiteral("descr"), QStringLiteral("Line %1 of document %2 ").arg(i).arg(docno).repeated(6)}});
    }
    db::insertRow(conn, QStringLiteral("dochdr"),
                  {{QStringLiteral("docno"), docno}, {QStringLiteral("lines"), lineCount}, {QStringLiteral("total"), total}});
    tx.commit();
    return docno;
}

// Every row of both files, in a fixed order: two folders hold the same data
// exactly when their dumps are equal.
inline QString dumpTwoFiles(db::Connection& conn)
{
    QStringList out;
    const char* queries[] = {
        "SELECT record, coname, nextdoc FROM sec.prefer ORDER BY record",
        "SELECT record, docno, lines, total FROM main.dochdr ORDER BY record",
        "SELECT record, docno, lineno, amount, descr FROM main.doclines ORDER BY record",
    };
    for (const char* q : queries) {
        const db::Result r = conn.select(QString::fromLatin1(q));
        for (const auto& row : r.rows) {
            QStringList cells;
            for (const auto& v : row) cells << v.toString();
            out << cells.join('|');
        }
        out << QStringLiteral("--");
    }
    return out.join('\n');
}

// Empty when both files pass their integrity checks and hold the same saves
// (the counter in prefer is the last document, every document 1..n is there
// once with all its lines); otherwise what is wrong.
inline QString checkTwoFiles(db::Connection& conn)
{
    QStringList problems;
    for (const char* schema : {"main", "sec"}) {
        const db::Result r = conn.select(QStringLiteral("PRAGMA %1.integrity_check").arg(QLatin1String(schema)));
        if (r.rows.size() != 1 || r.rows[0][0].toString() != QLatin1String("ok")) {
            QStringList msgs;
            for (const auto& row : r.rows) msgs << row[0].toString();
            problems << QStringLiteral("%1: %2").arg(QLatin1String(schema), msgs.join("; "));
        }
    }
    const int counter = conn.scalar(QStringLiteral("SELECT nextdoc FROM sec.prefer WHERE record = 1")).toInt();
    const db::Result h = conn.select(QStringLiteral("SELECT count(*), coalesce(max(docno), 0), count(DISTINCT docno) FROM dochdr"));
    const int headers = h.rows[0][0].toInt(), maxDoc = h.rows[0][1].toInt(), distinct = h.rows[0][2].toInt();
    if (counter != maxDoc || headers != maxDoc || distinct != maxDoc) {
        problems << QStringLiteral("prefer says %1 documents, tables.dat holds %2 headers up to %3").arg(counter).arg(headers).arg(maxDoc);
    }
    const int badLines = conn.scalar(QStringLiteral(
        "SELECT count(*) FROM dochdr h WHERE h.lines <> (SELECT count(*) FROM doclines l WHERE l.docno = h.docno) "
        "OR h.total <> (SELECT sum(amount) FROM doclines l WHERE l.docno = h.docno)")).toInt();
    const int orphans = conn.scalar(QStringLiteral(
        "SELECT count(*) FROM doclines l WHERE NOT EXISTS (SELECT 1 FROM dochdr h WHERE h.docno = l.docno)")).toInt();
    if (badLines || orphans) problems << QStringLiteral("%1 headers without all their lines, %2 lines without a header").arg(badLines).arg(orphans);
    return problems.join('\n');
}

}  // namespace testsupport
