#pragma once
// What every window that runs a job on a worker thread shares: the job
// runner and the rule that the window stays open while its job runs. The job
// cannot be stopped part way and its end is handled by the window, so Esc,
// Close and the window's close box do nothing until it has ended. How the
// job's hand-overs are shown (status panel, gauge, log) is each window's own.

#include "platform/ui/jobrunner.h"
#include "platform/ui/widgets/dialog.h"


namespace ui {

class JobDialog : public Dialog {
    Q_OBJECT
public:
    bool jobRunning() const { return runner_->running(); }
    // Blocks until the running job has ended and the window has handled its
    // end (tests).
    void waitForJob() { runner_->wait(); }
    // The runner the window's job runs on (its hand-overs are signals).
    ui::JobRunner* jobRunner() const { return runner_; }

    // Refused while the job runs; otherwise leaving() and the dialog's close.
    void done(int Result) final;

protected:
    explicit JobDialog(QWidget* parent = nullptr);
    // Should the window still be destroyed while its job runs (the program
    // ending), the job is waited for with the window no longer listening.
    ~JobDialog() override;
    void closeEvent(QCloseEvent* Event) override;

    // What the window does on closing, once no job runs (it saves its boxes).
    virtual void leaving(int Result);

    // Waits for a running job with none of the runner's hand-overs reaching
    // the window or its parts any more. For a derived destructor whose
    // members must outlive the job; the base destructor does it otherwise.
    void detachAndWait();

private:
    ui::JobRunner* runner_;
};

}  // namespace ui
