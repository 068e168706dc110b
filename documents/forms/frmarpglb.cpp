/*
 * Loads the side's invoice applications from the request into the window's own query and shows
 * only the rows of the request's line. The shared line-list editor lets rows be added or changed
 * through TfrmArpgldet, chosen from invoices through TfrmSeleinv, or deleted. Both forms work on
 * the same query and get a scope whose remaining amount comes from the last totals pass, and the
 * totals are worked out again after each of them returns. Closing is held back until the line
 * balances, unless the window is read-only. The whole unfiltered list is then copied back into the
 * request.
 */
#include "documents/forms/frmarpglb.h"

#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/literal.h"
#include "documents/forms/frmarpgldet.h"
#include "documents/forms/frmseleinv.h"
#include "documents/forms/openhanded.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/progressview.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"

#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {
// The tags handed to the detail form: the first makes it add a row, the second makes it change the
// current row.
constexpr int kAdd = 2008075, kChange = 2008080;
}  // namespace

// Q_UNUSED only quiets the warning; every setting comes from the window's own request.
TfrmArpglb::TfrmArpglb(int Tag, QWidget* parent) : TfrmArpglb(own_, parent)
{
    Q_UNUSED(Tag);
}

TfrmArpglb::TfrmArpglb(InvoiceApplicationRequest& Request, QWidget* parent) : ui::Dialog(parent), request_(Request)
{
    const bool debtors = request_.debtors, readOnly = request_.readOnly;
    setObjectName(S("frmArpglb"));
    lines_ = ui::LineListEditor::fillWindow(this, cmdClose);
    setWindowTitle(readOnly ? S("Display Invoice Applications") : S("Manage Invoice Applications"));
    // The list is opened and filled before the field formats and columns below are set, because
    // findField only finds fields of an open query and gives null otherwise.
    fillList();

    db::Query& q = list_;
    for (const char* f : {"invamt", "amt"})
        if (db::Field* field = q.findField(QLatin1String(f))) field->setDisplayFormat(S("#,0.00;-#,0.00"));
    if (db::Field* field = q.findField(S("invdate"))) field->setDisplayFormat(S("dd/mm/yyyy"));
    lines_->setDataSet(&q, {S("arpname"), S("invref"), S("invdate"), S("invamt"), S("amt")},
                       {debtors ? S("Debtor's Name") : S("Creditor's Name"), S("Invoice No."), S("Inv. Date"),
                        S("Inv. Amount"), S("Applied")});
    grid()->setColumnWidth(0, 220);
    grid()->setColumnWidth(1, 110);
    grid()->setFooter(4, ui::Grid::Summary::Sum);
    // Change and Delete are offered only for a row that has a party (arprecno above zero), so an
    // empty or partyless filtered list offers only Add.
    lines_->setRowTest([this] {
        db::Query& l = list_;
        return l.active() && !l.isEmpty() && l.fieldByName(S("arprecno")).asInteger() > 0;
    });
    // Applications belong to the GL transaction: no module rights of their own.
    lines_->setAccessCheck([](int) { return true; });
    lines_->setOperation(Operation::Add, kAdd, [this](int c) { detail(c); });
    lines_->setOperation(Operation::Change, kChange, [this](int c) { detail(c); });
    lines_->setOperation(Operation::Delete, 0, [this](int) { deleteRow(); });
    lines_->hideOperation(Operation::Display);
    cmdDeleteAll = new QPushButton(S("D&elete All"), this);
    cmdInvoice = new QPushButton(S("&Invoices"), this);
    // count() - 1 puts each new button ahead of the column's last item, so Delete All and Invoices
    // end up in that order just above it.
    lines_->buttonColumn()->insertWidget(lines_->buttonColumn()->count() - 1, cmdDeleteAll);
    lines_->buttonColumn()->insertWidget(lines_->buttonColumn()->count() - 1, cmdInvoice);
    connect(cmdDeleteAll, &QPushButton::clicked, this, &TfrmArpglb::deleteAll);
    connect(cmdInvoice, &QPushButton::clicked, this, &TfrmArpglb::invoices);
    if (readOnly) {
        for (Operation o : {Operation::Add, Operation::Change, Operation::Delete})
            if (QPushButton* b = lines_->button(o)) b->hide();
        lines_->setReadOnly(true);
        cmdDeleteAll->hide();
        cmdInvoice->hide();
    }
    StatusBar1 = new ui::StatusBar(this);
    staTotals = StatusBar1->addPanel(ui::StatusBar::Panel::Text, 0);
    Gauge = new QProgressBar(this);
    Gauge->setTextVisible(false);
    Gauge->setMaximumHeight(10);
    Gauge->hide();
    lines_->gridColumn()->addWidget(StatusBar1);
    lines_->gridColumn()->addWidget(Gauge);
    resize(760, 400);
    // Runs once before the first show so that the panel and remaining_ are set before any detail
    // form reads scope().
    ShowApplicationTotals();
    grid()->setFocus();
}

void TfrmArpglb::fillList()
{
    // Every application of the side, filtered to the line: what is added
    // goes to the end of the side's list, as the transaction keeps it.
    OpenApplicationList(list_, request_.debtors);
    // Every application of the side is appended, not just those of this line, so that writeBack
    // can hand all of them back. Each row is stamped with the request's transaction number.
    for (const GLApplication& a : request_.applications) {
        list_.append();
        list_.fieldByName(S("gltranrecno")).setAsInteger(request_.transaction);
        list_.fieldByName(S("gltranrecno2")).setAsInteger(a.gltranrecno2);
        list_.fieldByName(S("arprecno")).setAsInteger(a.arprecno);
        list_.fieldByName(S("arpname")).setAsString(a.arpname);
        list_.fieldByName(S("invref")).setAsString(a.invref);
        list_.fieldByName(S("invdate")).setAsDate(a.invdate);
        list_.fieldByName(S("invamt")).setAsFloat(a.invamt);
        list_.fieldByName(S("amt")).setAsFloat(a.amt);
        list_.post();
    }
    list_.setFilter(S("gltranrecno2=") + QString::number(request_.line));
    list_.setFiltered(true);
    list_.first();
}

void TfrmArpglb::writeBack()
{
    // A read-only window leaves the request's applications as they came in.
    if (request_.readOnly) return;
    // The filter is lifted so the rebuilt list holds every line's rows, then it is put back so the
    // grid is unchanged. gltranrecno is not copied into the GLApplication.
    list_.setFiltered(false);
    QList<GLApplication> apps;
    for (list_.first(); !list_.eof(); list_.next()) {
        GLApplication a;
        a.gltranrecno2 = static_cast<int>(list_.fieldByName(S("gltranrecno2")).asInteger());
        a.arprecno = static_cast<int>(list_.fieldByName(S("arprecno")).asInteger());
        a.arpname = list_.fieldByName(S("arpname")).asString();
        a.invref = list_.fieldByName(S("invref")).asString();
        a.invdate = list_.fieldByName(S("invdate")).value().toDate();
        a.invamt = list_.fieldByName(S("invamt")).asFloat();
        a.amt = list_.fieldByName(S("amt")).asFloat();
        apps << a;
    }
    request_.applications = apps;
    list_.setFiltered(true);
}

bool TfrmArpglb::ShowApplicationTotals()
{
    QVector<double> amounts;
    db::Query& q = list_;
    if (q.active()) {
        const db::Bookmark at = q.getBookmark();
        // Only the rows the filter lets through are summed, which are the current line's. The
        // bookmark keeps the user's row unless that row no longer exists.
        for (q.first(); !q.eof(); q.next()) amounts.append(q.fieldByName(S("amt")).asFloat());
        if (q.bookmarkValid(at)) q.gotoBookmark(at);
    }
    const ApplicationTotals t = ComputeApplicationTotals(request_.ApplyAmount, amounts);
    remaining_ = t.remaining;
    balanced_ = t.balanced;
    StatusBar1->setPanelText(staTotals, t.text);
    // Green when balanced, yellow otherwise; the return value is what done() tests.
    StatusBar1->setPanelColors(staTotals, balanced_ ? QColor(Qt::green) : QColor(Qt::yellow), Qt::black);
    return balanced_;
}

QString TfrmArpglb::totalsText() const { return StatusBar1->panelText(staTotals); }

void TfrmArpglb::detail(int Code)
{
    // scope() is taken now, so the detail form starts from the remaining amount of the last totals
    // pass. Totals are worked out again from the list afterwards instead of being read back from
    // the form.
    OpenHanded(S("TfrmArpgldet"), Code, [&] { return std::make_unique<TfrmArpgldet>(Code, list_, scope(), this); });
    ShowApplicationTotals();
}

void TfrmArpglb::deleteRow()
{
    if (!ui::askYesNo(S("Are you sure you want to delete this invoice application?"), false, S("Confirm"))) return;
    // Sets the global FieldsChanged flag, which is the only sign of the deletion left for code
    // outside this window.
    list_.deleteRecord();
    FieldsChanged = true;
    ShowApplicationTotals();
}

void TfrmArpglb::deleteAll()
{
    if (request_.readOnly || !lines_->hasCurrentLine()) return;
    db::Query& q = list_;
    if (q.isEmpty() || q.fieldByName(S("arprecno")).asInteger() <= 0) return;
    if (!ui::askYesNo(S("Are you sure you want to delete ALL invoice applications?"), false, S("Confirm"))) return;
    // The rows are the window's own unsaved list: the work is short and runs
    // here, the text and gauge painted as they change (no input is taken
    // in the middle of it).
    ui::ProgressView progress(StatusBar1, staTotals, Gauge);
    // Each deleteRecord leaves the query on a following row, so deleting until the filtered view
    // is empty removes only this line's rows. With 3 rows the gauge goes 0/3, 1/3, 2/3, 3/3.
    q.first();
    const int total = q.recordCount();
    Gauge->show();
    progress.step(S("Deleting..."));
    progress.position(0, total);
    for (int done = 1; !q.isEmpty(); ++done) {
        q.deleteRecord();
        progress.position(done, total);
    }
    Gauge->hide();
    FieldsChanged = true;
    ShowApplicationTotals();
}

void TfrmArpglb::invoices()
{
    const bool debtors = request_.debtors;
    if (request_.readOnly) return;
    db::Query& q = list_;
    // The party comes from the current row. When there is none, or FirstApplicationParty finds no
    // record, the user picks one through the lookup, and an empty or unknown pick ends here.
    int party = q.active() && !q.isEmpty() ? static_cast<int>(q.fieldByName(S("arprecno")).asInteger()) : 0;
    if (party <= 0 || FirstApplicationParty(debtors).record <= 0) {
        HelpSelection.clear();
        ShowLookup(debtors ? 9800000 : 9800050);
        if (HelpSelection.isEmpty()) return;
        party = FindApplicationParty(debtors, HelpSelection).record;
        if (party <= 0) return;
    }
    OpenHanded(S("TfrmSeleinv"), party, [&] { return std::make_unique<TfrmSeleinv>(party, list_, scope(), this); });
    ShowApplicationTotals();
}

void TfrmArpglb::done(int r)
{
    // Every close, accept or reject, comes through here. An unbalanced editable window stays open.
    // Otherwise the list is written back whatever r is.
    if (!request_.readOnly && !ShowApplicationTotals()) {
        ui::showWarning(S("Applied amount is not equal to amount to apply"));
        grid()->setFocus();
        return;
    }
    writeBack();
    QDialog::done(r);
}

void TfrmArpglb::OpenPartyLists(bool Active)
{
    struct PartyList {
        db::Query& list;
        const char* name;
        bool& opened;
    };
    // Each entry binds its opened flag by reference, so the flag set in the loop lands in
    // openedDebtors_ or openedCreditors_. A list is only marked as opened by this window when
    // OpenQueries says so, and only such a list is closed again.
    for (const PartyList& p : {PartyList{dtaQry3->qryArdata, "ardata", openedDebtors_},
                               PartyList{dtaQry3->qryApdata, "apdata", openedCreditors_}}) {
        if (Active) {
            if (!p.list.active()) p.opened = OpenQueries(QLatin1String(p.name), true);
        } else if (p.opened) {
            OpenQueries(QLatin1String(p.name), false);
            p.opened = false;
        }
    }
}
