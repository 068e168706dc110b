#pragma once
// The output devices. Each takes the laid-out pages one at a time:
// - TextDevice writes every item as a line, "page|band|element|x,y|wxh|
//   kind|text" (millimetres), for tests and for reading a run; a chart's
//   text is its series, axes and points (Chart::describe);
// - PdfDevice draws the pages into a PDF file (fonts embedded), each page
//   written out as it comes;
// - the PDF and Excel devices write their file under a hidden name beside
//   it and give it its name once whole (sys::OwnFileReplacement): a link
//   planted under the name is refused, never written through, and a failed
//   run leaves the file of the last one as it was;
// - ExcelDevice writes the laid-out rows as cells of one sheet of an .xlsx
//   file, numbers as numbers, dates as dates; a name ending ".xls" is written as ".xlsx"
//   (excelFileName), since the old format has no maintained writer; lines,
//   boxes, images and charts have no cells and are left out;
// - PrinterDevice draws on a QPrinter, after the print dialog when asked,
//   with a cancel dialog while it prints; both dialogs come through hooks;
// - PageListDevice keeps the pages, for a preview.

#include "platform/report/layout.h"

#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class QPainter;
class QPdfWriter;
class QPrinter;

namespace sys {
class OwnFileReplacement;
}

namespace report {

class TextDevice : public Device {
public:
    explicit TextDevice(QIODevice& out);
    void addPage(const Page& page) override;

    // One line of the text output.
    static QString itemLine(int page, const Item& item);

private:
    QIODevice& out_;
};

class PdfDevice : public Device {
public:
    explicit PdfDevice(const QString& fileName);
    ~PdfDevice() override;
    void begin(const Template& t, int pageCount) override;
    void addPage(const Page& page) override;
    void end() override;

private:
    QString fileName_;
    std::unique_ptr<sys::OwnFileReplacement> file_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    int pages_ = 0;
};

// The name the Excel device writes: "list.xls" becomes "list.xlsx" (the
// added letter in the case of the name's extension); other names are kept.
QString excelFileName(const QString& fileName);

class ExcelDevice : public Device {
public:
    explicit ExcelDevice(const QString& fileName);
    ~ExcelDevice() override;
    void begin(const Template& t, int pageCount) override;
    void addPage(const Page& page) override;
    void end() override;
    const QString& fileName() const { return fileName_; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QString fileName_;
};

// What a printer run asks of the user. printDialog shows the print dialog
// on the printer (false: the user cancelled); the cancel dialog is shown
// while pages print, told of each page, and asked whether to stop.
struct PrinterHooks {
    std::function<bool(QPrinter&)> printDialog;
    std::function<void(int pageCount)> cancelShow;
    std::function<bool(int page)> cancelRequested;  // after each page printed
    std::function<void()> cancelHide;
};
// The real dialogs (QPrintDialog and a progress dialog with Cancel).
PrinterHooks standardPrinterHooks();
// Stands in for the system's print dialog of the real hooks (tests answer
// it here: choose a printer or a PDF file on the printer, or cancel);
// empty puts the system's dialog back.
using PrintDialog = std::function<bool(QPrinter&)>;
void setPrintDialog(PrintDialog dialog);

class PrinterDevice : public Device {
public:
    PrinterDevice(QPrinter& printer, PrinterHooks hooks, bool showPrintDialog, bool showCancelDialog);
    ~PrinterDevice() override;
    // False when the user cancelled the print dialog: nothing prints.
    bool prepare(const Template& t);
    void begin(const Template& t, int pageCount) override;
    void addPage(const Page& page) override;
    void end() override;
    bool cancelled() const override { return cancelled_; }

private:
    QPrinter& printer_;
    PrinterHooks hooks_;
    bool printDialog_, cancelDialog_;
    std::unique_ptr<QPainter> painter_;
    int printed_ = 0;
    int pageCount_ = 0;
    bool cancelled_ = false;
};

class PageListDevice : public Device {
public:
    explicit PageListDevice(PageList& list) : list_(list) {}
    void begin(const Template& t, int pageCount) override;
    void addPage(const Page& page) override { list_.append(page); }

private:
    PageList& list_;
};

}  // namespace report
