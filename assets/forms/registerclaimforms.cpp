#include "assets/forms/registerassetforms_p.h"

#include "assets/forms/frmexclaims.h"
#include "assets/forms/frmexjobs.h"
#include "assets/forms/frmexlimits.h"
#include "assets/forms/frmexverify.h"
#include "assets/forms/frmitem2invb.h"
#include "assets/forms/frmpaymap.h"
#include "assets/forms/frmwbrow.h"
#include "assets/forms/frmwcbill.h"
#include "assets/forms/frmwcdet.h"
#include "assets/forms/frmwdet.h"
#include "platform/ui/registry.h"

namespace {

template <typename Form>
void addForm(ui::WindowRegistry& Registry, const char* FormClass)
{
    Registry.add(QString::fromLatin1(FormClass), [](const ui::WindowRequest& r) {
        Form form(r.tag.value_or(0));
        if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
        return form.exec();
    });
}

}  // namespace

// The windows of warranties, expense claims, their payments and limits.
void RegisterClaimForms(ui::WindowRegistry& Registry)
{
    addForm<TfrmWbrow>(Registry, "TfrmWbrow");
    addForm<TfrmExcdet>(Registry, "TfrmExcdet");
    addForm<TfrmWcdet>(Registry, "TfrmWcdet");
    addForm<TfrmWdet>(Registry, "TfrmWdet");
    addForm<TfrmGenwcbill>(Registry, "TfrmGenwcbill");
    addForm<TfrmWcbill>(Registry, "TfrmWcbill");
    addForm<TfrmPaymap>(Registry, "TfrmPaymap");
    addForm<TfrmPaymapdet>(Registry, "TfrmPaymapdet");
    Registry.add(QStringLiteral("TfrmPaymapdet2"), [](const ui::WindowRequest& r) {
        // Opened on its own, the dates form works on a list of its own.
        QVector<PaymapDate> dates;
        TfrmPaymapdet2 form(r.tag.value_or(0), &dates, -1);
        if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
        return form.exec();
    });
    addForm<TfrmExverify>(Registry, "TfrmExverify");
    addForm<TfrmExpost>(Registry, "TfrmExpost");
    addForm<TfrmExdate>(Registry, "TfrmExdate");
    addForm<TfrmExbrow>(Registry, "TfrmExbrow");
    addForm<TfrmExlimitdet>(Registry, "TfrmExlimitdet");
    addForm<TfrmItem2invb>(Registry, "TfrmItem2invb");
    Registry.add(QStringLiteral("TfrmExcdet2"), [](const ui::WindowRequest& r) {
        // Opened on its own, the line form works on a list of its own.
        QVector<ExClaimLine> lines;
        TfrmExcdet2 form(r.tag.value_or(0), 0, &lines, -1);
        if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
        return form.exec();
    });
}
