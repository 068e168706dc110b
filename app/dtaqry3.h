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
// Opening shows the hourglass (QueryHourglassHook) from just before the
// statement runs until its result is there.

#include "app/qrydefs.h"

#include <functional>

// Turns the mouse cursor into the hourglass (true) and back (false). The
// windows install it; without it nothing is shown.
extern std::function<void(bool Hourglass)> QueryHourglassHook;

class TdtaQry3 : public QueryModule {
public:
    TdtaQry3();

    // Whole tables.
    db::Query qryPrefer, qryGlacref, qryGlacref2, qrySp, qryGltype, qryArea, qryArptype, qryIndcode, qryPaytype;
    db::Query qryApdata, qryStokdat, qryStokgrp, qryStokcat, qryStokloc, qryRepctrl, qryGlformat, qryFinstmt;
    db::Query qryStokbal, qryGlacwork, qryStmtage, qryBankname, qryPrice, qryMnpsmain, qryConames, qryMnmodcod;
    db::Query qryPayment, qryPayment2, qryReceipt2, qryArinv, qryArinv2, qryStokrct, qryStokrct2, qryTaxanly;
    db::Query qryGstsub, qryRemind, qryCwbank, qryCountry, qryCurrency, qryCosele, qryReplist;
    // Joined, ranged and line queries.
    db::Query qryGlac, qryArdata;
    db::Query qryTaxcode, qryGltran, qryGltran2, qrySales, qryArcn, qryArdn, qryQuote, qryPorder, qryApinv, qryApcn;
    db::Query qryApdn, qryDorder, qryArship, qryReceipt, qryStokadj, qryStokadj2, qryApinv2, qryArcn2, qryArdn2;
    db::Query qrySalesdet, qryApdn2, qryQuote2, qryPorder2, qryDorder2, qryRorder, qryRorder2, qryApcn2, qryBatch;
    db::Query qryItem2inv, qryColist, qryStokob, qryBdebts, qryTfilelst, qryConsign, qryConsign2, qryCsnsale;
    db::Query qryCsnsale2, qryCsnretn, qryCsnretn2, qryGencsn, qryCsnslst, qryCsncrct, qryCsncrct2, qryCsncret;
    db::Query qryCsncret2, qryImpcsn, qryCsncsal, qryCsncsal2, qryGlnon, qryOrder;

    // Hourglass around opening; bound to every query but qryGlnon and qryOrder.
    void qryGltranBeforeOpen(db::DataSet& DataSet);
    void qryGltranAfterOpen(db::DataSet& DataSet);
};

extern TdtaQry3* dtaQry3;
