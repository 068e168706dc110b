#pragma once
// TfrmFormed: the list of financial-statement formats with their add,
// change, display, delete, check, listing and statement printing.

#include "core/modulecodes.h"
#include "platform/ui/widgets/browseform.h"

class QPushButton;

namespace db {
class Query;
}

class TfrmFormed : public ui::BrowseForm {
    Q_OBJECT
public:
    explicit TfrmFormed(int Tag = mod::ManageFinancialStatementFormats, QWidget* parent = nullptr);
    ~TfrmFormed() override;

    QPushButton* cmdCheck() const { return cmdCheck_; }

    void cmdAddChangeDisplay(int ModuleCode);
    void cmdDeleteClick();
    // Checks the current format and stores what the check gives back; the
    // error count; -1 without a current row, for a format deleted meanwhile
    // (said) or a check whose text could not be stored (said).
    int checkCurrent(bool Interactive);
    void cmdCheckClick();
    void cmdListClick();
    void cmdPrintClick();

protected:
    void done(int result) override;

private:
    void tearDown();

    db::Query* query_ = nullptr;
    QPushButton* cmdCheck_;
    bool open_ = false;
};
