#include "assets/forms/frmexjobs.h"

#include "assets/expenselimits.h"
#include "assets/expenseposting.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "platform/ui/access.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/overwritetyping.h"
#include "services/companydata.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {
constexpr int ClearTag = mod::ClearPostedExpenseClaims;

}  // namespace

// --------------------------------------------------------------- posting

TfrmExpost::TfrmExpost(int Tag, QWidget* parent) : QDialog(parent), clearing_(Tag == ClearTag)
{
    setObjectName(S("frmExpost"));
    setWindowTitle(clearing_ ? S("Clear Posted Expense Claims") : S("Post Expense Claims"));
    const bool batches = Settings[slot::BatchesOn].toBool();
    lblNote = new QLabel(this);
    lblNote->setWordWrap(true);
    lblNote->setMinimumWidth(460);
    if (clearing_)
        lblNote->setText(S("This module clears posted expense claims up to and including the cut-off date below. Only "
                           "expense claims that are not locked will be processed. It is recommended that a backup be "
                           "carried out to prevent data loss should the clearing process be interrupted before it is "
                           "completed fully."));
    else if (batches)
        lblNote->setText(S("This module posts unposted expense claims which have been verified and approved to the GL "
                           "batch specified below. It is recommended that a backup be carried out to prevent data loss "
                           "should the posting process be interrupted before it is completed fully."));
    else
        lblNote->setText(S("This module posts unposted expense claims which have been verified and approved to the GL "
                           "transaction table. It is recommended that a backup be carried out to prevent data loss "
                           "should the posting process be interrupted before it is completed fully."));
    cboBatch = new QComboBox(this);
    cboBatch->setObjectName(S("cboBatch"));
    lblBatchdesc = new QLabel(this);
    const db::Result b = cdata::select(S("select record, batchid, description from batch where module=:cModule and "
                                         "substr(batchid,1,2)<>'!!' and not hide order by batchid"),
                                       {{S("cModule"), S("GT")}});
    for (int r = 0; r < b.rows.size(); ++r)
        cboBatch->addItem(b.value(r, S("batchid")).toString(), b.value(r, S("record")));
    connect(cboBatch, &QComboBox::currentIndexChanged, this, [this] {
        lblBatchdesc->setText(cdata::scalar(S("select description from batch where record=:nRecord"),
                                            {{S("nRecord"), cboBatch->currentData()}})
                                  .toString());
        updateStart();
    });
    datTrandate = new ui::DateEdit(this);
    datTrandate->setObjectName(S("datTrandate"));
    datTrandate->setMaximumWidth(140);
    datTrandate->setDate(ProgramDate);
    chkPrnchq = new QCheckBox(S("(For Those Expense Claims Which Will Be Paid Via Bank)"), this);
    chkPrnchq->setObjectName(S("chkPrnchq"));
    edtYes = ui::MakeConfirmEdit(this, "edtYes");
    cmdBackup = new QPushButton(S("&Backup"), this);
    cmdOK = new QPushButton(S("&Start"), this);
    cmdOK->setObjectName(S("cmdOK"));
    cmdCancel = new QPushButton(S("Close"), this);
    lblStatus = new QLabel(S("Ready"), this);
    lblStatus->setObjectName(S("lblStatus"));
    prgBar = new QProgressBar(this);
    prgBar->setObjectName(S("prgBar"));
    prgBar->setRange(0, 100);
    prgBar->setValue(0);
    prgBar->setTextVisible(false);
    prgBar->setMaximumHeight(14);

    auto* f = new QFormLayout;
    auto* batchRow = new QHBoxLayout;
    batchRow->addWidget(cboBatch);
    batchRow->addWidget(lblBatchdesc, 1);
    QLabel* batchLabel = ui::BuddyLabel(this, "Select GL &Batch:", cboBatch);
    f->addRow(batchLabel, batchRow);
    f->addRow(ui::BuddyLabel(this, clearing_ ? "Cu&t-Off Date:" : "&Transaction Date:", datTrandate), datTrandate);
    QLabel* chqLabel = ui::BuddyLabel(this, "Enable Ch&q. Printing:", chkPrnchq);
    f->addRow(chqLabel, chkPrnchq);
    f->addRow(ui::BuddyLabel(this, "Type &YES To Confirm:", edtYes), edtYes);
    const bool showBatch = !clearing_ && batches;
    for (QWidget* w : std::initializer_list<QWidget*>{batchLabel, cboBatch, lblBatchdesc}) w->setVisible(showBatch);
    for (QWidget* w : std::initializer_list<QWidget*>{chqLabel, chkPrnchq}) w->setVisible(!clearing_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblStatus, 1);
    buttons->addWidget(cmdBackup);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNote);
    layout->addLayout(f);
    layout->addWidget(prgBar);
    layout->addLayout(buttons);

    connect(edtYes, &QLineEdit::textChanged, this, [this] { updateStart(); });
    connect(datTrandate, &QLineEdit::textChanged, this, [this] { updateStart(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdBackup, &QPushButton::clicked, this, [] {
        if (ui::windowRegistry().has(S("TfrmBackup")) && ui::checkAccess(3000005)) ui::OpenWindow(S("TfrmBackup"), 3000005);
    });
    if (showBatch && cboBatch->count() > 0) lblBatchdesc->setText(cdata::scalar(
        S("select description from batch where record=:nRecord"), {{S("nRecord"), cboBatch->currentData()}}).toString());
    updateStart();
}

QString TfrmExpost::dateProblem() const
{
    if (!clearing_ && Settings[slot::BatchesOn].toBool() && cboBatch->currentIndex() < 0) return S("Batch must be selected");
    return clearing_ ? QString() : CheckExPostDate(datTrandate->isBlank() ? ProgramDate : datTrandate->date());
}

void TfrmExpost::updateStart()
{
    const QString why = dateProblem();
    ui::paintFieldMark(datTrandate, !why.isEmpty());
    datTrandate->setToolTip(why);
    cmdOK->setEnabled(why.isEmpty() && edtYes->text() == S("YES"));
}

void TfrmExpost::cmdOKClick()
{
    if (!cmdOK->isEnabled()) return;
    const QDate date = datTrandate->isBlank() ? ProgramDate : datTrandate->date();
    // Hourglass and the window shut while the run goes; its steps in the
    // status panel and the gauge.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
    const auto step = [this](const QString& Status, int Position, int Maximum) {
        lblStatus->setText(Status);
        steps_ << Status;
        prgBar->setRange(0, std::max(1, Maximum));
        prgBar->setValue(Position);
        lblStatus->repaint();
        prgBar->repaint();
    };
    steps_.clear();
    try {
        if (clearing_) {
            step(S("Preparing Files..."), 0, 100);
            step(S("Clearing..."), 0, 100);
            const int n = ClearExpenseClaims(date, windowTitle());
            step(S("Completed"), 0, 100);
            ui::showInformation(ExClearedText(n));
        } else {
            ExPostOptions o;
            o.trandate = date;
            o.batchrecno = cboBatch->currentData().toInt();
            o.prnchq = chkPrnchq->isChecked();
            o.caption = windowTitle();
            o.progress = step;
            const ExPostOutcome out = PostExpenseClaims(o);
            step(out.success ? S("Completed") : S("Error"), 0, 100);
            if (out.success)
                ui::showInformation(out.message);
            else
                ui::showWarning(out.message);
        }
    } catch (const std::exception& e) {
        step(S("Error"), 0, 100);
        ui::showError(QString::fromUtf8(e.what()));
    }
    Settings[slot::DataChanged] = true;
    prgBar->setRange(0, 100);
    prgBar->setValue(0);
    edtYes->clear();
    lblStatus->setText(S("Ready"));
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    accept();
}

// ---------------------------------------------------------- global change

TfrmExdate::TfrmExdate(int, QWidget* parent) : QDialog(parent)
{
    setObjectName(S("frmExdate"));
    setWindowTitle(S("Change Global Starting/Ending Dates And/Or Expense Limits"));
    edtGlcode = new ui::CodeEdit(this);
    edtGlcode->setObjectName(S("edtGlcode"));
    edtGlcode->setUpperCase(true);
    ui::SetOverwriteTyping(edtGlcode);
    edtGlcode->setMaximumWidth(140);
    edtGlcode->setLookup([](const QString& typed) { return ui::lookupCode(9000315, typed); });
    lblGlname = new ui::NameLabel(this, 220);
    datDate1 = new ui::DateEdit(this);
    datDate1->setMaximumWidth(140);
    datDate1->setDate(ProgramDate);
    datDate2 = new ui::DateEdit(this);
    datDate2->setMaximumWidth(140);
    datDate2->setDate(ProgramDate);
    edtAmt = new ui::MoneyEdit(this);
    edtAmt->setMaximumWidth(140);
    edtAmt->setValue(1.0);
    optDates = new QRadioButton(S("&Dates Only"), this);
    optAmount = new QRadioButton(S("A&mount Only"), this);
    optBoth = new QRadioButton(S("&Both Dates And Amount"), this);
    optDates->setChecked(true);
    edtYes = ui::MakeConfirmEdit(this, "edtYes");
    cmdOK = new QPushButton(S("&Start"), this);
    cmdOK->setObjectName(S("cmdOK"));
    cmdCancel = new QPushButton(S("Cancel"), this);
    lblStatus = new QLabel(S("Ready"), this);

    auto* f = new QFormLayout;
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(edtGlcode);
    codeRow->addWidget(lblGlname, 1);
    f->addRow(ui::BuddyLabel(this, "E&xpense Code (F2):", edtGlcode), codeRow);
    f->addRow(ui::BuddyLabel(this, "S&tarting Date:", datDate1), datDate1);
    f->addRow(ui::BuddyLabel(this, "&Ending Date:", datDate2), datDate2);
    f->addRow(ui::BuddyLabel(this, "Expense &Limit:", edtAmt), edtAmt);
    auto* opts = new QHBoxLayout;
    opts->addWidget(optDates);
    opts->addWidget(optAmount);
    opts->addWidget(optBoth);
    f->addRow(QString(), opts);
    f->addRow(ui::BuddyLabel(this, "Type &YES To Confirm:", edtYes), edtYes);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblStatus, 1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addLayout(buttons);

    for (QLineEdit* e : std::initializer_list<QLineEdit*>{edtGlcode, datDate1, datDate2, edtAmt, edtYes})
        connect(e, &QLineEdit::textChanged, this, [this] { updateStart(); });
    connect(edtGlcode, &QLineEdit::textChanged, this, [this] {
        lblGlname->setText(cdata::scalar(S("select glname from glac where glcode=:cCode"), {{S("cCode"), edtGlcode->text()}})
                               .toString());
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateStart();
    edtGlcode->setFocus();
}

QString TfrmExdate::problem() const
{
    QString why = CheckExLimitChangeCode(edtGlcode->text());
    if (why.isEmpty() && (datDate1->isBlank() || datDate2->isBlank())) why = S("Date cannot be blank");
    if (why.isEmpty()) why = CheckExLimitOrder(datDate1->date(), datDate2->date(), false);
    if (why.isEmpty()) why = CheckExLimitAmount(edtAmt->value());
    return why;
}

void TfrmExdate::updateStart()
{
    cmdOK->setEnabled(problem().isEmpty() && edtYes->text() == S("YES"));
}

void TfrmExdate::cmdOKClick()
{
    if (!cmdOK->isEnabled()) return;
    lblStatus->setText(S("Updating..."));
    const ExLimitChange mode = optDates->isChecked()    ? ExLimitChange::DatesOnly
                               : optAmount->isChecked() ? ExLimitChange::AmountOnly
                                                        : ExLimitChange::Both;
    try {
        const int n = ChangeExLimits(edtGlcode->text(), datDate1->date(), datDate2->date(), edtAmt->value(), mode,
                                     windowTitle());
        lblStatus->setText(S("Completed"));
        ui::showInformation(ExLimitsUpdatedText(n));
    } catch (const std::exception& e) {
        ui::showError(QString::fromUtf8(e.what()));
    }
    Settings[slot::DataChanged] = true;
    lblStatus->setText(S("Ready"));
    edtYes->clear();
    edtGlcode->setFocus();
}
