#pragma once
// TfrmAreadet ("Area Data"): adds, changes and displays a location, business
// type, industry code or payment type; CodeTableModule chooses the table,
// the Tag the mode.

#include "masters/forms/codedetailform.h"

class TfrmAreadet : public CodeDetailForm {
    Q_OBJECT
public:
    explicit TfrmAreadet(int Tag, QWidget* parent = nullptr);
    ~TfrmAreadet() override;
    static ui::FormMode modeOfTag(int Tag);
};
