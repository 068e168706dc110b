/*
 * Base dialog for windows that run one background job on a ui::JobRunner. startJob disables the
 * window, shows the wait cursor and resets the gauge. The runner's status, gauge, busy, finishing
 * and finished signals then drive the status panel, the progress bar and the cursor. On finished
 * the window is re-enabled and returned to Ready, and only after that is the derived class's
 * jobEnded called. While the runner reports running, done and closeEvent both refuse to close the
 * window.
 */
#include "documents/forms/csnjobwindow.h"

#include "core/dtaqry3.h"
#include "platform/ui/widgets/statusbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressBar>

#include <algorithm>

CsnJobWindow::CsnJobWindow(QWidget* parent) : QDialog(parent)
{
    trdSub = new ui::JobRunner(this);
    staMsg = new ui::StatusBar(this);
    staMsg->setObjectName(QStringLiteral("staMsg"));
    staMsg->addPanel(ui::StatusBar::Panel::Text, 0, QStringLiteral("Ready"));
    staMsg->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gauPrg = new QProgressBar(this);
    gauPrg->setObjectName(QStringLiteral("gauPrg"));
    gauPrg->setTextVisible(false);
    gauPrg->setMaximumHeight(12);
    gauPrg->setRange(0, 100);
    gauPrg->setValue(0);
    connect(trdSub, &ui::JobRunner::status, this, &CsnJobWindow::setStatus);
    // Max 5 gives a 0..5 range, and a negative Max such as -5 gives 0..0. Progress 150 against a
    // maximum of 100 shows 100. Done fills the bar.
    connect(trdSub, &ui::JobRunner::gauge, this, [this](ui::GaugeCommand Command, int Value) {
        switch (Command) {
        case ui::GaugeCommand::Max: gauPrg->setRange(0, std::max(Value, 0)); break;
        case ui::GaugeCommand::Progress: gauPrg->setValue(std::min(Value, gauPrg->maximum())); break;
        case ui::GaugeCommand::Done: gauPrg->setValue(gauPrg->maximum()); break;
        }
    });
    connect(trdSub, &ui::JobRunner::busy, this, &CsnJobWindow::setBusyCursor);
    connect(trdSub, &ui::JobRunner::finishing, this, [this](const QString&) {
        setBusyCursor(false);
        gauPrg->setValue(gauPrg->maximum());
        setStatus(QStringLiteral("Completed"));
        setEnabled(true);
    });
    // Everything is reset before jobEnded runs, so the derived handler sees an idle, enabled
    // window with the status at Ready.
    connect(trdSub, &ui::JobRunner::finished, this, [this](const ui::JobResult& Result) {
        setBusyCursor(false);
        // The numbers drawn by the job show in the preferences query again.
        if (dtaQry3 && dtaQry3->qryPrefer.active()) {
            dtaQry3->qryPrefer.close();
            dtaQry3->qryPrefer.open();
        }
        // Restores the default range, undoing any Max the job sent.
        gauPrg->setRange(0, 100);
        gauPrg->setValue(0);
        setStatus(QStringLiteral("Ready"));
        setEnabled(true);
        jobEnded(Result);
    });
}

void CsnJobWindow::done(int Result)
{
    // Returns without calling QDialog::done, so no result is set and the dialog stays shown.
    if (trdSub->running()) return;
    QDialog::done(Result);
}

void CsnJobWindow::closeEvent(QCloseEvent* Event)
{
    if (trdSub->running()) {
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}

CsnJobWindow::~CsnJobWindow()
{
    // The derived window is gone by now: none of the job's hand-overs may
    // reach it (its end handler would be a call into a destroyed object).
    disconnect(trdSub, nullptr, this, nullptr);
    trdSub->wait();
    // Pops the wait cursor if this window still holds it; otherwise the application-wide override
    // would outlive the window.
    setBusyCursor(false);
}

QString CsnJobWindow::statusText() const { return staMsg->panelText(0); }

void CsnJobWindow::setStatus(const QString& Text) { staMsg->setPanelText(0, Text); }

void CsnJobWindow::setBusyCursor(bool On)
{
    // Qt's override cursors form a stack, so this guard keeps exactly one push per busy period; a
    // repeated true or false would otherwise leave the hourglass up or pop another window's
    // cursor.
    if (On == busyCursor_) return;
    busyCursor_ = On;
    if (On)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool CsnJobWindow::startJob(ui::JobFunction Job, const ui::JobOptions& Options)
{
    // A second job is refused without touching the window; otherwise the result is whatever the
    // runner's start returns.
    if (trdSub->running()) return false;
    setBusyCursor(true);
    setStatus(QStringLiteral("Preparing..."));
    setEnabled(false);
    gauPrg->setRange(0, 100);
    gauPrg->setValue(0);
    return trdSub->start(Options, std::move(Job));
}
