/*
 * Sets up a company database for report tests on top of CompanyFixture, then swaps the real
 * preview for a hook so that report output can be checked as text. SetUp runs the base setup
 * first, copies the .rtm templates from the source tree into the data folder, sets the settings
 * slots, logs in an admin user, fixes the program date and fills the tables through sql() and
 * invoice(). The installed previewer lays each report out through a TextDevice, keeps the text in
 * lastText_ and counts calls in previews_. Tests then read that text with textLines() and texts().
 * TearDown removes the previewer, the access check and the window hook before the base teardown.
 */
#pragma once
// A company with the shipped templates in its folder, a logged-in user
// allowed every function, allowed entry dates, two debtors, three stock
// items, tax codes and a few posted documents; the preview is a hook that
// lays the report out through the text device and may "print" from it.

#include "core/globals.h"
#include "platform/report/devices.h"
#include "platform/report/report.h"
#include "platform/ui/access.h"
#include "platform/ui/registry.h"
#include "tests/support/companyfixture.h"

#include <QBuffer>
#include <QDir>
#include <QStringList>

// Texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Derived tests call code that previews a report, then check previews_, lastText_ or the Settings
// flag the hook may set.
class ReportFixture : public CompanyFixture {
protected:
    void SetUp() override
    {
        // Runs first so that the database and DataDir exist before the copies and sql calls below.
        CompanyFixture::SetUp();
        const QDir shipped(QStringLiteral(LEDGRO_SOURCE_DIR "/templates"));
        // QFile::copy does not overwrite, so a template already in the data folder is kept as it
        // is.
        for (const QString& f : shipped.entryList({QStringLiteral("*.rtm")}, QDir::Files))
            QFile::copy(shipped.filePath(f), DataDir + QLatin1Char('/') + f);
        Settings[slot::LogUser] = true;
        Settings[slot::BatchesOn] = false;
        Settings[slot::GstOn] = true;
        Settings[slot::CompanyFolder] = DataDir;
        // Three slots in a row, from ScratchName1 on, get the names nc0001.dat to nc0003.dat.
        Settings[slot::ScratchName1] = QStringLiteral("nc0001.dat");
        Settings[slot::ScratchName1 + 1] = QStringLiteral("nc0002.dat");
        Settings[slot::ScratchName1 + 2] = QStringLiteral("nc0003.dat");
        sql("insert into mnpsmain (name, realname, modules) values ('ADMIN', 'Admin User', '_5000055_6000017_1001950_')");
        // The insert leaves the record number to the database, so it is read back by name.
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        CurrentUserName = QStringLiteral("ADMIN");
        // Every function number passes; TearDown puts back an empty check.
        ui::setAccessCheck([](int) { return true; });
        ProgramDate = QDate(2024, 3, 31);
        // The update below changes nothing on an empty table, so a row is added first if there is
        // none.
        if (scalar("select count(*) from prefer").toInt() == 0) sql("insert into prefer (gstrate) values (6)");
        // The entry date range covers ProgramDate and every invoice date seeded below.
        sql("update prefer set entrydate1='2000-01-01', entrydate2='2099-12-31', gstrate=6, key4rep=10, gstretnmonth=1");

        sql("insert into ardata (arpcode, arpname, arpadd1) values ('ABC', 'ABC Trading', '1 Jalan Satu')");
        sql("insert into ardata (arpcode, arpname, arpadd1) values ('XYZ', 'XYZ Sdn Bhd', '2 Jalan Dua')");
        sql("insert into stokdat (code, name, barcode, ums, qtyonhand, minimum, maximum) values ('PEN', 'Blue Pen', '9555000000011', 'PCS', 5, 10, 100)");
        sql("insert into stokdat (code, name, barcode, ums, qtyonhand, minimum, maximum) values ('INK', 'Ink Bottle', '9555000000028', 'BTL', 50, 10, 20)");
        sql("insert into stokdat (code, name, barcode, ums, qtyonhand, minimum, maximum) values ('PAD', 'Note Pad', '', 'PCS', 15, 10, 20)");
        sql("insert into taxcode (code, \"desc\", rate, type) values ('SR', 'Standard rated', 6, 'SS')");
        sql("insert into taxcode (code, \"desc\", rate, type) values ('ES', 'Exempt', 0, 'SE')");
        // INV001: a standard-rated and an exempt line; INV002 one line;
        // INV003 cancelled; INV004 in another batch.
        invoice(1, "INV001", "2024-03-05", "ABC", 1, {{"PEN", 10, 2.00, "SR"}, {"PAD", 1, 50.00, "ES"}});
        // Worked totals: INV002 is 2 × 12.50 = 25.00 gross, 1.50 tax, 26.50 net.
        invoice(2, "INV002", "2024-03-10", "XYZ", 1, {{"INK", 2, 12.50, "SR"}});
        // The trailing true marks this invoice cancelled.
        invoice(3, "INV003", "2024-03-12", "ABC", 1, {{"PEN", 1, 2.00, "SR"}}, true);
        // Batch 2 and a February date set this invoice apart from the other three.
        invoice(4, "INV004", "2024-02-20", "XYZ", 2, {{"PAD", 3, 5.00, "ES"}});

        sql("insert into sp (code, name) values ('S1', 'Sam Lee')");
        // Only invoices 1 and 2 get salesperson S1; the other two keep none.
        sql("update sales set sprecno=(select record from sp where code='S1') where record in (1, 2)");

        // The lambda captures this, so it is reset in TearDown before the fixture goes away.
        report::setPreviewer([this](report::Report& r) {
            ++previews_;
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            report::TextDevice device(out);
            r.printTo(device);
            // Each preview replaces the text of the one before, so only the latest output can be
            // read.
            lastText_ = QString::fromUtf8(out.data());
            // Tests set printFromPreview_ to act as if the user printed from the preview window.
            if (printFromPreview_) Settings[slot::PrintedFromPreview] = true;
        });
    }

    void TearDown() override
    {
        sql("insert into sp (code, name) values ('S1', 'Sam Lee')");
        sql("update sales set sprecno=(select record from sp where code='S1') where record in (1, 2)");

        // Clearing the hooks keeps later tests from calling into a fixture that no longer exists.
        report::setPreviewer(nullptr);
        ui::setAccessCheck({});
        ui::setWindowHook(nullptr);
        CompanyFixture::TearDown();
    }

    // One invoice line: stock code, quantity, unit price and tax code.
    struct Line {
        const char* code;
        double qty, unitp;
        const char* tax;
    };
    // Writes the detail rows first, then the sales header with their sums. Example: INV001 gives
    // PEN 10 × 2.00 = 20.00 with 1.20 tax and PAD 1 × 50.00 = 50.00 with no tax, so the header
    // gets 70.00 gross, 1.20 tax and 71.20 net.
    void invoice(int record, const char* invno, const char* date, const char* arpcode, int batch, std::vector<Line> lines,
                 bool cancelled = false)
    {
        double gross = 0, tax = 0;
        int n = 0;
        for (const Line& l : lines) {
            const double g = l.qty * l.unitp;
            // Only "SR" lines are taxed, at 6%; any other code gives zero tax.
            const double t = QString::fromLatin1(l.tax) == "SR" ? g * 0.06 : 0;
            gross += g;
            tax += t;
            // The stock and tax records and the description are looked up by code, so the codes
            // must already be in stokdat and taxcode.
            sql("insert into salesdet (salerecno, stkrecno, maindesc, qty, unitp, grossamt, taxrecno, taxamt, total, invno) "
                "values (:s, (select record from stokdat where code=:c), (select name from stokdat where code=:c), :q, :u, :g, "
                "(select record from taxcode where code=:t), :tx, :tt, '')",
                {{"s", record}, {"c", l.code}, {"q", l.qty}, {"u", l.unitp}, {"g", g}, {"t", l.tax}, {"tx", t}, {"tt", g + t}});
            ++n;
        }
        // The printed flags start false and the discount and rounding amounts start at zero.
        sql("insert into sales (record, invno, date, arprecno, batchrecno, grossamt, taxamt, htaxamt, netamt, cancelled, "
            "invprinted, doprinted, printed, fromcsn, discamt, discprct, cdiscamt, roundamt) values (:r, :i, :d, "
            "(select record from ardata where arpcode=:a), :b, :g, :t, 0, :n, :c, False, False, False, False, 0, 0, 0, 0)",
            {{"r", record}, {"i", invno}, {"d", date}, {"a", arpcode}, {"b", batch}, {"g", gross}, {"t", tax},
             {"n", gross + tax}, {"c", cancelled}});
    }

    // Lines of the last text output whose text holds `part`.
    QStringList textLines(const QString& part) const
    {
        QStringList out;
        for (const QString& l : lastText_.split('\n'))
            if (l.contains(part)) out << l;
        return out;
    }
    // The text column of every output line (after the last "|").
    QStringList texts() const
    {
        QStringList out;
        for (const QString& l : lastText_.split('\n'))
            if (!l.isEmpty()) out << l.section('|', 6);
        return out;
    }

    // Counts the previewer calls.
    int previews_ = 0;
    bool printFromPreview_ = false;
    // Empty until the first preview in a test.
    QString lastText_;
};
