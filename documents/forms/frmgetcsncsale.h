#pragma once
// TfrmGetcsncsale: "Get Creditors' Consignment Sales". Start extracts the
// company's sales of creditors' consignment stock into unnumbered
// creditors' consignment sales dated by the Doc. Date; the window closes
// when the job has ended.

#include "platform/ui/widgets/jobwindow.h"

class QPlainTextEdit;
class QPushButton;
namespace ui {
class DateEdit;
}

class TfrmGetcsncsale : public ui::JobWindow {
    Q_OBJECT
public:
    explicit TfrmGetcsncsale(int Tag = 0, QWidget* parent = nullptr);
    ui::DateEdit* datDocdate;
    QPlainTextEdit* memNote;
    QPushButton *cmdStart, *cmdCancel;
    void start();

protected:
    void jobEnded(const ui::JobResult& Result) override;
};
