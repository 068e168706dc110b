#pragma once
// TfrmSpdet ("Salesman Data"): adds, changes and displays a salesman (Tags
// 1000105, 1000110, 1000115) or a stock category (1000680 add, 1000685
// change, any other Tag displays).

#include "masters/forms/codedetailform.h"

class TfrmSpdet : public CodeDetailForm {
    Q_OBJECT
public:
    explicit TfrmSpdet(int Tag, QWidget* parent = nullptr);
    static ui::FormMode modeOfTag(int Tag);
};
