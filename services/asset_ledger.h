#pragma once
// The asset ledger `aledger` and the figures of an asset kept from it:
// opening balances, purchases, additions and revaluations, sales and
// scrapping, and the monthly depreciation charges (`debit` positive for cost
// and additions, negative for depreciation and disposals).
//
// Engine errors reach the caller.

#include <QDate>
#include <QString>
#include <QVariantList>

namespace db {
class DataSet;
class Query;
}  // namespace db

// One `aledger` row: the asset (`farecno`), its asset transaction type
// (`fatrnrecno`), the source it came from (`trantype`, its header
// `tranrecno` and line `tranrecno2`) and the amount.
struct AssetLedgerEntry {
    int farecno = 0;
    int fatrnrecno = 0;
    QDate trandate{};
    QString tranno{};
    QString addref{};
    QString desc{};
    QString sdesc{};
    double debit = 0.0;
    QString trantype{};
    int tranrecno = 0;
    int tranrecno2 = 0;
    bool ob = false;
};

// Appends one `aledger` row through the table module's tblAledger;
// `userrecno` is CurrentUserRecNo. A row whose asset transaction type
// (`atrntype` of record fatrnrecno) has the code "DEPN" is a monthly charge:
// `compdepn` True and `compdepndate` its own date.
void PostAssetLedgerEntry(const AssetLedgerEntry& Entry);
// The same with the values in the order of AssetLedgerEntry's fields (12
// items: farecno, fatrnrecno, trandate, tranno, addref, desc, sdesc, debit,
// trantype, tranrecno, tranrecno2, ob); fewer items is an engine error and
// nothing is written.
void PostAssetLedgerEntry(const QVariantList& Values);

// Sets `dpnmonth` and `dpnlast` of the current row of the table module's
// tblAsset, which the caller has put into edit mode and posts afterwards.
// The total is `pcost` + `addcost` in cents; the period is `nomonth`, or, when
// that is below 1 and the total above 0, 12 times the whole part of 100 /
// the category's yearly rate (`depnrate` for assets bought on or after
// `depnrated`, else `odepnrate`; no period for a rate of 0 or less). The
// monthly charge is the total over the period in cents; the last month's
// charge leaves a book value of 1.00 (never below 0); a period shorter than
// two months has no separate last charge.
void ComputeMonthlyDepreciation();
// The same on the current row of Asset, any data set with the asset's fields
// in edit mode.
void ComputeMonthlyDepreciation(db::DataSet& Asset);

// Recomputes `pcost`, `addcost`, `dpnbf`, `dpncurr`, `nomonthcurr`,
// `disposed`, `sold` and `solddate` of the asset on whose row Asset stands,
// from its opening rows in `aledger` (cost and depreciation brought forward)
// and the rows of Transactions, and posts the row. Transactions is the
// caller's statement over the asset's non-opening ledger rows joined to their
// transaction types, with the parameter nFarecno, yielding `code`,
// `trandate` and `debit`: codes "ADD" and "REVALUE" are additions, "NEW" cost,
// "SALE" and "SCRAP" disposals (the last one's date is the sale date), "DEPN"
// monthly charges; other codes are ignored.
void RecalcAssetTotals(db::Query& Transactions, db::DataSet& Asset);
