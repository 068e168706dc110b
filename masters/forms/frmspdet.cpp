/*
 * Maps a Tag to the code kind and to the add, change or display mode that the shared code detail
 * form then runs in.
 */
#include "masters/forms/frmspdet.h"
#include "core/modulecodes.h"

ui::FormMode TfrmSpdet::modeOfTag(int Tag)
{
    if (Tag == mod::AddSalesmenData || Tag == mod::AddStockCategories) return ui::FormMode::Adding;
    if (Tag == mod::ChangeSalesmenData || Tag == mod::ChangeStockCategories) return ui::FormMode::Changing;
    return ui::FormMode::Displaying;
}

// Tags from AddSalesmenData to DisplaySalesmenData make a salesman form; every other Tag makes a
// stock category form.
TfrmSpdet::TfrmSpdet(int Tag, QWidget* parent)
    : CodeDetailForm(Tag, Tag >= mod::AddSalesmenData && Tag <= mod::DisplaySalesmenData ? CodeKind::Salesman : CodeKind::StockCategory,
                     modeOfTag(Tag), parent)
{
    setObjectName(QStringLiteral("frmSpdet"));
}
