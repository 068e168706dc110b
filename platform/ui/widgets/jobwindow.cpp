/*
 * Gives the job windows their status panel, gauge and optional log, and ties them to the runner's
 * signals. startJob takes the maintenance mark if one is asked for, disables the window under the
 * busy cursor and starts the worker. While the job runs, the status, logLine, lineDone and gauge
 * signals update the widgets. finishing re-enables the window and fills the gauge. finished then
 * releases the mark, resets the gauge and status and calls jobEnded.
 */
#include "platform/ui/widgets/jobwindow.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/maintenancemark.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/statusbar.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSysInfo>

#include <algorithm>

namespace ui {

JobWindow::JobWindow(QWidget* parent, FinishStatus Finish) : JobDialog(parent)
{
    staMsg = new ui::StatusBar(this);
    staMsg->setObjectName(QStringLiteral("staMsg"));
    staMsg->addPanel(ui::StatusBar::Panel::Text, 0, QStringLiteral("Ready"));
    staMsg->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gauPrg = new QProgressBar(this);
    gauPrg->setObjectName(QStringLiteral("gauPrg"));
    gauPrg->setTextVisible(false);
    gauPrg->setMaximumHeight(12);
    resetGauge();

    connect(jobRunner(), &ui::JobRunner::status, this, &JobWindow::setStatus);
    connect(jobRunner(), &ui::JobRunner::logLine, this, &JobWindow::appendLog);
    connect(jobRunner(), &ui::JobRunner::lineDone, this, &JobWindow::finishLastLine);
    connect(jobRunner(), &ui::JobRunner::gauge, this, [this](ui::GaugeCommand Command, int Value) {
        switch (Command) {
            case ui::GaugeCommand::Max:
                // A negative maximum is clamped to 0 so the range stays valid.
                gauPrg->setRange(0, std::max(Value, 0));
                break;
            case ui::GaugeCommand::Progress:
                // Capped at the maximum because QProgressBar ignores a value outside its range; a
                // count past Max shows a full bar.
                gauPrg->setValue(std::min(Value, gauPrg->maximum()));
                break;
            case ui::GaugeCommand::Done:
                gauPrg->setValue(gauPrg->maximum());
                break;
        }
    });
    connect(jobRunner(), &ui::JobRunner::busy, this, [this](bool On) { jobBusy(On); });
    // Unlike finished, this leaves the mark held and the gauge full. The status changes only with
    // Completed, otherwise the job's last text stays.
    connect(jobRunner(), &ui::JobRunner::finishing, this, [this, Finish](const QString&) {
        setBusyCursor(false);
        gauPrg->setValue(gauPrg->maximum());
        if (Finish == FinishStatus::Completed) setStatus(QStringLiteral("Completed"));
        setEnabled(true);
    });
    connect(jobRunner(), &ui::JobRunner::finished, this, [this](const ui::JobResult& Result) {
        // The mark goes before jobEnded, so the handler runs with the company folder released.
        mark_.reset();
        setBusyCursor(false);
        resetGauge();
        setStatus(QStringLiteral("Ready"));
        setEnabled(true);
        jobEnded(Result);
    });
}

JobWindow::~JobWindow()
{
    // The job is waited for first, so mark_, a member destroyed after this body, is not released
    // while the job runs. The busy cursor is then popped if it is still pushed.
    detachAndWait();
    setBusyCursor(false);
}

QPlainTextEdit* JobWindow::makeLog()
{
    memLog = new QPlainTextEdit(this);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memLog;
}

QString JobWindow::statusText() const
{
    return staMsg->panelText(0);
}

void JobWindow::setStatus(const QString& Text)
{
    staMsg->setPanelText(0, Text);
}

void JobWindow::setBusyCursor(bool On)
{
    // Qt stacks override cursors, so the flag keeps one push matched by one pop however often this
    // is called with the same value.
    if (On == busyCursor_) return;
    busyCursor_ = On;
    if (On) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void JobWindow::resetGauge()
{
    gauPrg->setRange(0, 100);
    gauPrg->setValue(0);
}

bool JobWindow::startJob(ui::JobFunction Job, const JobStart& Start)
{
    if (jobRunner()->running()) return false;
    // An empty maintenanceJob skips the mark. A refused mark starts nothing and leaves the window
    // untouched.
    if (!Start.maintenanceJob.isEmpty() && !markMaintenance(Start)) return false;
    setBusyCursor(true);
    setStatus(QStringLiteral("Preparing..."));
    setEnabled(false);
    log_.clear();
    if (memLog) memLog->clear();
    resetGauge();
    // The mark taken above is released when the runner does not start.
    if (jobRunner()->start(Start.options, std::move(Job))) return true;
    mark_.reset();
    return false;
}

bool JobWindow::markMaintenance(const JobStart& Start)
{
    // A db::Error from naming the database or taking the mark is shown as a warning, and the start
    // is refused.
    const QString workstation = Start.workstation.isEmpty() ? QSysInfo::machineHostName() : Start.workstation;
    try {
        const QString folder = db::Database::named(Start.options.databaseName).directory();
        mark_ = std::make_unique<db::MaintenanceMark>(folder, Start.maintenanceJob, workstation);
    } catch (const db::Error& e) {
        ui::showWarning(e.message());
        return false;
    }
    return true;
}

void JobWindow::jobBusy(bool On)
{
    setBusyCursor(On);
}

void JobWindow::appendLog(const QString& Line)
{
    log_ << Line;
    if (memLog) {
        memLog->appendPlainText(Line);
        memLog->verticalScrollBar()->setValue(memLog->verticalScrollBar()->maximum());
    }
}

void JobWindow::finishLastLine(const QString& Suffix)
{
    // lineDone may come before any line, so an empty one is added to finish. For example, Suffix
    // "." on an empty log gives the line "Done.".
    if (log_.isEmpty()) log_ << QString();
    log_.last() += QStringLiteral("Done") + Suffix;
    if (memLog) {
        // The whole text is rebuilt because the last line changed in place, which appendPlainText
        // cannot do.
        memLog->setPlainText(log_.join(QLatin1Char('\n')));
        memLog->verticalScrollBar()->setValue(memLog->verticalScrollBar()->maximum());
    }
}

}  // namespace ui
