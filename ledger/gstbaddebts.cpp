/*
 * Keeps the GST bad-debt register: it reads a debtor's invoice from the debtors' ledger, checks
 * and saves rows in `bdebts`, and builds defaults for a new row. PickUpBadDebtInvoice gathers one
 * invoice's figures and ApplyBadDebtInvoice copies them into a BadDebt. BadDebtAmountError and
 * MaxGstClaimable then check the amounts a user has edited. SaveBadDebt repeats the
 * BadDebtDuplicate test inside its save before it writes. Amounts are compared in whole cents so
 * that double rounding cannot make two equal amounts differ.
 */
#include "ledger/gstbaddebts.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "platform/db/database.h"
#include "services/companydata.h"
#include "services/formats.h"
#include "services/moduleaccess.h"
#include "services/saveoutcome.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the nearest cent, halves away from zero.
qint64 cents(double v) { return std::llround(v * 100.0); }

double money(qint64 c) { return static_cast<double>(c) / 100.0; }

// A running month count, so subtracting two values gives calendar months and ignores the day:
// month 11 of one year to month 1 of the next gives 2.
int monthIndex(const QDate& d) { return d.year() * 12 + d.month(); }

// Invalid dates and dates before 1900 are bound as a null value, not as a date.
QVariant dateOrNull(const QDate& d) { return d.isValid() && d >= QDate(1900, 1, 1) ? QVariant(d) : QVariant(); }

}  // namespace

BadDebtInvoice PickUpBadDebtInvoice(int ArpRecNo, const QString& InvRef)
{
    BadDebtInvoice inv;
    const db::Result r = cdata::select(S("select trandate, debit, trantype, tranrecno from arledger where "
                                         "arprecno=:nArprecno and invref=:cInvref "),
                                       {{S("nArprecno"), ArpRecNo}, {S("cInvref"), InvRef}});
    // No rows leaves found false, and ApplyBadDebtInvoice then changes nothing.
    if (r.rows.isEmpty()) return inv;
    inv.found = true;
    qint64 total = 0, payments = 0, gst = 0;
    QDate earliest;
    for (const db::Row& row : r.rows) {
        const QDate d = row.value(0).toDate();
        if (d.isValid() && (!earliest.isValid() || d < earliest)) earliest = d;
        const qint64 debit = cents(row.value(1).toDouble());
        if (debit > 0) {
            total += debit;
            const QString type = row.value(2).toString();
            const QVariant source = row.value(3);
            // Only invoices and debit notes add tax, read by the row's tranrecno from sales or
            // ardn.
            if (type == S("INV") || type == S("ARDN")) {
                const QString table = type == S("INV") ? S("sales") : S("ardn");
                gst += cents(cdata::scalar(S("select taxamt+htaxamt as gstpaid from ") + table +
                                               S(" where record=:nRecord"),
                                           {{S("nRecord"), source}})
                                 .toDouble());
            } else if (!type.isEmpty()) {
                // The row still counts in the total. Rows with an empty type are not flagged.
                inv.error = S("Transaction is not an invoice or debit note");
            }
        } else {
            payments += debit;
        }
    }
    // Caps the date at ProgramDate, so the age that ApplyBadDebtInvoice computes cannot be
    // negative.
    if (earliest.isValid() && earliest > ProgramDate) earliest = ProgramDate;
    inv.invdate = earliest;
    inv.invamt = money(total);
    inv.payments = money(-payments);
    inv.gstpaid = money(gst);
    // payments holds a negative sum here, so adding it subtracts what was received.
    inv.net = money(total + payments);
    return inv;
}

void ApplyBadDebtInvoice(BadDebt& Row, const BadDebtInvoice& Invoice, bool KeepClaimed)
{
    if (!Invoice.found) return;
    Row.invdate = Invoice.invdate;
    Row.invamt = Invoice.invamt;
    Row.gstpaid = Invoice.gstpaid;
    Row.invpaid = Invoice.payments;
    if (!KeepClaimed) Row.gstclaimed = Invoice.gstpaid;
    if (Row.claim) {
        Row.invbal = Invoice.net;
        // Counts whole calendar months only. Unlike BadDebtAgeToToday, it does not wait for the
        // day of the month to be reached.
        Row.invage = Row.invdate.isValid() ? monthIndex(ProgramDate) - monthIndex(Row.invdate) : 0;
    } else {
        Row.rcvdate = ProgramDate;
    }
}

double MaxGstClaimable(const BadDebt& Row)
{
    if (cents(Row.invamt) == 0) return 0.0;
    // For example, 7.00 paid on 107.00 with 53.50 received gives 7.00 x 53.50 / 107.00 = 3.50.
    return RoundDecimals(2, Row.gstpaid * (Row.invamt - Row.invpaid) / Row.invamt);
}

// All checks compare cents. Only the requested field is checked, and its result can depend on the
// other fields' current values.
QString BadDebtAmountError(const BadDebt& Row, BadDebtAmount Field)
{
    const qint64 invamt = cents(Row.invamt);
    const qint64 gstpaid = cents(Row.gstpaid);
    const qint64 invpaid = cents(Row.invpaid);
    const qint64 invbal = cents(Row.invbal);
    const qint64 claimed = cents(Row.gstclaimed);
    qint64 value = 0;
    bool positive = false;
    switch (Field) {
    case BadDebtAmount::InvAmt: value = invamt; positive = true; break;
    case BadDebtAmount::GstPaid: value = gstpaid; positive = true; break;
    case BadDebtAmount::InvPaid: value = invpaid; break;
    case BadDebtAmount::InvBal: value = invbal; break;
    case BadDebtAmount::GstClaimed: value = claimed; positive = true; break;
    }
    // Fields that must be positive need at least one cent, so 0.004 rounds to 0 and fails.
    if (positive && value < 1) return S("Amount must be more than 0.00");
    if (!positive && value < 0) return S("Amount cannot be negative");
    // While the invoice amount is not positive, the cross-field checks are skipped.
    if (invamt <= 0) return {};
    switch (Field) {
    case BadDebtAmount::InvAmt: return {};
    case BadDebtAmount::GstPaid:
        // GST equal to the invoice amount is already refused.
        return gstpaid >= invamt ? S("GST paid cannot be more than the invoice amount") : QString();
    case BadDebtAmount::InvPaid:
        return invpaid > invamt ? S("Payment received cannot be more than the invoice amount") : QString();
    case BadDebtAmount::InvBal:
        return invbal > invamt - invpaid
                   ? S("Outstanding amount cannot be more than the invoice amount less payment received amount")
                   : QString();
    case BadDebtAmount::GstClaimed:
        if (gstpaid > 0 && claimed > gstpaid)
            return S("GST ") + (Row.claim ? S("claimed") : S("recovered")) + S(" cannot be more than the GST paid");
        // A recovery (claim false) gets only the check against the GST paid.
        if (Row.claim && claimed > 0) {
            if (invbal <= 0) return S("GST cannot be claimed if there is no outstanding amount");
            // Compared in cents against the rounded maximum, so a claim of exactly 3.50 in the
            // example above passes.
            if (claimed > cents(MaxGstClaimable(Row)))
                return S("GST claimed cannot be more than the GST paid for the outstanding amount");
        }
        return {};
    }
    return {};
}

bool BadDebtDuplicate(int ArpRecNo, const QString& InvRef, int Record, bool Adding)
{
    // Only rows with a record above 0 are considered.
    const db::Result r = cdata::select(
        S("select record from bdebts where arprecno=:nArprecno and invref=:cInvref and record>0 "),
        {{S("nArprecno"), ArpRecNo}, {S("cInvref"), InvRef}});
    for (const db::Row& row : r.rows) {
        // When adding, Record is ignored, so any match counts as a duplicate.
        if (Adding || row.value(0).toInt() != Record) return true;
    }
    return false;
}

SaveResult SaveBadDebt(BadDebt& Row, bool Adding, const QString& Caption, const QString& DebtorCode)
{
    // Captured by reference and written back to Row only after a successful save, so a refused or
    // failed save leaves Row.record unchanged.
    int record = Row.record;
    const SaveResult r = RunSave(S("SaveBadDebt"), [&]() -> QString {
        if (BadDebtDuplicate(Row.arprecno, Row.invref, Row.record, Adding))
            return S("Duplicate invoice number for debtor code found");
        WriteUserLog(Caption, Adding ? S("ADD") : S("CHANGE"), DebtorCode + S(", ") + Row.invref);
        const QVariantMap v = {{S("lClaim"), Row.claim},
                               {S("nArprecno"), Row.arprecno},
                               {S("cInvref"), Row.invref},
                               {S("dInvdate"), dateOrNull(Row.invdate)},
                               {S("nInvamt"), Row.invamt},
                               {S("nGstpaid"), Row.gstpaid},
                               {S("dTaxperiodpaid1"), dateOrNull(Row.taxperiodpaid1)},
                               {S("dTaxperiodpaid2"), dateOrNull(Row.taxperiodpaid2)},
                               {S("nInvpaid"), Row.invpaid},
                               {S("nInvbal"), Row.invbal},
                               {S("nGstclaimed"), Row.gstclaimed},
                               {S("dRcvdate"), dateOrNull(Row.rcvdate)},
                               {S("nInvage"), Row.invage},
                               {S("nTaxrecno"), Row.taxrecno},
                               {S("dTaxperiodclaim1"), dateOrNull(Row.taxperiodclaim1)},
                               {S("nRecord"), Row.record}};
        if (Adding) {
            cdata::execute(S("insert into bdebts (claim, arprecno, invref, invdate, invamt, gstpaid, taxperiodpaid1, "
                             "taxperiodpaid2, invpaid, invbal, gstclaimed, rcvdate, invage, taxrecno, "
                             "taxperiodclaim1) values (:lClaim, :nArprecno, :cInvref, :dInvdate, :nInvamt, "
                             ":nGstpaid, :dTaxperiodpaid1, :dTaxperiodpaid2, :nInvpaid, :nInvbal, :nGstclaimed, "
                             ":dRcvdate, :nInvage, :nTaxrecno, :dTaxperiodclaim1) "),
                           v);
            const QVariant stored =
                cdata::scalar(S("select record from bdebts where arprecno=:nArprecno and invref=:cInvref"), v);
            record = stored.toInt();
        } else {
            cdata::execute(S("update bdebts set claim=:lClaim, arprecno=:nArprecno, invref=:cInvref, "
                             "invdate=:dInvdate, invamt=:nInvamt, gstpaid=:nGstpaid, taxperiodpaid1=:dTaxperiodpaid1, "
                             "taxperiodpaid2=:dTaxperiodpaid2, invpaid=:nInvpaid, invbal=:nInvbal, "
                             "gstclaimed=:nGstclaimed, rcvdate=:dRcvdate, invage=:nInvage, taxrecno=:nTaxrecno, "
                             "taxperiodclaim1=:dTaxperiodclaim1 where record=:nRecord"),
                           v);
        }
        return QString();
    });
    if (r.saved()) {
        Row.record = record;
        Settings[0] = record;
    }
    return r;
}

SaveResult DeleteBadDebt(int Record, const QString& DebtorCode, const QString& InvRef)
{
    // The user-log row is written before the delete, inside the same run.
    return RunSave(S("DeleteBadDebt"), [&] {
        WriteUserLog(S("Delete Bad Debts"), S("DELETE"), DebtorCode + S(", ") + InvRef);
        cdata::execute(S("delete from bdebts where record=:nRecord"), {{S("nRecord"), Record}});
    });
}

BadDebt LoadBadDebt(int Record)
{
    BadDebt b;
    // The column order differs from the struct's order (taxperiodclaim1 comes before invage and
    // taxrecno). The indices below must follow this select list.
    const db::Result r = cdata::select(
        S("select record, claim, arprecno, invref, invdate, invamt, gstpaid, taxperiodpaid1, taxperiodpaid2, invpaid, "
          "invbal, gstclaimed, taxperiodclaim1, invage, taxrecno, rcvdate from bdebts where record=:nRecord"),
        {{S("nRecord"), Record}});
    // A missing record returns a default row with record 0.
    if (r.rows.isEmpty()) return b;
    const db::Row& v = r.rows.first();
    b.record = v.value(0).toInt();
    b.claim = v.value(1).toBool();
    b.arprecno = v.value(2).toInt();
    b.invref = v.value(3).toString();
    b.invdate = v.value(4).toDate();
    b.invamt = v.value(5).toDouble();
    b.gstpaid = v.value(6).toDouble();
    b.taxperiodpaid1 = v.value(7).toDate();
    b.taxperiodpaid2 = v.value(8).toDate();
    b.invpaid = v.value(9).toDouble();
    b.invbal = v.value(10).toDouble();
    b.gstclaimed = v.value(11).toDouble();
    b.taxperiodclaim1 = v.value(12).toDate();
    b.invage = v.value(13).toInt();
    b.taxrecno = v.value(14).toInt();
    b.rcvdate = v.value(15).toDate();
    return b;
}

BadDebt NewBadDebt()
{
    BadDebt b;
    const db::Result p = cdata::select(S("select gstretnmonth, gstrate from prefer"));
    // Without a preferences row, the return covers 3 months and the rate is 0.
    const int months = p.rows.isEmpty() ? 3 : p.value(0, S("gstretnmonth")).toInt();
    const double rate = p.rows.isEmpty() ? 0.0 : p.value(0, S("gstrate")).toDouble();
    // The rate times 0.01 is the GST on the 1.00 default invoice: a rate of 9 gives 0.09.
    const double gst = RoundDecimals(2, rate * 0.01);
    const db::Result d = cdata::select(S("select record from ardata order by record top 1"));
    b.arprecno = d.rows.isEmpty() ? 0 : d.rows.first().value(0).toInt();
    b.invref = S("*Change Me*");
    b.invdate = ProgramDate;
    b.invamt = 1.00;
    b.invbal = 1.00;
    b.gstpaid = gst;
    b.gstclaimed = gst;
    QDate from, to;
    GetGSTPeriod(from, to, ProgramDate);
    // Falls back when no GST period is found: the period starts on the first day of the month
    // after the program date and spans the return's months. With 3 months it ends on the last day
    // of the second month after the start. A months value of 0 or less gives a single month.
    if (!from.isValid() || from < QDate(1900, 1, 1)) {
        from = FirstDayOfMonth(ProgramDate).addMonths(1);
        to = LastDayOfMonth(from.addMonths(std::max(0, months - 1)));
    }
    b.taxperiodpaid1 = from;
    b.taxperiodpaid2 = to;
    b.taxperiodclaim1 = from;
    QVariant tax = cdata::scalar(S("select record from taxcode where code='AJS' "));
    // Uses the lowest-numbered tax code when AJS is missing, and 0 when there are no tax codes.
    if (!tax.isValid()) tax = cdata::scalar(S("select record from taxcode order by record top 1"));
    b.taxrecno = tax.isValid() ? tax.toInt() : 0;
    return b;
}

int BadDebtAgeToToday(const QDate& InvDate, const QDate& Today)
{
    if (!InvDate.isValid()) return 0;
    if (InvDate > Today) return -1;
    int months = monthIndex(Today) - monthIndex(InvDate);
    // A month counts only once its day is reached. For example, an invoice on day 20 of month 3
    // and today on day 10 of month 5 gives 2 - 1 = 1.
    if (Today.day() < InvDate.day()) --months;
    return std::max(0, months);
}
