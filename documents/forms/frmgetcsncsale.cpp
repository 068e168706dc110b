/*
 * Shows a document date with a note and, on Start, runs the job that extracts creditors'
 * consignment sales for that date. The job receives only the date and a scratch name. When the job
 * ends, whatever its result, preferences are reloaded and the window closes.
 */
#include "documents/forms/frmgetcsncsale.h"

#include "core/globals.h"
#include "core/literal.h"
#include "documents/consignmentjobs.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/numbering.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
}

TfrmGetcsncsale::TfrmGetcsncsale(int Tag, QWidget* parent) : ui::JobWindow(parent, FinishStatus::Completed)
{
    Q_UNUSED(Tag);
    setObjectName(S("frmGetcsncsale"));
    setWindowTitle(S("Get Creditors' Consignment Sales"));
    datDocdate = new ui::DateEdit(this);
    // Defaults to the program date. A blank date is put back to it when editing ends and again at
    // Start.
    datDocdate->setDate(ProgramDate);
    memNote = new QPlainTextEdit(this);
    memNote->setReadOnly(true);
    memNote->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memNote->setPlainText(S("This module extracts sales of consignment stock items received from creditors and "
                            "prepares them for issuance of the statements of sales to the creditors. Sales extracted "
                            "earlier and not yet numbered are extracted again."));
    memNote->setMaximumHeight(80);
    cmdStart = new QPushButton(S("&Start"), this);
    cmdCancel = new QPushButton(S("Cancel"), this);
    auto* form = new QFormLayout;
    auto* l = new QLabel(S("&Doc. Date:"), this);
    l->setBuddy(datDocdate);
    form->addRow(l, datDocdate);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdCancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(memNote);
    outer->addLayout(buttons);
    outer->addWidget(gauPrg);
    outer->addWidget(staMsg);
    connect(datDocdate, &ui::DateEdit::editingFinished, this, [this] {
        if (datDocdate->isBlank()) datDocdate->setDate(ProgramDate);
    });
    connect(cmdStart, &QPushButton::clicked, this, &TfrmGetcsncsale::start);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmGetcsncsale::reject);
    resize(480, 250);
    cmdCancel->setFocus();
}

void TfrmGetcsncsale::start()
{
    if (datDocdate->isBlank()) datDocdate->setDate(ProgramDate);
    const QDate date = datDocdate->date();
    // The scratch name is the first scratch-name setting, trimmed; when that is empty,
    // "csncsale.dat" is used.
    QString scratch = Settings[ScratchNameFirstSlot].toString().trimmed();
    if (scratch.isEmpty()) scratch = S("csncsale.dat");
    // Date and scratch name are captured by value, so the running job does not read the window.
    startJob([date, scratch](ui::JobReport& r) { ExtractCreditorConsignmentSales(r, date, scratch); });
}

void TfrmGetcsncsale::jobEnded(const ui::JobResult&)
{
    // Runs whether or not the job committed, so the window never stays open after a run.
    ReloadPreferences();
    accept();
}
