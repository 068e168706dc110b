#pragma once
// TfrmCosele ("Manage Company Names"): the company names the company list's
// entries link to. Add and Change open TfrmCoseled (Tag 5000205 / 5000210);
// Delete refuses the only name and a name in use before its access check.
// The Delete key in the grid runs Delete even while its button is disabled,
// so that the refusal says why.

#include "platform/ui/widgets/browseform.h"

class TfrmCosele : public ui::BrowseForm {
    Q_OBJECT
public:
    explicit TfrmCosele(QWidget* Parent = nullptr);

    void cmdAddClick(bool Change);
    void cmdDeleteClick();
    // Change with at least one name, Delete with more than one.
    void UpdateButtons();

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void done(int Result) override;

private:
    bool shown_ = false;
};
