/*
 * Registers the warranty, claim, payment map and expense windows, each under its class name, so
 * the shared window registry can open them by name. Most entries use the common showForm helper.
 * The two detail forms that take a list to work on get handlers of their own, which create that
 * list locally.
 */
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

// The windows of warranties, expense claims, their payments and limits.
void RegisterClaimForms(ui::WindowRegistry& Registry)
{
    Registry.add(QStringLiteral("TfrmWbrow"), &ui::showForm<TfrmWbrow>);
    Registry.add(QStringLiteral("TfrmExcdet"), &ui::showForm<TfrmExcdet>);
    Registry.add(QStringLiteral("TfrmWcdet"), &ui::showForm<TfrmWcdet>);
    Registry.add(QStringLiteral("TfrmWdet"), &ui::showForm<TfrmWdet>);
    Registry.add(QStringLiteral("TfrmGenwcbill"), &ui::showForm<TfrmGenwcbill>);
    Registry.add(QStringLiteral("TfrmWcbill"), &ui::showForm<TfrmWcbill>);
    Registry.add(QStringLiteral("TfrmPaymap"), &ui::showForm<TfrmPaymap>);
    Registry.add(QStringLiteral("TfrmPaymapdet"), &ui::showForm<TfrmPaymapdet>);
    // A request without a tag opens the form with tag 0, and only a non-empty caption replaces the
    // window title. exec shows the form modally and returns its result; the local list is dropped
    // as soon as exec returns.
    Registry.add(QStringLiteral("TfrmPaymapdet2"), [](const ui::WindowRequest& r) {
        // Opened on its own, the dates form works on a list of its own.
        QVector<PaymapDate> dates;
        TfrmPaymapdet2 form(r.tag.value_or(0), &dates, -1);
        if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
        return form.exec();
    });
    Registry.add(QStringLiteral("TfrmExverify"), &ui::showForm<TfrmExverify>);
    Registry.add(QStringLiteral("TfrmExpost"), &ui::showForm<TfrmExpost>);
    Registry.add(QStringLiteral("TfrmExdate"), &ui::showForm<TfrmExdate>);
    Registry.add(QStringLiteral("TfrmExbrow"), &ui::showForm<TfrmExbrow>);
    Registry.add(QStringLiteral("TfrmExlimitdet"), &ui::showForm<TfrmExlimitdet>);
    Registry.add(QStringLiteral("TfrmItem2invb"), &ui::showForm<TfrmItem2invb>);
    Registry.add(QStringLiteral("TfrmExcdet2"), [](const ui::WindowRequest& r) {
        // Opened on its own, the line form works on a list of its own.
        QVector<ExClaimLine> lines;
        // As above: tag 0 when the request carries none, the caption used only if non-empty, and
        // the lines discarded once exec returns.
        TfrmExcdet2 form(r.tag.value_or(0), 0, &lines, -1);
        if (!r.caption.isEmpty()) form.setWindowTitle(r.caption);
        return form.exec();
    });
}
