/*
 * Opens the shared code detail window on locations, business types, industry codes or payment
 * types. CodeTableModule, read once in the constructor, chooses the table; the Tag chooses the
 * mode; FormModeText holds the kind's title for as long as the window lives.
 */
#include "masters/forms/frmareadet.h"

#include "core/globals.h"
#include "core/modulecodes.h"

// The add tags give Adding and the change tags give Changing; any other Tag opens the window for
// display only.
ui::FormMode TfrmAreadet::modeOfTag(int Tag)
{
    switch (Tag) {
    case mod::AddBusinessTypes: case mod::AddPaymentTypes: case 1000405: case mod::AddIndustryCodes: case mod::AddLocations: return ui::FormMode::Adding;
    case mod::ChangeBusinessTypes: case mod::ChangePaymentTypes: case 1000410: case mod::ChangeIndustryCodes: case mod::ChangeLocations: return ui::FormMode::Changing;
    default: return ui::FormMode::Displaying;
    }
}

TfrmAreadet::TfrmAreadet(int Tag, QWidget* parent)
    : CodeDetailForm(Tag, AreaKindOfModule(CodeTableModule), modeOfTag(Tag), parent)
{
    setObjectName(QStringLiteral("frmAreadet"));
    FormModeText = CodeKindTitle(kind());
}

TfrmAreadet::~TfrmAreadet() { FormModeText.clear(); }
