#pragma once
// TdtaQry: the working queries of the entry forms, the small lookup and
// selection queries, and the base statements of the printed reports and
// lists. Each using form sets the parameters, opens the query and closes it
// again. qryTemp has no statement of its own: the report dialogs give it one
// before each use.
//
// Handlers:
// - master/detail refreshes while Settings[slot::ReportFollowUp] is True (the report
//   dialogs and cheque forms set it while they produce a report): scrolling
//   qryGltranlst re-reads qryArpgl for the current transaction, qryCustlist
//   re-reads qryArship of dtaQry3 for the current debtor, qryDetsales re-reads
//   qryArcninv for the current invoice, and qryDstmt and qryDageing move an
//   open qryStmtage of dtaQry3 to the current debtor;
// - qryRemind's Daysleft, the days from today to the reminder's expdate;
// - qrySalesdet keeps the line order: the ordrec of the row opened for
//   editing goes into Settings[slot::SalesLineNo], and a row posted with ordrec 0 or
//   less takes it;
// - qryGltran refuses a line with the print option and no credit.
//
// Lookup fields: Glname of qryArinvdet, qryApinvdet and qryExclaim2 (glac by
// glrecno), Stkname of qryWperiod (stokdat by stkrecno), Name of
// qryLeaveemp (leave by leaverecno).

#include "core/dtaqry3.h"
#include "core/qrydefs.h"
#include "platform/db/table.h"

class TdtaQry : public QueryModule {
private:
    // The sources of the lookup fields, opened with the queries that use them.
    db::Table glacLookup_, stokdatLookup_, leaveLookup_;

public:
    TdtaQry();

    // Lookup and selection queries.
    db::Query qryArdatahelp, qryStockhelp, qrySphelp, qryStartdate, qryInvno, qryAreahlp, qryArptypehelp;
    db::Query qryCctypehelp, qryPaytypehelp, qryRctno, qryGlac, qryApdatahelp, qryAsset, qryWno, qryEmphelp;
    db::Query qryExcgl, qryIdcode, qryGlgrphlp, qryAssetcat, qryTaxanly, qryTaxcode, qrySelebatch, qryBdinvno;
    db::Query qrySelemanchq, qryCgasum, qryDrillglac, qryModule, qryUsername, qryAllowedusers, qryUserlist;
    db::Query qrySrchbcode, qryTransrch;
    // Working queries of the entry and detail forms.
    db::Query qryTemp;
    db::Query qryPrice, qrySalesdet, qryRctdet, qrySeleinv, qryArob, qryApob, qryArinvdet, qryApinvdet;
    db::Query qryStokrctdet, qryStokadjdet, qryGlob, qryGltran, qryChildren, qryLeaveemp, qryWperiod, qryExclaim2;
    db::Query qryExverify, qryExpay, qryPaymapdet, qryArpgldr, qryArpglcr, qryGltbrow, qryGltranb, qryArcninv;
    db::Query qryArpgl, qryBankrec, qryPbankrec, qryCwbank, qryCwchq, qryChqlst, qryBspl, qryBudget, qryFormat;
    db::Query qryFinstmt, qryCgacalc, qryAsstran, qryDrilldown, qryDdar, qryDdap, qryDdst, qryPricechk, qryRemind;
    db::Query qryGaf;
    // Report and list queries.
    db::Query qrySales, qrySumsales, qrySanaly, qryDetsales, qrySabydrstk, qrySumrct, qrySumarcn, qrySumarinv;
    db::Query qryItem2inv, qrySbi, qryCustlist, qryDlgr, qryDstmt, qryDageing, qryDracsum, qryOutdrinv, qryLbl;
    db::Query qryFastpay, qryRmd, qryGstvstat, qryStocklst, qryPrtbl, qryStkrctlst, qryStkadjlst, qrystkmv;
    db::Query qryStexpiry, qryStkv, qryBarcode, qryRctsupp, qryCsnstat, qryCsncsr, qryGltranlst, qryTb, qryChartac;
    db::Query qryGlgr, qryGlacsum, qrySumglb, qryGrprep, qryTrend, qryPvr, qryPvr2, qryGltrantax, qryValerror;
    db::Query qryImpgi, qryAtrail, qrySumacq, qryWorkcdn, qryWorkbd, qryWork, qrySuppexp, qrySuppexp2, qryAnadj;
    db::Query qryGst03, qryGstsum, qryPurlist, qryGst03ret, qryAssetlst, qryCostdepn, qryGainloss, qryAsscat;
    db::Query qryWarexp, qryAsslbl, qryAssdepn, qry12ass, qryCga, qryWlist, qryWclist, qryWcinvlst, qryExlimit;
    db::Query qryExclaimlst, qryExpaylst, qryExanly, qryEmp, qryCwpaylst, qryChqpay, qryAllochq;

    void qryDstmtAfterScroll(db::DataSet& DataSet);
    void qryGltranlstAfterScroll(db::DataSet& DataSet);
    void qryCustlistAfterScroll(db::DataSet& DataSet);
    void qryDetsalesAfterScroll(db::DataSet& DataSet);
    void qryRemindCalcFields(db::DataSet& DataSet);
    void qrySalesdetBeforeEdit(db::DataSet& DataSet);
    void qrySalesdetBeforePost(db::DataSet& DataSet);
    void qryGltranBeforePost(db::DataSet& DataSet);
};

extern TdtaQry* dtaQry;

// Creates dtaQry and then dtaQry3 on "MyData", once; a second call does
// nothing. Nothing connects until a query opens.
void CreateQueryModules();
// Frees both and sets them to nullptr.
void FreeQueryModules();
