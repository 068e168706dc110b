#include "masters/forms/frmspdet.h"

ui::FormMode TfrmSpdet::modeOfTag(int Tag)
{
    if (Tag == 1000105 || Tag == 1000680) return ui::FormMode::Adding;
    if (Tag == 1000110 || Tag == 1000685) return ui::FormMode::Changing;
    return ui::FormMode::Displaying;
}

TfrmSpdet::TfrmSpdet(int Tag, QWidget* parent)
    : CodeDetailForm(Tag, Tag >= 1000105 && Tag <= 1000115 ? CodeKind::Salesman : CodeKind::StockCategory,
                     modeOfTag(Tag), parent)
{
    setObjectName(QStringLiteral("frmSpdet"));
}
