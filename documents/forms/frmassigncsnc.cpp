/*
 * Shows, read-only, the preferences' consignment-sale numbering (next number, prefix, suffix, left
 * pad). Start is enabled once YES is typed, and it runs the numbering job under the JobWindow
 * base. When the job ends, the preferences are reloaded and the window is accepted.
 */
#include "documents/forms/frmassigncsnc.h"

#include "core/literal.h"
#include "documents/consignmentjobs.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/numbering.h"
#include "services/companydata.h"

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
}

TfrmAssigncsnc::TfrmAssigncsnc(int Tag, QWidget* parent) : ui::JobWindow(parent, FinishStatus::Completed)
{
    Q_UNUSED(Tag);
    setObjectName(S("frmAssigncsnc"));
    setWindowTitle(S("Assign Numbers To Creditor's Consignment Sales"));
    memNote = new QPlainTextEdit(this);
    memNote->setReadOnly(true);
    memNote->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memNote->setPlainText(S("This module assigns numbers to creditors' consignment sales. Numbering also updates the "
                            "quantity sold of the creditors' consignments, and the statement of sales can only be "
                            "printed after numbering."));
    memNote->setMaximumHeight(80);
    grpCriteria = new QGroupBox(S("Criteria (Change These In Preferences)"), this);
    // The group is disabled, so the four fields only display values; they are changed in the
    // preferences.
    grpCriteria->setEnabled(false);
    edtNextno = new QLineEdit(grpCriteria);
    edtPrefix = new QLineEdit(grpCriteria);
    edtSuffix = new QLineEdit(grpCriteria);
    edtLpad = new QLineEdit(grpCriteria);
    const db::Result p =
        cdata::select(S("select nextcsncsaleno, csncsaleprefix, csncsalesuffix, csncsalelpad from prefer"));
    // The values come from the first row of prefer; with no row the fields stay blank.
    if (!p.rows.isEmpty()) {
        edtNextno->setText(p.value(0, S("nextcsncsaleno")).toString());
        edtPrefix->setText(p.value(0, S("csncsaleprefix")).toString());
        edtSuffix->setText(p.value(0, S("csncsalesuffix")).toString());
        edtLpad->setText(p.value(0, S("csncsalelpad")).toString());
    }
    auto* f = new QFormLayout(grpCriteria);
    f->addRow(S("Next Number:"), edtNextno);
    f->addRow(S("Prefix:"), edtPrefix);
    f->addRow(S("Suffix:"), edtSuffix);
    f->addRow(S("Left Pad:"), edtLpad);
    edtConfirm = new QLineEdit(this);
    edtConfirm->setMaxLength(3);
    cmdStart = new QPushButton(S("&Start"), this);
    cmdStart->setEnabled(false);
    cmdCancel = new QPushButton(S("Cancel"), this);
    auto* confirm = new QHBoxLayout;
    auto* l = new QLabel(S("Type &YES To Confirm:"), this);
    l->setBuddy(edtConfirm);
    confirm->addWidget(l);
    confirm->addWidget(edtConfirm);
    confirm->addStretch();
    confirm->addWidget(cmdStart);
    confirm->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(memNote);
    outer->addWidget(grpCriteria);
    outer->addLayout(confirm);
    outer->addWidget(gauPrg);
    outer->addWidget(staMsg);
    // Typing is forced to upper case. The setText call fires this handler once more, with text
    // that is already upper case, so it does not repeat. Start is enabled only for exactly "YES".
    connect(edtConfirm, &QLineEdit::textChanged, this, [this](const QString& t) {
        const QString upper = t.toUpper();
        if (upper != t) edtConfirm->setText(upper);
        cmdStart->setEnabled(edtConfirm->text() == QLatin1String("YES"));
    });
    connect(cmdStart, &QPushButton::clicked, this, &TfrmAssigncsnc::start);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmAssigncsnc::reject);
    resize(480, 340);
    edtConfirm->setFocus();
}

void TfrmAssigncsnc::start()
{
    // The guard covers direct calls of the public slot while the confirmation is missing.
    if (!cmdStart->isEnabled()) return;
    startJob([](ui::JobReport& r) { AssignCreditorConsignmentSaleNumbers(r); });
}

void TfrmAssigncsnc::jobEnded(const ui::JobResult&)
{
    // The preferences are reloaded so the program sees what the job changed. The window is
    // accepted whatever the job's result.
    ReloadPreferences();
    edtConfirm->clear();
    accept();
}
