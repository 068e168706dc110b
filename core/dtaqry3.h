#pragma once
// TdtaQry3: the browse queries, one per code table and per document table.
// The browse, selection and code-entry forms read them; OpenQueries opens and
// closes them by table name through FindQuery. The batched document queries
// take the batch range nBatchrecno1 to nBatchrecno2 (1 to 99999 shows every
// batch), their line queries the header's record number, the consignment
// headers a first date dDate; the callers set these before opening.
// qryDorder, qryDorder2, qryRorder, qryRorder2, qryStokgrp and qryStokloc read
// tables that a company folder does not have: opening them fails.
//
// Opening shows the hourglass (the window kit's busy cursor) from just before
// the statement runs until its result is there; an opening that fails puts
// the cursor back as it was.

#include "core/qrydefs.h"

#include <functional>

// A browse query. It reports an opening that ends in an error (the
// statement or the filter failed), which the after-open event never hears
// of, through OnOpenFailed.
class BrowseQuery : public db::Query {
public:
    std::function<void(db::DataSet&)> OnOpenFailed;

protected:
    void doOpen() override;
    void doFilterChanged() override;
    void doClose() override;

private:
    void openFailed();
    bool opening_ = false;  // from reading the rows until they are first filtered
};

class TdtaQry3 : public QueryModule {
public:
    TdtaQry3();

    // Whole tables.
    BrowseQuery qryPrefer, qryGlacref, qryGlacref2, qrySp, qryGltype, qryArea, qryArptype, qryIndcode, qryPaytype;
    BrowseQuery qryApdata, qryStokdat, qryStokgrp, qryStokcat, qryStokloc, qryRepctrl, qryGlformat, qryFinstmt;
    BrowseQuery qryStokbal, qryGlacwork, qryStmtage, qryBankname, qryPrice, qryMnpsmain, qryConames, qryMnmodcod;
    BrowseQuery qryPayment, qryPayment2, qryReceipt2, qryArinv, qryArinv2, qryStokrct, qryStokrct2, qryTaxanly;
    BrowseQuery qryGstsub, qryRemind, qryCwbank, qryCountry, qryCurrency, qryCosele, qryReplist;
    // Joined, ranged and line queries.
    BrowseQuery qryGlac, qryArdata;
    BrowseQuery qryTaxcode, qryGltran, qryGltran2, qrySales, qryArcn, qryArdn, qryQuote, qryPorder, qryApinv, qryApcn;
    BrowseQuery qryApdn, qryDorder, qryArship, qryReceipt, qryStokadj, qryStokadj2, qryApinv2, qryArcn2, qryArdn2;
    BrowseQuery qrySalesdet, qryApdn2, qryQuote2, qryPorder2, qryDorder2, qryRorder, qryRorder2, qryApcn2, qryBatch;
    BrowseQuery qryItem2inv, qryColist, qryStokob, qryBdebts, qryTfilelst, qryConsign, qryConsign2, qryCsnsale;
    BrowseQuery qryCsnsale2, qryCsnretn, qryCsnretn2, qryGencsn, qryCsnslst, qryCsncrct, qryCsncrct2, qryCsncret;
    BrowseQuery qryCsncret2, qryImpcsn, qryCsncsal, qryCsncsal2, qryGlnon, qryOrder;

    // Hourglass around opening; bound to every query but qryGlnon and qryOrder.
    void qryGltranBeforeOpen(db::DataSet& DataSet);
    void qryGltranAfterOpen(db::DataSet& DataSet);

private:
    bool busyBeforeOpen_ = false;  // the cursor a failed opening goes back to
};

extern TdtaQry3* dtaQry3;
