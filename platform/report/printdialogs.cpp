#include "platform/report/devices.h"

#include <QApplication>
#include <QPrintDialog>
#include <QProgressDialog>

#include <memory>

namespace report {

PrinterHooks standardPrinterHooks()
{
    auto progress = std::make_shared<std::unique_ptr<QProgressDialog>>();
    PrinterHooks hooks;
    hooks.printDialog = [](QPrinter& printer) {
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
        if (!*progress) return false;
        (*progress)->setValue(page);
        QApplication::processEvents();
        return (*progress)->wasCanceled();
    };
    hooks.cancelHide = [progress] { progress->reset(); };
    return hooks;
}

}  // namespace report
