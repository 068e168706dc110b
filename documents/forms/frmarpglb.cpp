#include "documents/forms/frmarpglb.h"

#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/globals.h"
#include "core/literal.h"
#include "documents/invoiceapplications.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/lookups.h"
#include "services/moduleaccess.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kAdd = 2008075, kChange = 2008080;

db::Query& partyList(bool debtors) { return debtors ? dtaQry3->qryArdata : dtaQry3->qryApdata; }
}  // namespace

TfrmArpglb::TfrmArpglb(int Tag, QWidget* parent)
    : QDialog(parent),
      debtors_(FormModeText == QLatin1String("debtor")),
      readOnly_(Settings[slot::ApplyInvoiceMode].toBool())
{
    Q_UNUSED(Tag);
    setObjectName(S("frmArpglb"));
    lines_ = ui::LineListEditor::fillWindow(this, cmdClose);
    setWindowTitle(readOnly_ ? S("Display Invoice Applications") : S("Manage Invoice Applications"));
    OpenPartyLists(true);

    db::Query& q = list();
    for (const char* f : {"invamt", "amt"})
        if (db::Field* field = q.findField(QLatin1String(f))) field->setDisplayFormat(S("#,0.00;-#,0.00"));
    if (db::Field* field = q.findField(S("invdate"))) field->setDisplayFormat(S("dd/mm/yyyy"));
    lines_->setDataSet(&q, {S("arpname"), S("invref"), S("invdate"), S("invamt"), S("amt")},
                       {debtors_ ? S("Debtor's Name") : S("Creditor's Name"), S("Invoice No."), S("Inv. Date"),
                        S("Inv. Amount"), S("Applied")});
    grid()->setColumnWidth(0, 220);
    grid()->setColumnWidth(1, 110);
    grid()->setFooter(4, ui::Grid::Summary::Sum);
    lines_->setRowTest([this] {
        db::Query& l = list();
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
    lines_->buttonColumn()->insertWidget(lines_->buttonColumn()->count() - 1, cmdDeleteAll);
    lines_->buttonColumn()->insertWidget(lines_->buttonColumn()->count() - 1, cmdInvoice);
    connect(cmdDeleteAll, &QPushButton::clicked, this, &TfrmArpglb::deleteAll);
    connect(cmdInvoice, &QPushButton::clicked, this, &TfrmArpglb::invoices);
    if (readOnly_) {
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
    ShowApplicationTotals();
    grid()->setFocus();
}

TfrmArpglb::~TfrmArpglb() { OpenPartyLists(false); }

db::Query& TfrmArpglb::list() const { return debtors_ ? dtaQry->qryArpgldr : dtaQry->qryArpglcr; }

bool TfrmArpglb::OpenPartyLists(bool Active)
{
    db::Query& p = partyList(debtors_);
    if (Active && !p.active()) {
        p.open();
        openedParties_ = true;
    } else if (!Active && openedParties_) {
        p.close();
        openedParties_ = false;
    }
    return p.active();
}

bool TfrmArpglb::ShowApplicationTotals()
{
    QVector<double> amounts;
    db::Query& q = list();
    if (q.active()) {
        const db::Bookmark at = q.getBookmark();
        for (q.first(); !q.eof(); q.next()) amounts.append(q.fieldByName(S("amt")).asFloat());
        if (q.bookmarkValid(at)) q.gotoBookmark(at);
    }
    const ApplicationTotals t = ComputeApplicationTotals(ApplyAmount, amounts);
    ApplyRemaining = t.remaining;
    balanced_ = t.balanced;
    StatusBar1->setPanelText(staTotals, t.text);
    StatusBar1->setPanelColors(staTotals, balanced_ ? QColor(Qt::green) : QColor(Qt::yellow), Qt::black);
    return balanced_;
}

QString TfrmArpglb::totalsText() const { return StatusBar1->panelText(staTotals); }

void TfrmArpglb::detail(int Code)
{
    ui::OpenWindow(S("TfrmArpgldet"), Code);
    ShowApplicationTotals();
}

void TfrmArpglb::deleteRow()
{
    if (!ui::askYesNo(S("Are you sure you want to delete this invoice application?"), false, S("Confirm"))) return;
    list().deleteRecord();
    FieldsChanged = true;
    ShowApplicationTotals();
}

void TfrmArpglb::deleteAll()
{
    if (readOnly_ || !lines_->hasCurrentLine()) return;
    db::Query& q = list();
    if (q.isEmpty() || q.fieldByName(S("arprecno")).asInteger() <= 0) return;
    if (!ui::askYesNo(S("Are you sure you want to delete ALL invoice applications?"), false, S("Confirm"))) return;
    StatusBar1->setPanelText(staTotals, S("Deleting..."));
    q.first();
    // The gauge counts the rows as they go; a long list shows it moving.
    Gauge->setMaximum(q.recordCount());
    Gauge->setValue(0);
    Gauge->show();
    for (int done = 1; !q.isEmpty(); ++done) {
        q.deleteRecord();
        Gauge->setValue(done);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    Gauge->hide();
    FieldsChanged = true;
    ShowApplicationTotals();
}

void TfrmArpglb::invoices()
{
    if (readOnly_) return;
    db::Query& q = list();
    int party = q.active() && !q.isEmpty() ? static_cast<int>(q.fieldByName(S("arprecno")).asInteger()) : 0;
    if (party <= 0 || partyList(debtors_).isEmpty()) {
        HelpSelection.clear();
        ShowLookup(debtors_ ? 9800000 : 9800050);
        if (HelpSelection.isEmpty()) return;
        party = GetRecordNoOfCode(HelpSelection, debtors_ ? S("ardata") : S("apdata"), false);
        if (party <= 0) return;
    }
    ui::OpenWindow(S("TfrmSeleinv"), party);
    ShowApplicationTotals();
}

void TfrmArpglb::done(int r)
{
    if (!readOnly_ && !ShowApplicationTotals()) {
        ui::showWarning(S("Applied amount is not equal to amount to apply"));
        grid()->setFocus();
        return;
    }
    QDialog::done(r);
}
