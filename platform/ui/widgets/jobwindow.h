#pragma once
// What the windows of the long jobs share (rebuild, cost refresh, year-end
// closing, the consignment jobs, the claims runs): beside the job runner and
// the close refusal of every job window, the status panel, the gauge and,
// where the window has one, the log. The runner's hand-overs land here; the
// window stays disabled, with the hourglass, while its job runs and is
// restored when the job ends, whatever the outcome.

#include "platform/ui/jobrunner.h"
#include "platform/ui/widgets/jobdialog.h"

#include <QStringList>

#include <memory>

class QPlainTextEdit;
class QProgressBar;

namespace db {
class MaintenanceMark;
}

namespace ui {

class StatusBar;

// How a window starts its job.
struct JobStart {
    JobOptions options;
    // A job that rewrites the company wholesale names itself here ("The
    // ledger rebuild"): the company folder is marked as under maintenance by
    // it on Workstation (the host name when empty) from before the job
    // starts until it has ended (released before jobEnded). When another
    // workstation holds the mark its refusal is shown and nothing starts.
    QString maintenanceJob;
    QString workstation;
};

class JobWindow : public JobDialog {
    Q_OBJECT
public:
    // What the status panel shows while a committed job's closing message
    // is up: the job's last text, or "Completed".
    enum class FinishStatus { JobText, Completed };

    ui::StatusBar* staMsg;
    QProgressBar* gauPrg;
    QPlainTextEdit* memLog = nullptr;  // made by the windows that keep a log

    QString statusText() const;
    QStringList logLines() const { return log_; }

protected:
    explicit JobWindow(QWidget* parent = nullptr, FinishStatus Finish = FinishStatus::JobText);
    // The job is waited for (as the base does) before the maintenance mark
    // goes: the mark holds until the job has ended.
    ~JobWindow() override;
    QPlainTextEdit* makeLog();
    // Starts Job on the worker (false while one runs, or when the
    // maintenance mark is refused). The window is disabled, the log cleared,
    // the gauge reset and "Preparing..." shown before the worker starts.
    bool startJob(ui::JobFunction Job, const JobStart& Start = JobStart{});
    // After the job has ended (committed, failed or locked) and any message
    // box has been answered; the window is enabled again, its gauge back to
    // 0 and its status "Ready".
    virtual void jobEnded(const ui::JobResult& Result) = 0;
    // The job's busy sign; the hourglass unless the window shows another.
    virtual void jobBusy(bool On);
    void setStatus(const QString& Text);
    void setBusyCursor(bool On);

private:
    bool markMaintenance(const JobStart& Start);
    void appendLog(const QString& Line);
    void finishLastLine(const QString& Suffix);
    void resetGauge();
    QStringList log_;
    bool busyCursor_ = false;
    std::unique_ptr<db::MaintenanceMark> mark_;
};

}  // namespace ui
