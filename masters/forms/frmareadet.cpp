#include "masters/forms/frmareadet.h"

#include "core/globals.h"

ui::FormMode TfrmAreadet::modeOfTag(int Tag)
{
    switch (Tag) {
    case 1000205: case 1000305: case 1000405: case 1000455: case 1000505: return ui::FormMode::Adding;
    case 1000210: case 1000310: case 1000410: case 1000460: case 1000510: return ui::FormMode::Changing;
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
