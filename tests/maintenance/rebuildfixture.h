/*
 * Sets up a small company for rebuild tests: GL accounts, defaults in prefer, a tax code posting
 * to GST, one batch per module, a debtor, a creditor and one stock item. addDocuments then adds
 * one example of each document the rebuild reads, with header totals chosen to match the expected
 * ledgers, but writes no posted rows except GL openings and one external row. rebuild runs
 * RebuildLedgersJob synchronously, either validating alone or rebuilding too. glRows and ledgersOf
 * turn tables into sorted strings so that runs can be compared regardless of row order or record
 * numbers. The tests call SetUp, then addDocuments, then rebuild, and compare the results.
 */
#pragma once
// A small company with one document of each kind the rebuild posts, their
// ledgers left empty: the rebuild writes them from the documents.

#include "maintenance/rebuild.h"
#include "tests/maintenance/maintfixture.h"

#include <algorithm>

class RebuildFixture : public MaintFixture {
protected:
    void SetUp() override
    {
        MaintFixture::SetUp();
        Settings[slot::LogUser] = true;
        Settings[slot::ScratchName1] = QStringLiteral("nc0001.dat");
        CurrentUserRecNo = 1;
        // Each entry is "CODE:TYPE". Splitting on ':' gives the code, which serves as both code
        // and name, and the GL type. gl maps each code to its new record.
        for (const char* c : {"BANK:BS", "DRCTRL:DL", "CRCTRL:CL", "SALES:PL", "SALES2:PL", "PURCH:PL", "EXP:PL", "GST:BS",
                              "DISC:PL", "DISCRCV:PL", "CASH:BS", "ROUND:PL", "RE:RE", "CAPITAL:BS"}) {
            const QStringList p = QString::fromLatin1(c).split(':');
            gl[p[0]] = row("glac", {{"glcode", p[0]}, {"glname", p[0]}, {"gltype", p[1]}});
        }
        // The defaults point the control, cash-sale, discount and rounding postings at the
        // accounts above. With postnetsales false, sales lines post their amount before discount,
        // and the discount goes to DISC.
        row("prefer", {{"coname", "Kedai"},
                       {"defdrctrl", gl["DRCTRL"]},
                       {"defcrctrl", gl["CRCTRL"]},
                       {"defcashsale", gl["CASH"]},
                       {"defcashpur", gl["CASH"]},
                       {"defdiscallowed", gl["DISC"]},
                       {"defdiscrcv", gl["DISCRCV"]},
                       {"defroundingadj", gl["ROUND"]},
                       {"postnetsales", false},
                       {"stkcostmethod", "FIFO"},
                       {"fiscalmonth1", 1},
                       {"currentyear", 2024}});
        // The lowest-numbered tax code is used, with its GL account set to GST, so every tax
        // amount below posts there.
        tax = scalar("select min(record) from taxcode").toInt();
        sql("update taxcode set glrecno=:g where record=:t", {{"g", gl["GST"]}, {"t", tax}});
        for (const char* m : {"GT", "DI", "DC", "DD", "CI", "CC", "CD", "DN", "SA"}) {
            // Each batch id is the module code followed by "1", and batch maps the code to its
            // record.
            batch[m] = row("batch", {{"module", m}, {"batchid", QString(m) + "1"}});
        }
        x = row("ardata", {{"arpcode", "X"}, {"arpname", "Xavier Trading"}});
        y = row("apdata", {{"arpcode", "Y"}, {"arpname", "Yusof Supplies"}});
        s1 = addItem("S1");
    }

    // Inserts one row and returns its record as an int; documents refer to each other through
    // these values.
    int row(const QString& table, const db::FieldValues& values)
    {
        return static_cast<int>(db::insertRow(conn(), table, values));
    }

    // The documents of the worked cases.
    void addDocuments()
    {
        // An invoice with two lines on one account, line discounts 5.00 and
        // 3.00 and tax on both.
        inv1 = row("sales", {{"arprecno", x}, {"date", QDate(2024, 6, 10)}, {"invno", "INV001"}, {"ctrlrecno", gl["DRCTRL"]},
                             {"taxamt", 12.0}, {"netamt", 212.0}, {"batchrecno", batch["DI"]}});
        row("salesdet", {{"salerecno", inv1}, {"stkrecno", s1}, {"glrecno", gl["SALES"]}, {"maindesc", "Item"}, {"qty", 4.0},
                         {"unitp", 25.0}, {"cdiscamt", 5.0}, {"taxrecno", tax}, {"taxamt", 6.0}, {"total", 106.0}});
        // stkrecno 0 means the line has no stock item, so only the first line moves stock (INV 4
        // out).
        row("salesdet", {{"salerecno", inv1}, {"stkrecno", 0}, {"glrecno", gl["SALES"]}, {"qty", 1.0}, {"unitp", 103.0},
                         {"cdiscamt", 3.0}, {"taxrecno", tax}, {"taxamt", 6.0}, {"total", 106.0}});
        // A cash sale, an unnumbered and a cancelled invoice.
        const int cash = row("sales", {{"arprecno", x}, {"date", QDate(2024, 6, 11)}, {"invno", "INV002"}, {"cashsale", true},
                                       {"ctrlrecno", gl["DRCTRL"]}, {"netamt", 50.0}, {"batchrecno", batch["DI"]}});
        row("salesdet", {{"salerecno", cash}, {"glrecno", gl["SALES2"]}, {"qty", 1.0}, {"unitp", 50.0}, {"total", 50.0}});
        // Both invoices carry an S1 line of 70.00. They are there so the rebuild's expected
        // results show no row and no movement for either one.
        for (const auto& [no, cancelled] : {std::pair<const char*, bool>{"!?", false}, {"INV003", true}}) {
            const int h = row("sales", {{"arprecno", x}, {"date", QDate(2024, 6, 12)}, {"invno", no}, {"cancelled", cancelled},
                                        {"ctrlrecno", gl["DRCTRL"]}, {"netamt", 70.0}, {"batchrecno", batch["DI"]}});
            row("salesdet", {{"salerecno", h}, {"stkrecno", s1}, {"glrecno", gl["SALES"]}, {"qty", 1.0}, {"total", 70.0}});
        }
        // A credit note of three lines with a header discount of 3.00.
        cn1 = row("arcn", {{"arprecno", x}, {"date", QDate(2024, 6, 20)}, {"invno", "CN001"}, {"ctrlrecno", gl["DRCTRL"]},
                           {"discamt", 3.0}, {"netamt", 27.0}, {"batchrecno", batch["DC"]}});
        for (int i = 0; i < 3; ++i) {
            row("arcn2", {{"salerecno", cn1}, {"glrecno", gl["SALES"]}, {"invno", "INV001"}, {"qty", 0.0}, {"total", 10.0}});
        }
        // A creditor's invoice for 10 of S1 at 5.00.
        pi1 = row("apinv", {{"arprecno", y}, {"date", QDate(2024, 2, 1)}, {"invno", "PI001"}, {"ctrlrecno", gl["CRCTRL"]},
                            {"netamt", 50.0}, {"batchrecno", batch["CI"]}});
        row("apinv2", {{"salerecno", pi1}, {"stkrecno", s1}, {"glrecno", gl["PURCH"]}, {"qty", 10.0}, {"unitp", 5.0}, {"total", 50.0}});
        // A receipt applied to INV001, an expense with tax, and a line
        // carrying tax alone on the debit side.
        gt1 = row("gltran", {{"trandate", QDate(2024, 7, 15)}, {"tranno", "GT001"}, {"desc", "Receipt"}, {"amt", 408.0},
                             {"batchrecno", batch["GT"]}, {"userrecno", 1}});
        bankLine = row("gltran2", {{"gltranrecno", gt1}, {"glrecno", gl["BANK"]}, {"debit", 300.0}, {"desc", "From X\r\nby cheque"}});
        drLine = row("gltran2", {{"gltranrecno", gt1}, {"glrecno", gl["DRCTRL"]}, {"credit", 300.0}});
        // Both applications sit on the control line. Their -200.00 and -100.00 add up to that
        // line's 300.00 credit.
        row("arpgl", {{"gltranrecno", gt1}, {"gltranrecno2", drLine}, {"arprecno", x}, {"invref", "INV001"}, {"amt", -200.0}, {"debtor", true}});
        row("arpgl", {{"gltranrecno", gt1}, {"gltranrecno2", drLine}, {"arprecno", x}, {"invref", "INV002"}, {"amt", -100.0}, {"debtor", true}});
        row("gltran2", {{"gltranrecno", gt1}, {"glrecno", gl["EXP"]}, {"debit", 100.0}, {"taxdebit", 6.0}, {"taxrecno", tax}});
        // With no debit or credit of its own, this line's tax goes to the side that isdebit names,
        // the debit side.
        row("gltran2", {{"gltranrecno", gt1}, {"glrecno", gl["EXP"]}, {"taxdebit", 2.0}, {"taxrecno", tax}, {"isdebit", true}});
        bankLine2 = row("gltran2", {{"gltranrecno", gt1}, {"glrecno", gl["BANK"]}, {"credit", 108.0}});
        // Stock adjustments of three flags, opening stock with a negative row.
        const int adj = row("stokadj", {{"date", QDate(2024, 8, 1)}, {"tranno", "SA001"}, {"desc", "Count"}, {"batchrecno", batch["SA"]}});
        row("stokadj2", {{"tranrecno", adj}, {"stkrecno", s1}, {"qty", 1.0}, {"isissue", true}});
        row("stokadj2", {{"tranrecno", adj}, {"stkrecno", s1}, {"qty", 1.0}, {"isbycust", false}});
        row("stokadj2", {{"tranrecno", adj}, {"stkrecno", s1}, {"qty", 2.0}, {"unitamt", 6.0}, {"netamt", 12.0}, {"isincqty", true}});
        row("stokob", {{"stkrecno", s1}, {"trandate", QDate(2024, 1, 1)}, {"ref", "OB"}, {"qty", 5.0}, {"unitamt", 4.0}, {"netamt", 20.0}});
        // The negative opening row becomes an outward STOB movement of 1, not an inward one.
        row("stokob", {{"stkrecno", s1}, {"trandate", QDate(2024, 1, 1)}, {"ref", "OB2"}, {"qty", -1.0}, {"unitamt", 4.0}, {"netamt", -4.0}});
        // A consignment delivery of 3 to X; one sale invoiced through an
        // invoice made from consignment sales, one not yet invoiced.
        csn = row("consign", {{"arprecno", x}, {"date", QDate(2024, 9, 1)}, {"invno", "CSN001"}, {"ctrlrecno", gl["DRCTRL"]},
                              {"batchrecno", batch["DN"]}});
        row("consign2", {{"salerecno", csn}, {"stkrecno", s1}, {"qty", 3.0}});
        const int inv4 = row("sales", {{"arprecno", x}, {"date", QDate(2024, 9, 5)}, {"invno", "INV004"}, {"fromcsn", true},
                                       {"ctrlrecno", gl["DRCTRL"]}, {"netamt", 20.0}, {"batchrecno", batch["DI"]}});
        // The first consignment sale is tied to INV004 through invrecno, and INV004's line points
        // back through csnsalerecno. The invoice therefore moves CSNS in and INV out.
        const int sold = row("csnsale", {{"arprecno", x}, {"date", QDate(2024, 9, 4)}, {"tranno", "CS001"}, {"invrecno", inv4}});
        const int soldLine = row("csnsale2", {{"salerecno", sold}, {"stkrecno", s1}, {"qty", 1.0}, {"csnrecno", csn}});
        row("salesdet", {{"salerecno", inv4}, {"stkrecno", s1}, {"glrecno", gl["SALES"]}, {"qty", 1.0}, {"unitp", 20.0},
                         {"total", 20.0}, {"csnsalerecno", soldLine}});
        // invrecno 0 marks a sale not yet invoiced. The rebuild must leave qtysold on the delivery
        // at the single invoiced unit.
        const int open = row("csnsale", {{"arprecno", x}, {"date", QDate(2024, 9, 6)}, {"tranno", "CS002"}, {"invrecno", 0}});
        row("csnsale2", {{"salerecno", open}, {"stkrecno", s1}, {"qty", 1.0}, {"csnrecno", csn}});
        // GL opening rows and an external row, which the rebuild keeps.
        for (const auto& [code, d, c] : {std::tuple<const char*, double, double>{"BANK", 1000.0, 0.0}, {"CAPITAL", 0.0, 1000.0}}) {
            // Opening rows are flagged ob, and the rebuild must keep them alongside the XPAY row.
            row("gledger", {{"glrecno", gl[code]}, {"trandate", QDate(2024, 1, 1)}, {"debit", d}, {"credit", c},
                            {"trantype", "GLOB"}, {"ob", true}});
        }
        row("gledger", {{"glrecno", gl["EXP"]}, {"trandate", QDate(2024, 3, 1)}, {"debit", 0.0}, {"credit", 0.0},
                        {"trantype", "XPAY"}});
    }

    // The caller's runner is used when one is given, so its hand-overs can be inspected
    // afterwards; otherwise a local runner serves. The options are copied into the lambda.
    ui::JobResult rebuild(bool rebuildToo = true, ui::SyncJobRunner* runner = nullptr)
    {
        RebuildOptions o;
        o.Rebuild = rebuildToo;
        ui::SyncJobRunner own;
        ui::SyncJobRunner& r = runner ? *runner : own;
        return r.run(options, [o](ui::JobReport& rep) { RebuildLedgersJob(rep, o); });
    }

    // A document's GL rows as "CODE debit credit taxdebit", sorted.
    QStringList glRows(const QString& trantype)
    {
        QStringList out;
        for (const db::Row& r : sql("select a.glcode, g.debit, g.credit, g.taxdebit from gledger g join glac a on "
                                    "a.record=g.glrecno where g.trantype=:t",
                                    {{"t", trantype}})
                                    .rows) {
            out << QString("%1 %2 %3 %4").arg(r[0].toString()).arg(r[1].toDouble(), 0, 'f', 2).arg(r[2].toDouble(), 0, 'f', 2)
                       .arg(r[3].toDouble(), 0, 'f', 2);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Every posted ledger as sorted rows without `record` and `userrecno`.
    QStringList ledgers() { return ledgersOf(conn()); }
    // Static and taking any database, so it can read a connection other than the fixture's.
    // Dropping the two columns and sorting lets two runs compare equal even when their rows were
    // inserted again.
    static QStringList ledgersOf(db::Database& data)
    {
        QStringList out;
        for (const QString t : {"gledger", "arledger", "apledger", "stokmove", "stokdat", "consign2", "glac"}) {
            const db::Result r = db::runSql(data, "select * from " + t);
            for (const db::Row& row : r.rows) {
                QStringList cells;
                for (int i = 0; i < row.size(); ++i) {
                    const QString c = r.columns.at(i).toLower();
                    if (c == "record" || c == "userrecno") continue;
                    cells << c + "=" + row[i].toString();
                }
                out << t + ":" + cells.join('|');
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Account and batch records by code, filled in SetUp. inv1, cn1, bankLine, drLine and the rest
    // record documents and lines that the tests look up again.
    QMap<QString, int> gl, batch;
    int tax = 0, x = 0, y = 0, s1 = 0;
    int inv1 = 0, cn1 = 0, pi1 = 0, gt1 = 0, bankLine = 0, bankLine2 = 0, drLine = 0, csn = 0;
};
