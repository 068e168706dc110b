#include "platform/ui/widgets/jobdialog.h"

#include <QCloseEvent>

namespace ui {

JobDialog::JobDialog(QWidget* parent) : Dialog(parent), runner_(new ui::JobRunner(this)) {}

JobDialog::~JobDialog()
{
    detachAndWait();
}

void JobDialog::detachAndWait()
{
    // The derived window is gone or going: none of the job's hand-overs may
    // reach it (its end handler would be a call into a destroyed object).
    runner_->disconnect();
    runner_->wait();
}

void JobDialog::done(int Result)
{
    if (runner_->running()) return;
    leaving(Result);
    QDialog::done(Result);
}

void JobDialog::leaving(int) {}

void JobDialog::closeEvent(QCloseEvent* Event)
{
    if (runner_->running()) {
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}

}  // namespace ui
