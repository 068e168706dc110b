/*
 * Printer hooks are built here around the system print dialog and a progress dialog.
 * setPrintDialog can put a different print dialog in place of the system one. The three cancel
 * hooks share one progress dialog through a shared pointer. cancelShow creates the dialog,
 * cancelRequested updates it, and cancelHide destroys it.
 */
#include "platform/report/devices.h"

#include <QApplication>
#include <QPrintDialog>
#include <QProgressDialog>

#include <memory>

namespace report {

namespace {
PrintDialog& printDialogSlot()
{
    static PrintDialog dialog;
    return dialog;
}
}  // namespace

void setPrintDialog(PrintDialog dialog)
{
    printDialogSlot() = std::move(dialog);
}

PrinterHooks standardPrinterHooks()
{
    auto progress = std::make_shared<std::unique_ptr<QProgressDialog>>();
    PrinterHooks hooks;
    hooks.printDialog = [](QPrinter& printer) {
        // A registered dialog, once set, is used in place of the system one.
        if (printDialogSlot()) return printDialogSlot()(printer);
        // The system's dialog lists the printers and "Print to File (PDF)".
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted;
    };
    hooks.cancelShow = [progress](int pageCount) {
        *progress = std::make_unique<QProgressDialog>(QStringLiteral("Printing..."), QStringLiteral("Cancel"), 0,
                                                       pageCount, QApplication::activeWindow());
        (*progress)->setWindowModality(Qt::WindowModal);
        (*progress)->setMinimumDuration(0);
        (*progress)->setValue(0);
    };
    hooks.cancelRequested = [progress](int page) {
        // If no progress dialog was shown, printing is never treated as cancelled.
        if (!*progress) return false;
        (*progress)->setValue(page);
        // Processing events here lets the Cancel click register before wasCanceled is read.
        QApplication::processEvents();
        return (*progress)->wasCanceled();
    };
    hooks.cancelHide = [progress] { progress->reset(); };
    return hooks;
}

}  // namespace report
