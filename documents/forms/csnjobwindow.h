#pragma once
// What the windows of the three consignment jobs share: the job runner, the
// status panel and the gauge. The window is disabled, with the hourglass,
// while its job runs on the worker thread, and enabled again when the job
// has ended, whatever the outcome.

#include "platform/ui/jobrunner.h"

#include <QDialog>

class QProgressBar;
namespace ui {
class StatusBar;
}

class CsnJobWindow : public QDialog {
    Q_OBJECT
public:
    ui::JobRunner* trdSub;
    ui::StatusBar* staMsg;
    QProgressBar* gauPrg;

    QString statusText() const;
    bool jobRunning() const { return trdSub->running(); }
    void waitForJob() { trdSub->wait(); }

    // The window stays open while its job runs: the job cannot be stopped
    // part way, and its end is handled by the window (Esc, Close and the
    // window's close box do nothing until then).
    void done(int Result) override;

protected:
    explicit CsnJobWindow(QWidget* parent = nullptr);
    // Should the window still be destroyed while its job runs (the program
    // ending), the job is waited for with the window no longer listening.
    ~CsnJobWindow() override;
    void closeEvent(QCloseEvent* Event) override;
    bool startJob(ui::JobFunction Job, const ui::JobOptions& Options = ui::JobOptions{});
    // After the job has ended and its message was answered.
    virtual void jobEnded(const ui::JobResult& Result) = 0;
    void setStatus(const QString& Text);

private:
    void setBusyCursor(bool On);
    bool busyCursor_ = false;
};
