// Figures of the datasets over a 100,000-row table: opening, walking every
// row, index switch and FindKey (also between writes that make the table
// look again), Locate on a field without index, appends through the table,
// a grid model sorting the whole table, and a query result held in memory.

#include "platform/db/database.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/sqlfunctions.h"
#include "platform/db/table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int kRows = 100000;

db::TableDef ledgerDef()
{
    db::TableDef def;
    def.name = QStringLiteral("ledger");
    def.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
               << db::field(QStringLiteral("code"), QStringLiteral("String(10)"))
               << db::field(QStringLiteral("party"), QStringLiteral("Integer"))
               << db::field(QStringLiteral("trandate"), QStringLiteral("Date"))
               << db::field(QStringLiteral("amount"), QStringLiteral("BCD(2)"), QStringLiteral("0.00"))
               << db::field(QStringLiteral("ref"), QStringLiteral("String(20)"))
               << db::field(QStringLiteral("posted"), QStringLiteral("Boolean"));
    for (int i = 1; i <= 8; ++i) def.fields << db::field(QStringLiteral("x%1").arg(i), QStringLiteral("String(20)"), QStringLiteral("x"));
    def.indexes << db::primaryIndex(QStringLiteral("RecordID")) << db::index(QStringLiteral("code"))
                << db::index(QStringLiteral("partydate"), QStringLiteral("party;trandate"));
    return def;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ledgro-bench-XXXXXX"));
    QTextStream out(stdout);
    db::registerDialect();
    auto conn = db::Connection::forFolder(dir.path());
    db::createTable(*conn, ledgerDef());
    conn->exec(QStringLiteral("CREATE TABLE other (n INTEGER)"));
    {
        db::Transaction tr(*conn);
        db::Statement st(*conn, QStringLiteral("INSERT INTO ledger (code, party, trandate, amount, ref, posted) VALUES (?,?,?,?,?,?)"));
        for (int r = 0; r < kRows; ++r) {
            st.reset();
            st.bind(1, QStringLiteral("C%1").arg(r, 6, 10, QLatin1Char('0')));
            st.bind(2, r % 500);
            st.bind(3, QDate(2024, 1, 1).addDays(r % 365).toString(QStringLiteral("yyyy-MM-dd")));
            st.bind(4, (r % 997) * 0.25);
            st.bind(5, QStringLiteral("REF%1").arg(r));
            st.bind(6, r % 3 == 0 ? QVariant() : QVariant(r % 2));
            st.step();
        }
        tr.commit();
    }
    auto report = [&out](const char* what, QElapsedTimer& t) {
        out << QString::fromLatin1(what).leftJustified(58) << QString::number(t.nsecsElapsed() / 1e6, 'f', 1) << " ms\n";
        out.flush();
        t.restart();
    };
    QElapsedTimer t;
    t.start();

    db::Table table(dir.path(), QStringLiteral("ledger"));
    table.open();
    const int count = table.recordCount();
    report("open, count the rows", t);

    double sum = 0;
    table.first();
    while (!table.eof()) {
        sum += table.fieldByName(QStringLiteral("amount")).asFloat();
        table.next();
    }
    report("walk 100,000 rows reading a field", t);

    table.setIndexName(QStringLiteral("code"));
    report("switch to an index (row list fetched lazily)", t);
    int found = 0;
    for (int i = 0; i < 1000; ++i) found += table.findKey({QStringLiteral("C%1").arg((i * 7919) % kRows, 6, 10, QLatin1Char('0'))});
    report("1,000 FindKey on a text index", t);

    {
        // In one transaction, so that the figure is not the disk's commits.
        db::Transaction tr(*conn);
        for (int i = 0; i < 1000; ++i) {
            conn->execute(QStringLiteral("INSERT INTO other (n) VALUES (?)"), {i});
            found += table.findKey({QStringLiteral("C%1").arg((i * 104729) % kRows, 6, 10, QLatin1Char('0'))});
        }
        tr.commit();
    }
    report("1,000 FindKey, each after a write on the connection", t);
    table.next();
    report("Next after those writes (the row list is fetched again)", t);

    for (int i = 0; i < 100; ++i) found += table.locate(QStringLiteral("ref"), QStringLiteral("REF%1").arg((i * 7919) % kRows));
    report("100 Locate on a field without index", t);

    table.setIndexName(QStringLiteral("partydate"));
    table.setRange({42}, {42});
    const int inRange = table.recordCount();
    report("range of one party on a compound index", t);
    table.cancelRange();

    {
        db::Transaction tr(*conn);
        for (int i = 0; i < 10000; ++i) {
            table.append();
            table.fieldByName(QStringLiteral("code")).setAsString(QStringLiteral("N%1").arg(i));
            table.fieldByName(QStringLiteral("party")).setAsInteger(i % 500);
            table.fieldByName(QStringLiteral("amount")).setAsFloat(i * 0.5);
            table.post();
        }
        tr.commit();
    }
    report("10,000 Append/Post through the table", t);

    {
        db::Table grid(dir.path(), QStringLiteral("ledger"));
        grid.open();
        db::DatasetModel model(&grid);
        for (int r = 0; r < 50; ++r) model.data(model.index(r * 997, 4));
        report("model over the table, 50 scattered rows", t);
        model.sort(4, Qt::DescendingOrder);
        report("model sorts 110,000 rows by amount", t);
    }

    db::Query q(dir.path(), QStringLiteral("select * from ledger where party < :nParty"));
    q.paramByName(QStringLiteral("nParty")).setAsInteger(500);
    q.open();
    report("query result of 110,000 rows held in memory", t);
    q.setFilter(QStringLiteral("posted = False and code = 'C0*'"));
    q.setFiltered(true);
    report("filter on the result in memory", t);

    out << "rows " << count << ", sum " << sum << ", found " << found << ", in range " << inRange << ", filtered "
        << q.recordCount() << "\n";
    return 0;
}
