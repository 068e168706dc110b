#pragma once
// Another workstation on the same folder, for the tests of readers left
// standing open: a connection of its own that saves documents (a header and
// ten lines, one write transaction each) and gives up on a lock after a few
// hundred milliseconds where a save would wait its full busy timeout. A
// reader that keeps a read lock on the folder makes its commit fail with a
// lock error; a save that goes through never waited longer than that.

#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/db/sql.h"

#include <QString>


namespace testsupport {

class OtherWorkstation {
public:
    static constexpr int kWaitMs = 300;

    explicit OtherWorkstation(const QString& folder) : db_(QString(), folder)
    {
        db_.setPrivate(true);
        db_.setBusyTimeout(kWaitMs);
        if (db::tableExists(db_, QStringLiteral("wsdoc"))) return;
        db::TableDef doc;
        doc.name = QStringLiteral("wsdoc");
        doc.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                   << db::field(QStringLiteral("docno"), QStringLiteral("Integer"))
                   << db::field(QStringLiteral("total"), QStringLiteral("BCD(2)"));
        doc.indexes << db::primaryIndex(QStringLiteral("RecordID"));
        db::TableDef line;
        line.name = QStringLiteral("wsline");
        line.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                    << db::field(QStringLiteral("docno"), QStringLiteral("Integer"))
                    << db::field(QStringLiteral("lineno"), QStringLiteral("Integer"))
                    << db::field(QStringLiteral("amount"), QStringLiteral("BCD(2)"));
        line.indexes << db::primaryIndex(QStringLiteral("RecordID"));
        db::Transaction tx(db_);
        db::createTable(db_, doc);
        db::createTable(db_, line);
        tx.commit();
    }

    // Saves Count documents; throws db::Error when one could not commit
    // within kWaitMs.
    void saveDocuments(int count)
    {
        for (int d = 0; d < count; ++d) {
            db::Transaction tx(db_);
            const int docno = db::runSql(db_, QStringLiteral("select coalesce(max(docno), 0) + 1 from wsdoc")).rows[0][0].toInt();
            double total = 0;
            for (int i = 1; i <= 10; ++i) {
                total += i;
                db::insertRow(db_, QStringLiteral("wsline"),
                              {{QStringLiteral("docno"), docno}, {QStringLiteral("lineno"), i}, {QStringLiteral("amount"), i}});
            }
            db::insertRow(db_, QStringLiteral("wsdoc"), {{QStringLiteral("docno"), docno}, {QStringLiteral("total"), total}});
            tx.commit();
        }
    }

    int documents() { return db::runSql(db_, QStringLiteral("select count(*) from wsdoc")).rows[0][0].toInt(); }

private:
    db::Database db_;
};

}  // namespace testsupport
