#pragma once
// TfrmChqform: one cheque as it will be printed; the user inserts the blank
// cheque whose number is shown and writes it, skips it or stops the run.

#include "ledger/cheques.h"
#include "platform/ui/widgets/dialog.h"

class QLabel;
class QPushButton;

class TfrmChqform : public ui::Dialog {
    Q_OBJECT
public:
    // The result of "S&kip" (Write gives Accepted, Cancel Rejected).
    static constexpr int Skipped = 3;

    // The cheque being written, set by the writing window while the form is
    // open; without it the form shows blank texts. Write prints and records
    // the cheque while the form stays up; without it Write only answers.
    struct Cheque {
        ChequeBank bank{};
        ChequeRow row{};
        QString number{};
        ChequeWriter write{};
    };
    static const Cheque* current;

    explicit TfrmChqform(QWidget* parent = nullptr);

    QLabel* text(const char* Name) const;
    QPushButton* cmdWrite() const { return cmdWrite_; }
    QPushButton* cmdSkip() const { return cmdSkip_; }

private:
    void cmdWriteClick();

    QPushButton* cmdWrite_;
    QPushButton* cmdSkip_;
    QPushButton* cmdCancel_;
};
