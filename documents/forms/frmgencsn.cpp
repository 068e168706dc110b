/*
 * Collects the criteria for turning uninvoiced consignment sales into invoices and starts the job
 * that does it. The constructor lays out the debtor code range, the sale date range, the invoice
 * date and the DI batch, fills the batch list from the batch table, and wires each field to a
 * check. Each check reports through mark(), which paints the field and keeps its reason in marks_.
 * Start is enabled only while no field is marked and the confirmation reads YES. start() hands a
 * copy of the criteria to the job, and jobEnded closes the window only when the job committed and
 * made at least one invoice.
 */
#include "documents/forms/frmgencsn.h"

#include "core/globals.h"
#include "core/literal.h"
#include "core/utils.h"
#include "documents/consignmentjobs.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/numbering.h"
#include "services/companydata.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Reads the first ten characters of the value's text as an ISO date, so a date-time text such as
// yyyy-MM-ddThh:mm:ss counts as its day; any other text gives an invalid QDate.
QDate dateOf(const QVariant& v) { return QDate::fromString(v.toString().left(10), Qt::ISODate); }
}  // namespace

TfrmGencsn::TfrmGencsn(int Tag, QWidget* parent) : ui::JobWindow(parent, FinishStatus::Completed)
{
    Q_UNUSED(Tag);
    setObjectName(S("frmGencsn"));
    setWindowTitle(S("Generate Invoices From Consignment Sales"));
    edtCode1 = new ui::CodeEdit(this);
    edtCode2 = new ui::CodeEdit(this);
    for (ui::CodeEdit* e : {edtCode1, edtCode2}) {
        e->setUpperCase(true);
        e->setMaxLength(10);
        // Both code edits share one lookup, which is given the text typed so far.
        e->setLookup([](const QString& typed) { return ui::lookupCode(9800000, typed); });
    }
    datDate1 = new ui::DateEdit(this);
    datDate2 = new ui::DateEdit(this);
    datInvdate = new ui::DateEdit(this);
    cboBatch = new QComboBox(this);
    cboBatch->setEditable(true);
    edtConfirm = new QLineEdit(this);
    // Three characters is enough for YES, the only text that updateStart accepts.
    edtConfirm->setMaxLength(3);
    cmdStart = new QPushButton(S("&Start"), this);
    cmdCancel = new QPushButton(S("Cancel"), this);
    memNote = new QPlainTextEdit(this);
    memNote->setReadOnly(true);
    memNote->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memNote->setPlainText(S("This module generates invoices from uninvoiced consignment sales. You can select the "
                            "debtors and the consignment sale dates to include. One invoice is generated for each "
                            "consignment sale, dated like the sale, in the batch chosen below."));
    memNote->setMaximumHeight(70);

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    grpCriteria = new QGroupBox(this);
    auto* debtors = new QGroupBox(S("Debtors (Press F2 To Select)"), grpCriteria);
    auto* fd = new QFormLayout(debtors);
    fd->addRow(label(S("S&tarting:"), edtCode1), edtCode1);
    fd->addRow(label(S("&Ending:"), edtCode2), edtCode2);
    auto* dates = new QGroupBox(S("Consignment Sales Dates"), grpCriteria);
    auto* fs = new QFormLayout(dates);
    fs->addRow(label(S("St&arting:"), datDate1), datDate1);
    fs->addRow(label(S("Endin&g:"), datDate2), datDate2);
    auto* options = new QGroupBox(S("Invoice Options"), grpCriteria);
    auto* fo = new QFormLayout(options);
    fo->addRow(label(S("&Date:"), datInvdate), datInvdate);
    fo->addRow(label(S("&Batch:"), cboBatch), cboBatch);
    auto* gl = new QHBoxLayout(grpCriteria);
    gl->addWidget(debtors);
    gl->addWidget(dates);
    gl->addWidget(options);
    auto* confirm = new QHBoxLayout;
    confirm->addWidget(label(S("Type &YES To Confirm:"), edtConfirm));
    confirm->addWidget(edtConfirm);
    confirm->addStretch();
    confirm->addWidget(cmdStart);
    confirm->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(memNote);
    outer->addWidget(grpCriteria);
    outer->addLayout(confirm);
    // gauPrg and staMsg are not created here; they come from the base JobWindow, which reports the
    // job's progress and messages through them.
    outer->addWidget(gauPrg);
    outer->addWidget(staMsg);

    // The DI batches, ID and description.
    const db::Result batches =
        cdata::select(S("select record, batchid, description from batch where module='DI' order by batchid"));
    for (const db::Row& b : batches.rows)
        cboBatch->addItem(b.value(1).toString() + S(" - ") + b.value(2).toString(), b.value(0));
    // By default the sale dates run from the first day of the program date's month to the program
    // date itself.
    datDate1->setDate(QDate(ProgramDate.year(), ProgramDate.month(), 1));
    datDate2->setDate(ProgramDate);
    datInvdate->setDate(ProgramDate);
    if (cboBatch->count() > 0) cboBatch->setCurrentIndex(0);

    // A date left blank falls back to the program date before it is checked.
    auto blankIsToday = [](ui::DateEdit* d) {
        if (d->isBlank()) d->setDate(ProgramDate);
    };
    connect(datDate1, &ui::DateEdit::editingFinished, this, [=, this] {
        blankIsToday(datDate1);
        // checkDates is told which field was just left, so the message lands on that field.
        checkDates(datDate1);
    });
    connect(datDate2, &ui::DateEdit::editingFinished, this, [=, this] {
        blankIsToday(datDate2);
        checkDates(datDate2);
    });
    connect(datInvdate, &ui::DateEdit::editingFinished, this, [=, this] {
        blankIsToday(datInvdate);
        checkInvoiceDate();
    });
    // A new batch re-tests the invoice date against that batch's date range.
    connect(cboBatch, &QComboBox::currentIndexChanged, this, [this] { checkInvoiceDate(); });
    connect(cboBatch->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // A value not in the list is refused; empty puts the batch back.
        const int i = cboBatch->findText(cboBatch->currentText());
        // If the typed text matches an item, that item becomes current. Otherwise the current item
        // stays, or the first item is chosen when none is current, and the edit text is put back
        // to that item's text, so the box never shows a batch outside the list.
        cboBatch->setCurrentIndex(i >= 0 ? i : std::max(0, cboBatch->currentIndex()));
        if (i < 0 && cboBatch->count() > 0) cboBatch->setEditText(cboBatch->itemText(cboBatch->currentIndex()));
    });
    connect(edtConfirm, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Text is forced to upper case as it is typed, so "yes" counts as YES; the setText call
        // fires this handler once more, and on that pass nothing changes.
        const QString upper = t.toUpper();
        if (upper != t) edtConfirm->setText(upper);
        updateStart();
    });
    connect(cmdStart, &QPushButton::clicked, this, &TfrmGencsn::start);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmGencsn::reject);
    // Runs once at start, so a program date outside the first batch's range is marked before
    // anything is edited.
    checkInvoiceDate();
    updateStart();
    resize(760, 330);
    edtCode1->setFocus();
}

void TfrmGencsn::mark(QWidget* Field, const QString& Reason)
{
    // An empty reason unpaints the field, clears its tooltip and removes it from marks_. A
    // non-empty reason paints it and is stored, and a stored reason keeps Start disabled.
    ui::paintFieldMark(Field, !Reason.isEmpty());
    Field->setToolTip(Reason);
    if (Reason.isEmpty())
        marks_.remove(Field);
    else
        marks_.insert(Field, Reason);
    updateStart();
}

// Both date fields are cleared first, so once the pair is put right from either side, the mark
// left on the other field goes too. Only the field just left gets the message when the start date
// is later than the end date.
void TfrmGencsn::checkDates(QWidget* Left)
{
    mark(datDate1, QString());
    mark(datDate2, QString());
    if (datDate1->date() <= datDate2->date()) return;
    mark(Left, Left == datDate1 ? S("Starting date must be earlier than or equal to the ending date")
                                : S("Ending date must be later than or equal to the starting date"));
}

void TfrmGencsn::checkInvoiceDate()
{
    // The batch ID is the text before the first " - ". With no current item it is empty, the query
    // finds no batch, and the invoice date is then left unmarked.
    const QString id = cboBatch->currentIndex() >= 0 ? cboBatch->currentText().section(S(" - "), 0, 0) : QString();
    const db::Result b = cdata::select(S("select startdate, enddate from batch where batchid=:cBatchid and module='DI' "),
                                       {{S("cBatchid"), id}});
    QString reason;
    if (!b.rows.isEmpty()) {
        const QDate from = dateOf(b.value(0, S("startdate"))), to = dateOf(b.value(0, S("enddate")));
        const QDate d = datInvdate->date();
        // Both ends count as inside the range: an invoice date equal to the batch's start or end
        // date passes.
        if (d < from || d > to)
            reason = S("Invoice date is not within the batch's date range of ") + from.toString(S("dd/MM/yyyy")) +
                     S(" and ") + to.toString(S("dd/MM/yyyy"));
    }
    mark(datInvdate, reason);
}

void TfrmGencsn::updateStart() { cmdStart->setEnabled(edtConfirm->text() == QLatin1String("YES") && marks_.isEmpty()); }

void TfrmGencsn::start()
{
    // start() is public, so this guard also covers calls that do not come through the enabled
    // button.
    if (!cmdStart->isEnabled()) return;
    ConsignmentInvoiceCriteria c;
    c.codeFrom = edtCode1->text().trimmed();
    c.codeTo = edtCode2->text().trimmed();
    c.dateFrom = datDate1->date();
    c.dateTo = datDate2->date();
    // The batch's record number comes from the item data, not from the text shown.
    c.batchRecNo = cboBatch->currentData().toInt();
    c.caption = windowTitle();
    // Reset so that a job ending before it assigns a count leaves zero, which jobEnded treats as
    // nothing generated.
    generated_ = 0;
    // The job finds the sales to invoice in its own transaction; none, or a
    // failure, ends it with a warning and the window stays open.
    ui::JobStart s;
    s.options.failureAsWarning = true;
    // The criteria are captured by value, so later edits do not reach the running job. The job's
    // return value, the number of invoices made, is kept for jobEnded.
    startJob([this, c](ui::JobReport& r) { generated_ = GenerateConsignmentInvoices(r, c); }, s);
}

void TfrmGencsn::jobEnded(const ui::JobResult& Result)
{
    ReloadPreferences();
    // On any other outcome the confirmation is cleared, which disables Start again through
    // updateStart, and focus goes back to the first criterion so the user can rerun.
    if (Result.committed() && generated_ > 0) {
        accept();
        return;
    }
    edtConfirm->clear();
    edtCode1->setFocus();
}
