/*
 * Fills a company for GST audit file tests, writing each table with plain SQL through small
 * helpers. Rows must be written in order. Parties come before invoice, since it looks them up by
 * code. An invoice comes before its lines, since they take its record. Accounts come before post.
 * exportMarch runs ExportGAF into out_, and written and writtenLines read the result back.
 */
#pragma once
// A company of March 2017 for the GST audit file: one creditor with two
// invoices in the period (one with header tax) and one before it, one debtor
// with an invoice of two lines, six accounts with postings before and in the
// period. Documents and GL rows are written directly.

#include "ledger/gstauditfile.h"
#include "tests/support/companyfixture.h"
#include "tests/support/tempfolder.h"

#include <QFile>

class GafFixture : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        // Fixed date and version keep every run of the fixture the same.
        ProgramDate = QDate(2017, 4, 15);
        ProgramVersion = "2023.1.03";
        Settings[slot::LogUser] = true;
        // An ADMIN user becomes the current user, and user logging is on.
        sql("insert into mnpsmain (name, realname, override) values ('ADMIN', 'Admin', False)");
        CurrentUserRecNo = scalar("select record from mnpsmain where name='ADMIN'").toInt();
        sql("delete from prefer");
        sql("insert into prefer (coname, conumber, cogstno, gafversion, gafname) values ('CONTOH SDN BHD', "
            "'123456-A', '000111222333', 'GAFv1.0.0', 'GAFNAME.TXT')");
        // Each code is deleted first, so exactly one 6 % row per code exists.
        for (const char* code : {"TX", "IM", "SR", "ZRE"}) {
            sql("delete from taxcode where code=:c", {{"c", QString::fromLatin1(code)}});
            sql("insert into taxcode (code, rate) values (:c, 6)", {{"c", QString::fromLatin1(code)}});
        }
        sql("insert into currency (code, name) values ('USD', 'US Dollar')");
        sql("insert into country (code, name) values ('SG', 'Singapore')");
        sql("insert into apdata (arpcode, arpname, arpbrnno, arpgstno) values ('C1', 'Bekal Jaya Sdn Bhd', "
            "'998877-K', '001122334455')");
        sql("insert into ardata (arpcode, arpname, arpbrnno, arpgstno) values ('D1', 'Kedai Pelangi', '112233-X', "
            "'')");
        const int pi1 = invoice("apinv", "C1", "PI-001", QDate(2017, 3, 5), 318, 18, 0, "");
        line("apinv2", pi1, "Paper A4", 106, 6, "TX", "", "", 0, 0, "");
        line("apinv2", pi1, "Motor parts", 212, 12, "IM", "", "USD", 45.12345, 2.70741, "K1-778899");
        // PI-002: the lines have no tax of their own; header tax 9 on TX, so 80 + 70 + 9 = 159.
        const int pi2 = invoice("apinv", "C1", "PI-002", QDate(2017, 3, 20), 159, 0, 9, "TX");
        line("apinv2", pi2, "Paper", 80, 0, "TX", "", "", 0, 0, "");
        line("apinv2", pi2, "Ink", 70, 0, "TX", "", "", 0, 0, "");
        // Dated 28/02, just before the period.
        const int pi0 = invoice("apinv", "C1", "PI-000", QDate(2017, 2, 28), 10, 0, 0, "");
        line("apinv2", pi0, "Earlier", 10, 0, "TX", "", "", 0, 0, "");
        // INV-0001: 530 (tax 30, SR) + 100 (ZRE, to SG in USD) = 630.
        const int inv = invoice("sales", "D1", "INV-0001", QDate(2017, 3, 10), 630, 30, 0, "");
        line("salesdet", inv, "Consulting", 530, 30, "SR", "", "", 0, 0, "");
        line("salesdet", inv, "Widget", 100, 0, "ZRE", "SG", "USD", 23.5, 0, "");

        account("1000", "Bank", "BS");
        account("2000", "GST", "BS");
        account("2100", "Creditors Control", "CL");
        account("3000", "Retained Earnings", "RE");
        account("4000", "Sales", "PL");
        account("5000", "Purchases", "PL");
        // January and February postings lie before the period. The March ones balance per
        // document: 300 + 18 = 318 and 600 + 30 = 630.
        post("1000", {2017, 1, 31}, 1000, 0, "GLOB", "", "");
        post("3000", {2017, 1, 31}, 0, 1000, "GLOB", "", "");
        post("1000", {2017, 2, 15}, 200, 0, "INV", "INV-0000", "");
        post("4000", {2017, 2, 15}, 0, 200, "INV", "INV-0000", "");
        post("5000", {2017, 3, 5}, 300, 0, "APINV", "PI-001", "Bekal Jaya Sdn Bhd");
        post("2000", {2017, 3, 5}, 18, 0, "APINV", "PI-001", "Bekal Jaya Sdn Bhd");
        post("2100", {2017, 3, 5}, 0, 318, "APINV", "PI-001", "Bekal Jaya Sdn Bhd");
        post("4000", {2017, 3, 10}, 0, 600, "INV", "INV-0001", "Kedai Pelangi");
        post("2000", {2017, 3, 10}, 0, 30, "INV", "INV-0001", "Kedai Pelangi");
        post("1000", {2017, 3, 10}, 630, 0, "INV", "INV-0001", "Kedai Pelangi");
        // A description holding '|', the separator the listing's text output uses.
        post("1000", {2017, 3, 12}, 0, 318, "GLTRAN", "PV0001", "Pay Bekal | March");
        post("2100", {2017, 3, 12}, 318, 0, "GLTRAN", "PV0001", "Pay Bekal | March");
    }

    // Picks the party table from the document table: apinv uses apdata, anything else ardata. An
    // empty or unknown header tax code gives taxrecno 0. The new record is read back as
    // max(record).
    int invoice(const QString& table, const QString& party, const QString& no, const QDate& d, double net, double tax,
                double htax, const QString& htaxcode)
    {
        const QString parties = table == "apinv" ? "apdata" : "ardata";
        sql("insert into " + table + " (arprecno, invno, date, netamt, taxamt, htaxamt, taxrecno) values ((select "
            "record from " + parties + " where arpcode=:p), :n, :d, :net, :t, :h, coalesce((select record from "
            "taxcode where code=:hc), 0))",
            {{"p", party}, {"n", no}, {"d", d}, {"net", net}, {"t", tax}, {"h", htax}, {"hc", htaxcode}});
        return scalar("select max(record) from " + table).toInt();
    }

    // The line's tax code must exist, since it has no fallback. An empty country or currency
    // becomes record 0.
    void line(const QString& table, int invoice, const QString& desc, double total, double tax, const QString& taxcode,
              const QString& country, const QString& currency, double fx, double fxgst, const QString& decl)
    {
        sql("insert into " + table + " (salerecno, maindesc, total, taxamt, taxrecno, cntryrecno, currecno, "
            "fxamtexgst, fxamtgst, impdeclform) values (:s, :m, :t, :x, (select record from taxcode where code=:tc), "
            "coalesce((select record from country where code=:c), 0), coalesce((select record from currency where "
            "code=:cu), 0), :fx, :fg, :dc)",
            {{"s", invoice}, {"m", desc}, {"t", total}, {"x", tax}, {"tc", taxcode}, {"c", country},
             {"cu", currency}, {"fx", fx}, {"fg", fxgst}, {"dc", decl}});
    }

    void account(const QString& code, const QString& name, const QString& type)
    {
        sql("insert into glac (glcode, glname, gltype) values (:c, :n, :t)", {{"c", code}, {"n", name}, {"t", type}});
    }

    // Every posting gets tranrecno 1 and finds its account by glcode.
    void post(const QString& code, const QDate& d, double debit, double credit, const QString& type,
              const QString& no, const QString& sdesc)
    {
        sql("insert into gledger (glrecno, trandate, tranno, sdesc, debit, credit, trantype, tranrecno) values "
            "((select record from glac where glcode=:g), :d, :n, :s, :dr, :cr, :t, 1)",
            {{"g", code}, {"d", d}, {"n", no}, {"s", sdesc}, {"dr", debit}, {"cr", credit}, {"t", type}});
    }

    // Defaults to March 2017 and the name "GafName.txt", which written reads back.
    GafResult exportMarch(const QDate& from = {2017, 3, 1}, const QDate& to = {2017, 3, 31},
                          const ui::Progress& progress = {})
    {
        GafExport e;
        e.progress = progress;
        e.dateFrom = from;
        e.dateTo = to;
        e.folder = out_.path();
        e.fileName = "GafName.txt";
        return ExportGAF(e);
    }

    QByteArray written() const
    {
        QFile f(out_.path() + "/GafName.txt");
        // An empty array when no file was written.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A trailing CR LF leaves an empty last element.
    QStringList writtenLines() const { return QString::fromLatin1(written()).split("\r\n"); }

    testsupport::TempFolder out_;
};
