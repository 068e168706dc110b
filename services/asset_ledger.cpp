/*
 * Writes fixed-asset ledger rows and derives an asset's depreciation charges and totals.
 * PostAssetLedgerEntry appends a row to the shared table module's asset ledger table, flagging
 * rows whose transaction type code is DEPN. ComputeMonthlyDepreciation sets the monthly and last
 * charges from cost and period, falling back to the category's rate when the asset has no period.
 * RecalcAssetTotals sums the opening-balance rows and the rows of a caller's parameterised query
 * for one asset into its cost, additions, depreciation and disposal fields. Reaching the table
 * module before dtaMod exists raises an engine error instead of dereferencing null.
 */
#include "services/asset_ledger.h"

#include "core/dtamod.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "services/companydata.h"
#include "services/postingsupport.h"
#include "services/statements.h"

#include <QDate>
#include <QStringList>

#include <cmath>

namespace {

TdtaMod& tableModule()
{
    if (!dtaMod) throw db::Error(db::ErrEngine, QStringLiteral("The table module has not been created"));
    return *dtaMod;
}

// True when code is one of the words of a list such as "ADD_REVALUE".
bool isOneOf(const QString& code, const char* words)
{
    // Words are split on "_", so "ADD_REVALUE" matches exactly "ADD" or "REVALUE". An empty code
    // never matches.
    return !code.isEmpty() && QString::fromLatin1(words).split(QLatin1Char('_')).contains(code);
}

// The depreciation period of an asset whose own period is not set: 12 times
// the whole years that the category's rate takes to write it off.
int monthsFromRate(double rate)
{
    // Written as !(rate > 0) so that a NaN rate also gives 0 months. Example: rate 15 gives 100/15
    // = 6.67, floored to 6 years, so 72 months.
    if (!(rate > 0.0)) return 0;
    // A rate such as 100/3 stored as 33.333... must give 3 years, not 2.
    return 12 * static_cast<int>(std::floor(100.0 / rate + 1e-9));
}

}  // namespace

void PostAssetLedgerEntry(const AssetLedgerEntry& Entry)
{
    posting::Hourglass hourglass;
    const AssetLedgerEntry& e = Entry;
    const db::Result type = cdata::select(QStringLiteral("select code from atrntype where record=:nRecord"),
                                            {{QStringLiteral("nRecord"), e.fatrnrecno}});
    // A transaction type that is missing counts as not depreciation.
    const bool depreciation = !type.rows.isEmpty() && type.rows.first().value(0).toString() == QLatin1String("DEPN");

    db::Table& t = tableModule().tblAledger;
    svc::CloseIfClosed closeAgain(t);
    // Opened only when inactive.
    if (!t.active()) t.open();
    // From here the table is in insert state. The catch cancels the pending row on any error and
    // rethrows, so no half-filled record stays in the dataset.
    t.append();
    try {
        const QDate date = e.trandate;
        t.fieldByName(QStringLiteral("farecno")).setAsInteger(e.farecno);
        t.fieldByName(QStringLiteral("fatrnrecno")).setAsInteger(e.fatrnrecno);
        t.fieldByName(QStringLiteral("trandate")).setAsDate(date);
        t.fieldByName(QStringLiteral("tranno")).setAsString(e.tranno);
        t.fieldByName(QStringLiteral("addref")).setAsString(e.addref);
        t.fieldByName(QStringLiteral("desc")).setAsString(e.desc);
        t.fieldByName(QStringLiteral("sdesc")).setAsString(e.sdesc);
        t.fieldByName(QStringLiteral("debit")).setAsFloat(e.debit);
        t.fieldByName(QStringLiteral("trantype")).setAsString(e.trantype);
        t.fieldByName(QStringLiteral("tranrecno")).setAsInteger(e.tranrecno);
        t.fieldByName(QStringLiteral("tranrecno2")).setAsInteger(e.tranrecno2);
        t.fieldByName(QStringLiteral("ob")).setAsBoolean(e.ob);
        // Always the current user, whatever the caller.
        t.fieldByName(QStringLiteral("userrecno")).setAsInteger(CurrentUserRecNo);
        // Only depreciation rows are flagged, dated with the transaction date.
        if (depreciation) {
            t.fieldByName(QStringLiteral("compdepn")).setAsBoolean(true);
            t.fieldByName(QStringLiteral("compdepndate")).setAsDate(date);
        }
        t.post();
    } catch (...) {
        if (t.state() == db::DataSetState::Insert) t.cancel();
        throw;
    }
}

void PostAssetLedgerEntry(const QVariantList& Values)
{
    // Twelve items are required before any is read.
    posting::item(Values, 11, 12, "PostAssetLedgerEntry");
    const QVariantList& v = Values;
    PostAssetLedgerEntry(AssetLedgerEntry{.farecno = v.at(0).toInt(),
                                          .fatrnrecno = v.at(1).toInt(),
                                          .trandate = v.at(2).toDate(),
                                          .tranno = v.at(3).toString(),
                                          .addref = v.at(4).toString(),
                                          .desc = v.at(5).toString(),
                                          .sdesc = v.at(6).toString(),
                                          .debit = v.at(7).toDouble(),
                                          .trantype = v.at(8).toString(),
                                          .tranrecno = v.at(9).toInt(),
                                          .tranrecno2 = v.at(10).toInt(),
                                          .ob = v.at(11).toBool()});
}

void ComputeMonthlyDepreciation() { ComputeMonthlyDepreciation(tableModule().tblAsset); }

void ComputeMonthlyDepreciation(db::DataSet& asset)
{
    // Cost is purchase plus additional cost, rounded to cents before the division.
    const double total = RoundDecimals(2, asset.fieldByName(QStringLiteral("pcost")).asFloat() +
                                              asset.fieldByName(QStringLiteral("addcost")).asFloat());
    int months = asset.fieldByName(QStringLiteral("nomonth")).asInteger();
    // The category is consulted only when the asset's own period is under one month and there is a
    // cost to spread.
    if (months < 1 && total > 0.0) {
        const db::Result cat =
            cdata::select(QStringLiteral("select depnrate, depnrated, odepnrate from assetcat where record=:nRecord"),
                            {{QStringLiteral("nRecord"), asset.fieldByName(QStringLiteral("catrecno")).asLargeInt()}});
        if (!cat.rows.isEmpty()) {
            const db::Row& c = cat.rows.first();
            const QDate bought = asset.fieldByName(QStringLiteral("pdate")).asDate();
            const QDate rateFrom = c.value(1).toDate();
            // A missing purchase date counts as before any rate date, a
            // missing rate date as a rate for every asset.
            const bool currentRate = !rateFrom.isValid() || (bought.isValid() && bought >= rateFrom);
            // depnrate applies to current assets, odepnrate to assets bought before the rate date.
            months = monthsFromRate(currentRate ? c.value(0).toDouble() : c.value(2).toDouble());
        }
    }
    // A period of no months, or a negative one, has no charge.
    const double monthly = months >= 1 ? RoundDecimals(2, total / months) : 0.0;
    double last = 0.0;
    if (months >= 2) {
        // Continuing: 1000.00 - 2 × 333.33 - 1.00 = 332.34. With one month there is no last
        // charge, and a negative result becomes 0.
        last = RoundDecimals(2, total - (months - 1) * monthly - 1.00);
        if (last < 0.0) last = 0.0;
    }
    asset.fieldByName(QStringLiteral("dpnmonth")).setAsFloat(monthly);
    asset.fieldByName(QStringLiteral("dpnlast")).setAsFloat(last);
}

void RecalcAssetTotals(db::Query& Transactions, db::DataSet& Asset)
{
    const qint64 record = Asset.fieldByName(QStringLiteral("record")).asLargeInt();
    // Opening rows are split by sign: positive debits are cost brought forward, negative ones
    // depreciation brought forward, made positive.
    const db::Result bf = cdata::select(
        QStringLiteral("select sum(if(debit>0.00, debit, 0.00)) as costbf, sum(if(debit<0.00, -debit, 0.00)) as "
                       "depnbf from aledger where farecno=:nFarecno and ob "),
        {{QStringLiteral("nFarecno"), record}});
    const double costBf = bf.rows.isEmpty() ? 0.0 : bf.rows.first().value(0).toDouble();
    const double depnBf = bf.rows.isEmpty() ? 0.0 : bf.rows.first().value(1).toDouble();

    posting::ExactSum cost, additions, sold, depreciation;
    // Cost starts from the cost brought forward; NEW rows add to it.
    cost.add(costBf);
    int charges = 0;
    QDate soldDate;
    // The query must take an nFarecno parameter. It is closed before rebinding so the new asset's
    // rows are read.
    Transactions.close();
    Transactions.paramByName(QStringLiteral("nFarecno")).setAsInteger(record);
    Transactions.open();
    for (Transactions.first(); !Transactions.eof(); Transactions.next()) {
        const QString code = Transactions.fieldByName(QStringLiteral("code")).asString();
        const double debit = Transactions.fieldByName(QStringLiteral("debit")).asFloat();
        if (isOneOf(code, "ADD_REVALUE")) {
            additions.add(debit);
        } else if (isOneOf(code, "NEW")) {
            cost.add(debit);
        } else if (isOneOf(code, "SALE_SCRAP")) {
            sold.add(std::fabs(debit));
            // With several sale or scrap rows, the date of the last one in query order is kept.
            soldDate = Transactions.fieldByName(QStringLiteral("trandate")).asDate();
        } else if (isOneOf(code, "DEPN")) {
            // Each depreciation row counts as one month charged.
            ++charges;
            depreciation.add(std::fabs(debit));
        }
    }

    Asset.edit();
    Asset.fieldByName(QStringLiteral("pcost")).setAsFloat(cost.value());
    Asset.fieldByName(QStringLiteral("addcost")).setAsFloat(additions.value());
    Asset.fieldByName(QStringLiteral("dpnbf")).setAsFloat(depnBf);
    Asset.fieldByName(QStringLiteral("dpncurr")).setAsFloat(depreciation.value());
    Asset.fieldByName(QStringLiteral("nomonthcurr")).setAsInteger(charges);
    // Disposal fields are set or cleared each time, so an asset whose sale rows are gone shows as
    // not disposed again.
    if (sold.value() > 0.0) {
        Asset.fieldByName(QStringLiteral("disposed")).setAsBoolean(true);
        Asset.fieldByName(QStringLiteral("sold")).setAsFloat(sold.value());
        Asset.fieldByName(QStringLiteral("solddate")).setAsDate(soldDate);
    } else {
        Asset.fieldByName(QStringLiteral("disposed")).setAsBoolean(false);
        Asset.fieldByName(QStringLiteral("sold")).setAsFloat(0.0);
        Asset.fieldByName(QStringLiteral("solddate")).clear();
    }
    Asset.post();
}
