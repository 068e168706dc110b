// Two workstations (two processes on one company folder) saving documents at
// the same time.

#include "tests/documents/docfixture.h"

#include "tests/support/tempfolder.h"

#include <QProcess>
#include <QSet>

#include <memory>

namespace {

// Starts the document helper twice, with the data and program folders ahead of each argument list,
// then waits for both and merges their standard output, the first process's lines before the
// second's. The checks use EXPECT, so a failed or nonzero-exit process is reported but its output
// is still gathered.
QStringList runBoth(const QStringList& Args1, const QStringList& Args2)
{
    const QString helper = testsupport::TempFolder::helperProgram(QStringLiteral("document_helper"));
    std::vector<std::unique_ptr<QProcess>> procs;
    // Both processes are started before either is waited on, so their saves overlap in time.
    for (const QStringList& a : {Args1, Args2}) {
        procs.push_back(std::make_unique<QProcess>());
        procs.back()->start(helper, QStringList{DataDir, ProgramDir} + a);
    }
    QStringList out;
    for (auto& p : procs) {
        // -1 waits with no timeout; the process's standard error is printed only when the exit
        // code check fails.
        EXPECT_TRUE(p->waitForFinished(-1));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // SkipEmptyParts drops the empty piece after the final newline, so each printed line
        // counts once.
        out += QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return out;
}

}  // namespace

class Workstations : public DocFixture {};

TEST_F(Workstations, NewInvoicesTypedNumbersAndChangesAtOnce)
{
    // Each helper prints one number per new invoice, 100 each, so 200 lines in all.
    const QStringList numbers = runBoth({"new", "100"}, {"new", "100"});
    ASSERT_EQ(numbers.size(), 200);
    // 200 distinct values means neither process was given a number that the other also got.
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), 200);
    EXPECT_EQ(scalar("select nextinvno from prefer").toInt(), 212);
    EXPECT_EQ(count("sales"), 200);
    // Every invoice's lines and postings under its own record.
    EXPECT_EQ(scalar("select count(*) from sales a where (select count(*) from salesdet b where b.salerecno=a.record)<>2")
                  .toInt(),
              0);
    // Each invoice needs exactly one receivable posting that carries its own number and net
    // amount.
    EXPECT_EQ(scalar("select count(*) from sales a where (select count(*) from arledger b where b.tranrecno=a.record "
                     "and b.invref=a.invno and b.debit=a.netamt)<>1")
                  .toInt(),
              0);
    EXPECT_EQ(scalar("select count(*) from sales a where (select count(*) from stokmove b where b.tranrecno=a.record "
                     "and b.ref=a.invno)<>2")
                  .toInt(),
              0);
    EXPECT_EQ(scalar("select count(*) from sales a where (select count(*) from gledger b where b.tranrecno=a.record "
                     "and b.tranno=a.invno)<>2")
                  .toInt(),
              0);
    // Stock of item1 falls by one unit for each of the 200 invoices.
    EXPECT_DOUBLE_EQ(onHand(item1), 100 - 200);

    // The same typed number at once: one is saved, the other refused.
    const QStringList typed = runBoth({"typed", "A-88"}, {"typed", "A-88"});
    // Each typed run prints one line: either the saved number or the refusal.
    ASSERT_EQ(typed.size(), 2);
    EXPECT_EQ(typed.count("A-88"), 1);
    EXPECT_EQ(typed.count("refused: Duplicate invoice number found"), 1);
    // The refused save left no header, line or ledger row behind.
    EXPECT_EQ(count("apinv"), 1);
    EXPECT_EQ(count("apinv2"), 1);
    EXPECT_EQ(count("apledger"), 1);

    // Both change one invoice: its last save's lines, one set of postings.
    const int record = scalar("select min(record) from sales").toInt();
    // Each change run prints 20 lines, 40 in all.
    const QStringList changes = runBoth({"change", QString::number(record), "20"}, {"change", QString::number(record), "20"});
    EXPECT_EQ(changes.size(), 40);
    EXPECT_EQ(scalar("select count(*) from salesdet where salerecno=:r", {{"r", record}}).toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from arledger where trantype='INV' and tranrecno=:r", {{"r", record}}).toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from stokmove where trantype='INV' and tranrecno=:r", {{"r", record}}).toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from gledger where trantype='INV' and tranrecno=:r", {{"r", record}}).toInt(), 2);
    const double qty = scalar("select qty from salesdet where salerecno=:r and stkrecno=:s", {{"r", record}, {"s", item1}}).toDouble();
    EXPECT_DOUBLE_EQ(qty, 20);
    // The single receivable posting follows the invoice's final net amount.
    EXPECT_DOUBLE_EQ(scalar("select debit from arledger where trantype='INV' and tranrecno=:r", {{"r", record}}).toDouble(),
                     scalar("select netamt from sales where record=:r", {{"r", record}}).toDouble());
    // On hand as after the other invoices and this one's last save.
    EXPECT_DOUBLE_EQ(onHand(item1), 100 - 200 + 1 - 19);
}
