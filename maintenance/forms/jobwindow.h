#pragma once
// What the windows of the long maintenance jobs share: the job runner that
// runs the job on its worker thread, the status panel, the gauge and, where
// the window has one, the log. The runner's hand-overs land here; the window
// stays disabled while its job runs and is restored when the job ends,
// whether it committed or not.

#include "platform/ui/jobrunner.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QPlainTextEdit;
class QProgressBar;

namespace ui {
class StatusBar;
}
namespace db {
class MaintenanceMark;
}

class JobWindow : public QDialog {
    Q_OBJECT
public:
    ui::JobRunner* trdSub;
    ui::StatusBar* staMsg;
    QProgressBar* gauPrg;
    QPlainTextEdit* memLog = nullptr;  // made by the windows that keep a log

    QString statusText() const;
    QStringList logLines() const { return log_; }
    bool jobRunning() const { return trdSub->running(); }
    // Blocks until the running job has ended and the window has handled its
    // end (tests).
    void waitForJob() { trdSub->wait(); }

    // The window stays open while its job runs: the job cannot be stopped
    // part way, and its end is handled by the window (Esc, Close and the
    // window's close box do nothing until then).
    void done(int Result) override;

protected:
    explicit JobWindow(QWidget* parent = nullptr);
    // Should the window still be destroyed while its job runs (the program
    // ending), the job is waited for with the window no longer listening.
    ~JobWindow() override;
    void closeEvent(QCloseEvent* Event) override;
    QPlainTextEdit* makeLog();
    // Starts Job on the worker (false while one runs). The window is
    // disabled, the log cleared, the gauge reset and "Preparing..." shown
    // before the worker starts.
    bool startJob(ui::JobFunction Job);
    // For a job that rewrites the company wholesale: marks the company
    // folder as under maintenance by Job on this workstation until the job
    // has ended (released before jobEnded). False, with the refusal shown,
    // when another workstation holds the mark; then nothing may start.
    bool markMaintenance(const QString& Job);
    // After the job has ended (committed, failed or locked) and any message
    // box has been answered; the window is enabled again.
    virtual void jobEnded(const ui::JobResult& Result) = 0;
    // A committed job's finish, before its information box.
    virtual void jobFinishing(const QString& Text);
    // The job's busy sign; the hourglass unless the window shows another.
    virtual void jobBusy(bool On);
    void setStatus(const QString& Text);
    void setBusyCursor(bool On);

private:
    void appendLog(const QString& Line);
    void finishLastLine(const QString& Suffix);
    QStringList log_;
    bool busyCursor_ = false;
    std::unique_ptr<db::MaintenanceMark> mark_;
};
