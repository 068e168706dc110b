/*
 * Creates a temporary folder with a sales table and a one-row report-control table, and binds a
 * report to query pipelines over them. SetUp makes the tables; addSales or addSampleSales then
 * fills sales; setUpSample loads the sample template and calls bind; textOf prints the bound
 * report as text and keeps the run's result. bind builds new queries and pipelines on every call
 * and the fixture owns them, so they live as long as the test. The free functions run outside
 * programs and return only what those programs write to standard output.
 */
#pragma once
// A folder with sales rows of three customers and a report-control row, the
// pipelines the sample template prints from, and helpers to read outputs.

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/sqlfunctions.h"
#include "platform/report/report.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QProcess>

#include <memory>
#include <ostream>

// Readable strings in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace reporttest {

// The folder is fixed when the tests are built, so templates are read from the source tree, not
// from beside the test binary.
inline QString templatesDir()
{
    return QStringLiteral(LEDGRO_SOURCE_DIR "/templates");
}

// The text poppler reads out of a PDF (layout kept); empty when it fails.
inline QString pdfText(const QString& pdf, const QStringList& extra = {})
{
    QProcess p;
    // Passing "-" as the output file makes pdftotext write to standard output. Any extra options
    // go before the PDF's name.
    p.start(QStringLiteral("pdftotext"), QStringList{QStringLiteral("-layout")} + extra + QStringList{pdf, QStringLiteral("-")});
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Waits with no time limit and keeps only standard output. The exit code and standard error are
// dropped, so a tool that fails reads the same as one that printed nothing.
inline QString runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(-1);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One sales row as addSales inserts it. The char pointers are only read during addSales, so they
// must stay valid until it returns.
struct Sale {
    const char* arpcode;
    const char* arpname;
    const char* invno;
    QDate date;
    double netamt;
    // Null is stored as an empty string.
    const char* sigfile;
};

class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every open session is closed before the tables are created, so a test does not start
        // with sessions left from the one before.
        db::Session::closeAll();
        db::registerDialect();
        db::TableDef sales;
        sales.name = QStringLiteral("sales");
        // record is AutoInc and never set by addSales. netamt is BCD with two decimals, and
        // pipelines give each field the type set here.
        sales.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                     << db::field(QStringLiteral("arpcode"), QStringLiteral("String(10)"))
                     << db::field(QStringLiteral("arpname"), QStringLiteral("String(40)"))
                     << db::field(QStringLiteral("invno"), QStringLiteral("String(10)"))
                     << db::field(QStringLiteral("date"), QStringLiteral("Date"))
                     << db::field(QStringLiteral("netamt"), QStringLiteral("BCD(2)"))
                     << db::field(QStringLiteral("remarks"), QStringLiteral("Memo"))
                     << db::field(QStringLiteral("sigfile"), QStringLiteral("String(50)"));
        sales.indexes << db::primaryIndex(QStringLiteral("RecordID"));
        db::createTable(database, sales);
        db::TableDef repctrl;
        repctrl.name = QStringLiteral("repctrl");
        repctrl.fields << db::field(QStringLiteral("record"), QStringLiteral("AutoInc"))
                       << db::field(QStringLiteral("reportname"), QStringLiteral("String(20)"))
                       << db::field(QStringLiteral("coname"), QStringLiteral("String(50)"))
                       << db::field(QStringLiteral("str1"), QStringLiteral("String(150)"));
        repctrl.indexes << db::primaryIndex(QStringLiteral("RecordID"));
        db::createTable(database, repctrl);
        // The single repctrl row that the pDbrepctrl pipeline exposes to the template.
        db::insertRow(database, QStringLiteral("repctrl"),
                      db::FieldValues{{QStringLiteral("reportname"), QStringLiteral("repsabyarp")},
                                      {QStringLiteral("coname"), QStringLiteral("SYARIKAT CONTOH SDN BHD")},
                                      {QStringLiteral("str1"), QStringLiteral("Sales For 01/01/2024 To 31/01/2024")}});
    }

    void addSales(const std::vector<Sale>& rows)
    {
        // Rows go in the order given. Queries sort them by their own order by, so the insert order
        // does not matter for printing.
        for (const Sale& s : rows) {
            db::insertRow(database, QStringLiteral("sales"),
                          db::FieldValues{{QStringLiteral("arpcode"), QString::fromUtf8(s.arpcode)},
                                          {QStringLiteral("arpname"), QString::fromUtf8(s.arpname)},
                                          {QStringLiteral("invno"), QString::fromUtf8(s.invno)},
                                          {QStringLiteral("date"), s.date},
                                          {QStringLiteral("netamt"), s.netamt},
                                          {QStringLiteral("sigfile"), QString::fromUtf8(s.sigfile ? s.sigfile : "")}});
        }
    }

    // Thirteen invoices of three customers: two pages and a bit on the
    // sample's small page. C003's amounts add to exactly nothing.
    void addSampleSales()
    {
        // Ordered by arpcode, A001 has four rows, B002 five and C003 four. C003's amounts sum as
        // 0.10 + 0.20 - 0.30 + 0.00 = 0.
        addSales({
            {"A001", "Ah Kow Trading", "INV0001", QDate(2024, 1, 3), 1250.00, nullptr},
            {"A001", "Ah Kow Trading", "INV0004", QDate(2024, 1, 9), 310.50, nullptr},
            {"A001", "Ah Kow Trading", "INV0007", QDate(2024, 1, 15), -80.25, nullptr},
            {"A001", "Ah Kow Trading", "INV0012", QDate(2024, 1, 28), 12000.00, nullptr},
            {"B002", "Bintang Hardware", "INV0002", QDate(2024, 1, 4), 99.90, nullptr},
            {"B002", "Bintang Hardware", "INV0003", QDate(2024, 1, 5), 1000000.00, nullptr},
            {"B002", "Bintang Hardware", "INV0006", QDate(2024, 1, 12), 45.05, nullptr},
            {"B002", "Bintang Hardware", "INV0009", QDate(2024, 1, 20), 7.77, nullptr},
            {"B002", "Bintang Hardware", "INV0011", QDate(2024, 1, 25), 0.00, nullptr},
            {"C003", "Cahaya Stores", "INV0005", QDate(2024, 1, 10), 0.10, nullptr},
            {"C003", "Cahaya Stores", "INV0008", QDate(2024, 1, 17), 0.20, nullptr},
            {"C003", "Cahaya Stores", "INV0010", QDate(2024, 1, 22), -0.30, nullptr},
            {"C003", "Cahaya Stores", "INV0013", QDate(2024, 1, 30), 0.00, nullptr},
        });
    }

    // The sample report over the sales in customer and invoice order.
    void setUpSample(report::Report& r)
    {
        // findFileNoCase finds the template whatever letter case its name has on disk.
        r.setTemplateFileName(report::findFileNoCase(templatesDir(), QStringLiteral("REPSAMPLE.RTM")));
        r.loadTemplate();
        bind(r);
    }

    void bind(report::Report& r)
    {
        // salesQuery stays closed, so the QueryPipeline reads it through a forward cursor. The
        // pipeline tests show that such a query is still inactive after a run.
        salesQuery = std::make_unique<db::Query>(tmp.path(), QStringLiteral("select * from sales order by arpcode, invno"));
        repctrlQuery = std::make_unique<db::Query>(tmp.path(), QStringLiteral("select * from repctrl order by reportname"));
        // Unlike salesQuery, the repctrl query is opened here, so its pipeline can read the
        // current row.
        repctrlQuery->open();
        // make_unique replaces the objects from any earlier bind and destroys them, so a report
        // bound before must not still use them.
        salesPipe = std::make_unique<report::QueryPipeline>(QStringLiteral("pDbsumsales"), *salesQuery);
        repctrlPipe = std::make_unique<report::CurrentRowPipeline>(QStringLiteral("pDbrepctrl"), *repctrlQuery);
        // Sales rows drive the report's bands. repctrl is added only as a further named pipeline
        // that the template can read from.
        r.setPipeline(salesPipe.get());
        r.pipelines().add(*repctrlPipe);
        r.setImageFolder(tmp.path());
    }

    QString textOf(report::Report& r)
    {
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        report::TextDevice dev(buf);
        // result keeps the run's outcome, such as its page count, for the test to check after
        // textOf returns.
        result = r.printTo(dev);
        return QString::fromUtf8(buf.data());
    }

    // Members are built in the order they are declared: tmp exists before database takes its path.
    // In reverse order, the pipelines are destroyed before the queries they read, and the queries
    // before the database.
    testsupport::TempFolder tmp;
    db::Database database{QString(), tmp.path()};
    std::unique_ptr<db::Query> salesQuery, repctrlQuery;
    std::unique_ptr<report::QueryPipeline> salesPipe;
    std::unique_ptr<report::CurrentRowPipeline> repctrlPipe;
    report::RunResult result;
};

}  // namespace reporttest
