#pragma once
// TfrmFormat ("Report Format Access Control"): the report-format access
// prompt. Enter compares the typed code with FormatPassword (letter case
// counts) and sets FormatAccessGranted to the answer, so a right code admits
// the user to the report designer for the rest of the run and a wrong one
// leaves it refused; Esc closes the prompt without a change. ShowFormatAccess
// opens it through the window kit with the caller's caption.

#include "platform/ui/widgets/dialog.h"

class QLabel;
class QLineEdit;

namespace ui {
class QtWindowKit;
}

class TfrmFormat : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmFormat(QWidget* Parent = nullptr);

    QLabel* lblFormatpassword = nullptr;
    QLineEdit* edtFormatpassword = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void edtFormatpasswordEnter();
};

// The prompt in the window kit, for ShowFormatAccess.
void RegisterFormatAccessForm(ui::QtWindowKit& Kit);
