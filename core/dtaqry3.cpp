/*
 * Registers the module's browse queries and wraps each opening in the busy cursor. BrowseQuery
 * treats an opening as running from reading its rows until its first filtering, and reports
 * through OnOpenFailed when the read throws or the dataset closes before filtering ends. The
 * before-open handler saves the cursor state and turns the cursor on, the after-open handler turns
 * it off, and the failure report restores the saved state.
 */
#include "core/dtaqry3.h"

#include "platform/ui/windowkit.h"

TdtaQry3* dtaQry3 = nullptr;

// ================================================================ BrowseQuery

// Opening reads the rows (doOpen), then filters them (doFilterChanged); when
// either throws, the dataset closes again without the after-open event.
void BrowseQuery::doOpen()
{
    // Set before the read, so a close that comes during a failed read or filter still counts as a
    // failed opening.
    opening_ = true;
    try {
        db::Query::doOpen();
    } catch (...) {
        // Reports first, then rethrows so the caller still sees the error.
        openFailed();
        throw;
    }
}

void BrowseQuery::doFilterChanged()
{
    db::Query::doFilterChanged();
    // Cleared only after the base filter returns; when it throws, the flag stays set and the close
    // that follows reports the failure.
    opening_ = false;
}

void BrowseQuery::doClose()
{
    db::Query::doClose();
    if (opening_) openFailed();
}

void BrowseQuery::openFailed()
{
    // Cleared before the handler runs, so a later close does not report the same opening twice.
    opening_ = false;
    if (OnOpenFailed) OnOpenFailed(*this);
}

// ================================================================ TdtaQry3

TdtaQry3::TdtaQry3() : QueryModule(BrowseQueryDefs())
{
// Registers each member under its own name as text, e.g. qryPrefer under "qryPrefer".
#define QRY(q) add(q, QStringLiteral(#q))
    QRY(qryPrefer);
    QRY(qryGlacref);
    QRY(qryGlacref2);
    QRY(qrySp);
    QRY(qryGltype);
    QRY(qryArea);
    QRY(qryArptype);
    QRY(qryIndcode);
    QRY(qryPaytype);
    QRY(qryApdata);
    QRY(qryStokdat);
    QRY(qryStokgrp);
    QRY(qryStokcat);
    QRY(qryStokloc);
    QRY(qryRepctrl);
    QRY(qryGlformat);
    QRY(qryFinstmt);
    QRY(qryStokbal);
    QRY(qryGlacwork);
    QRY(qryStmtage);
    QRY(qryBankname);
    QRY(qryPrice);
    QRY(qryMnpsmain);
    QRY(qryConames);
    QRY(qryMnmodcod);
    QRY(qryPayment);
    QRY(qryPayment2);
    QRY(qryReceipt2);
    QRY(qryArinv);
    QRY(qryArinv2);
    QRY(qryStokrct);
    QRY(qryStokrct2);
    QRY(qryTaxanly);
    QRY(qryGstsub);
    QRY(qryRemind);
    QRY(qryCwbank);
    QRY(qryCountry);
    QRY(qryCurrency);
    QRY(qryCosele);
    QRY(qryReplist);
    QRY(qryGlac);
    QRY(qryArdata);
    QRY(qryTaxcode);
    QRY(qryGltran);
    QRY(qryGltran2);
    QRY(qrySales);
    QRY(qryArcn);
    QRY(qryArdn);
    QRY(qryQuote);
    QRY(qryPorder);
    QRY(qryApinv);
    QRY(qryApcn);
    QRY(qryApdn);
    QRY(qryDorder);
    QRY(qryArship);
    QRY(qryReceipt);
    QRY(qryStokadj);
    QRY(qryStokadj2);
    QRY(qryApinv2);
    QRY(qryArcn2);
    QRY(qryArdn2);
    QRY(qrySalesdet);
    QRY(qryApdn2);
    QRY(qryQuote2);
    QRY(qryPorder2);
    QRY(qryDorder2);
    QRY(qryRorder);
    QRY(qryRorder2);
    QRY(qryApcn2);
    QRY(qryBatch);
    QRY(qryItem2inv);
    QRY(qryColist);
    QRY(qryStokob);
    QRY(qryBdebts);
    QRY(qryTfilelst);
    QRY(qryConsign);
    QRY(qryConsign2);
    QRY(qryCsnsale);
    QRY(qryCsnsale2);
    QRY(qryCsnretn);
    QRY(qryCsnretn2);
    QRY(qryGencsn);
    QRY(qryCsnslst);
    QRY(qryCsncrct);
    QRY(qryCsncrct2);
    QRY(qryCsncret);
    QRY(qryCsncret2);
    QRY(qryImpcsn);
    QRY(qryCsncsal);
    QRY(qryCsncsal2);
    QRY(qryGlnon);
    QRY(qryOrder);
#undef QRY
    checkComplete();

    for (const Entry& e : queries()) {
        if (e.query == &qryGlnon || e.query == &qryOrder) continue;
        e.query->BeforeOpen = [this](db::DataSet& ds) { qryGltranBeforeOpen(ds); };
        e.query->AfterOpen = [this](db::DataSet& ds) { qryGltranAfterOpen(ds); };
        // The entries hold base-class pointers, so the cast gives null for any query that is not a
        // BrowseQuery, and that query gets no failure handler.
        if (auto* q = dynamic_cast<BrowseQuery*>(e.query)) {
            q->OnOpenFailed = [this](db::DataSet&) { ui::windowKit().setBusyCursor(busyBeforeOpen_); };
        }
    }
}

void TdtaQry3::qryGltranBeforeOpen(db::DataSet&)
{
    ui::WindowKit& kit = ui::windowKit();
    // One saved state serves every query of the module, so a failure restores whatever the latest
    // opening saved.
    busyBeforeOpen_ = kit.busyCursor();
    kit.setBusyCursor(true);
}

void TdtaQry3::qryGltranAfterOpen(db::DataSet&)
{
    // A successful opening always ends with the cursor off, even if it was on before.
    ui::windowKit().setBusyCursor(false);
}
