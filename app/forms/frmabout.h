#pragma once
// TfrmAbout ("About This Program"): the start-up splash (Tag 0), whose
// status line shows the start-up's progress and whose gauge the table check
// drives, and the about box (Tag 1), which shows the open company's name.

#include "platform/ui/widgets/dialog.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;

class TfrmAbout : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmAbout(int Tag, QWidget* Parent = nullptr);
    ~TfrmAbout() override;

    int tag() const { return tag_; }
    // The splash's status line, repainted at once.
    void setStatus(const QString& Text);
    // The gauge: shown with the window 17 pixels taller, or hidden with it
    // shorter again; its position in percent.
    void showGauge(bool Visible);
    void setGauge(int Percent);

    QLabel* lblVersion = nullptr;
    QLabel* lblCompanyName = nullptr;
    QProgressBar* gauPrg = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void FormActivate();

    int tag_ = 0;
    QPlainTextEdit* memo_ = nullptr;
};

// The instance in use (the splash, or the about box while it is open).
extern TfrmAbout* frmAbout;
