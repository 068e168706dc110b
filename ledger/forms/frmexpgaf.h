#pragma once
// TfrmExpgaf: exports the GST audit file of a taxable period and lists the
// written file through the report "repGAF.rtm".

#include "platform/ui/widgets/dialog.h"

#include <memory>

class QCloseEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

struct GafResult;
namespace ui {
class DateEdit;
class JobRunner;
struct JobResult;
class StatusBar;
}  // namespace ui

class TfrmExpgaf : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmExpgaf(QWidget* parent = nullptr);

    ui::DateEdit* datStarting() const { return datStarting_; }
    ui::DateEdit* datEnding() const { return datEnding_; }
    QLineEdit* edtGafdir() const { return edtGafdir_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdPrint() const { return cmdPrint_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    QLabel* lblNote() const { return lblNote_; }
    QString statusText() const;
    ui::StatusBar* staBar() const { return staBar_; }

    void datStartingExit();
    void datEndingExit();
    void edtGafdirExit();
    // Export runs on the window's job runner: the window is disabled and
    // refuses to close until it has ended.
    void cmdOKClick();
    void cmdPrintClick();
    bool exporting() const;
    // Blocks until a running export has ended and its end has been handled
    // (tests).
    void waitForExport();

protected:
    void done(int Result) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void checkDates(bool StartLeft);
    void markField(QWidget* Field, const QString& Message);
    void setStatus(const QString& Text);
    // Vie&w/Print and its note follow the last export.
    void showPrintState();

    ui::DateEdit* datStarting_;
    ui::DateEdit* datEnding_;
    QLabel* lblFilename_;
    QLineEdit* edtGafdir_;
    QPushButton* cmdOK_;
    QPushButton* cmdPrint_;
    QPushButton* cmdCancel_;
    QLabel* lblNote_;
    ui::StatusBar* staBar_;
    QProgressBar* prgBar_;
    QList<QWidget*> invalid_;
    bool exported_ = false;  // an export succeeded since the dialog opened
    QString filePath_;       // the file of the last export
    ui::JobRunner* runner_;
    std::shared_ptr<GafResult> result_;  // the running export's, read once it has ended
    void exportEnded(const ui::JobResult& Job);
};
