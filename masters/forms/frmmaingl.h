#pragma once
// TfrmMaingl: the chart of accounts ("Manage General Ledger Codes"), or with
// Tag 2003000 the bank accounts for cheque writing ("Manage Bank Accounts").

#include "platform/ui/widgets/browseform.h"

class QPushButton;

class TfrmMaingl : public ui::BrowseForm {
public:
    explicit TfrmMaingl(int Tag, QWidget* parent = nullptr);
    ~TfrmMaingl() override;

    bool bankMode() const { return bank_; }
    QPushButton* cmdSample() const { return cmdSample_; }
    void cmdSampleClick();

private:
    void openDetail(int moduleCode);
    void deleteGlCode();
    void deleteBank();

    bool bank_;
    QPushButton* cmdSample_ = nullptr;
    QString queries_;
    bool openedBanks_ = false;
};
