#include "platform/report/devices.h"

#include "platform/report/sheetcolumns.h"
#include "platform/sys/ownfiles.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace report {

namespace {

QPageLayout pageLayout(const PageSetup& p)
{
    // A landscape page is described upright (its short side across) and
    // turned, as printers expect, however the template wrote its measures;
    // margins are the template's business.
    const QSizeF upright = p.landscape ? QSizeF(p.pageHeight(), p.pageWidth()) : QSizeF(p.width, p.height);
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter),
                       p.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Qt's PDF writer (also behind the printer, which spools PDF) compresses
// each page through two scratch buffers of 10 MB. With glibc's defaults those
// are handed back to the kernel when the page is done and mapped afresh for
// the next, which costs several times the drawing of a page of few lines.
// Keeping blocks of that size in the heap, and the heap's free top up to
// twice that, lets every page reuse the same memory; only the bytes a page
// actually writes are ever touched, so the resident size does not grow.
void keepPageBuffersInHeap()
{
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

QString mm(double v)
{
    return QString::number(v, 'f', 1);
}

}  // namespace

// ---- text

TextDevice::TextDevice(QIODevice& out) : out_(out) {}

QString TextDevice::itemLine(int page, const Item& it)
{
    static const char* const kinds[] = {"text", "line", "box", "image", "chart"};
    QString text = it.kind == ItemKind::Image                ? QFileInfo(it.imageFile).fileName()
                   : it.kind == ItemKind::Chart && it.chart ? it.chart->describe()
                                                            : it.text();
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QStringLiteral("%1|%2|%3|%4,%5|%6x%7|%8|%9")
        .arg(page)
        .arg(it.band, it.name, mm(it.rect.x()), mm(it.rect.y()), mm(it.rect.width()), mm(it.rect.height()),
             QLatin1String(kinds[static_cast<int>(it.kind)]), text);
}

void TextDevice::addPage(const Page& page)
{
    QByteArray block;
    for (const Item& it : page.items) {
        block += itemLine(page.number, it).toUtf8();
        block += '\n';
    }
    if (out_.write(block) != block.size()) throw OutputError("The report text could not be written");
}

// ---- PDF

PdfDevice::PdfDevice(const QString& fileName) : fileName_(fileName) {}

PdfDevice::~PdfDevice()
{
    if (painter_ && painter_->isActive()) painter_->end();
}

void PdfDevice::begin(const Template& t, int)
{
    keepPageBuffersInHeap();
    file_ = std::make_unique<sys::OwnFileReplacement>(fileName_);
    if (!file_->open()) throw OutputError(("File " + fileName_ + " could not be created: " + file_->problem()).toStdString());
    writer_ = std::make_unique<QPdfWriter>(&file_->device());
    writer_->setResolution(1200);
    writer_->setCreator(QStringLiteral("VELTA Ledgro+"));
    writer_->setTitle(t.name);
    writer_->setPageLayout(pageLayout(t.page));
    painter_ = std::make_unique<QPainter>();
    pages_ = 0;
}

void PdfDevice::addPage(const Page& page)
{
    if (pages_ == 0) {
        if (!painter_->begin(writer_.get())) {
            throw OutputError(("File " + fileName_ + " could not be created").toStdString());
        }
    } else if (!writer_->newPage()) {
        throw OutputError(("File " + fileName_ + " could not be written").toStdString());
    }
    paintPage(*painter_, page);
    ++pages_;
}

void PdfDevice::end()
{
    if (painter_ && painter_->isActive() && !painter_->end()) {
        throw OutputError(("File " + fileName_ + " could not be written").toStdString());
    }
    painter_.reset();
    writer_.reset();
    // A run without pages makes no file.
    if (pages_ > 0 && file_ && !file_->commit()) {
        throw OutputError(("File " + fileName_ + " could not be written: " + file_->problem()).toStdString());
    }
    file_.reset();
}

// ---- Excel

QString excelFileName(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) != 0) return fileName;
    return fileName + (suffix == suffix.toUpper() ? QLatin1Char('X') : QLatin1Char('x'));
}

struct ExcelDevice::Impl {
    std::unique_ptr<sys::OwnFileReplacement> file;
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    QVector<double> stops;  // from the left margin
    double left = 0;
    std::map<QString, lxw_format*> formats;
    lxw_row_t row = 0;
    int pages = 0;

    lxw_format* numberFormat(const QString& picture)
    {
        auto it = formats.find(picture);
        if (it != formats.end()) return it->second;
        lxw_format* f = nullptr;
        if (!picture.isEmpty()) {
            // Our pictures read as Excel's, but for the thousands mark,
            // which Excel wants as "#,##0".
            QString excel = picture;
            excel.replace(QLatin1String("#,0"), QLatin1String("#,##0"));
            f = workbook_add_format(book);
            format_set_num_format(f, excel.toUtf8().constData());
        }
        formats.emplace(picture, f);
        return f;
    }

    lxw_format* dateFormat(const QString& picture)
    {
        // Our date pictures read as Excel's ("dd/mm/yyyy", "d mmm yyyy").
        const QString key = QStringLiteral("date:") + (picture.isEmpty() ? QStringLiteral("dd/mm/yyyy") : picture);
        auto it = formats.find(key);
        if (it != formats.end()) return it->second;
        lxw_format* f = workbook_add_format(book);
        format_set_num_format(f, key.mid(5).toUtf8().constData());
        formats.emplace(key, f);
        return f;
    }

    lxw_col_t column(double x) const { return static_cast<lxw_col_t>(columnAt(stops, x)); }
};

ExcelDevice::ExcelDevice(const QString& fileName) : d(std::make_unique<Impl>()), fileName_(excelFileName(fileName)) {}

ExcelDevice::~ExcelDevice()
{
    if (d->book) workbook_close(d->book);
}

void ExcelDevice::begin(const Template& t, int)
{
    lxw_workbook_options options = {};
    // Rows go to disk as they are written, so a long report does not
    // collect in memory.
    options.constant_memory = LXW_TRUE;
    d->file = std::make_unique<sys::OwnFileReplacement>(fileName_);
    if (!d->file->open()) throw OutputError(("File " + fileName_ + " could not be created: " + d->file->problem()).toStdString());
    // The library opens its file by name: it writes the working file itself.
    const QByteArray name = QFile::encodeName(d->file->deviceName());
    d->book = workbook_new_opt(name.constData(), &options);
    if (!d->book) throw OutputError(("File " + fileName_ + " could not be created").toStdString());
    d->sheet = workbook_add_worksheet(d->book, nullptr);
    d->stops = t.columnStops();
    d->left = t.page.left;
    // Columns as wide as the distance to the next one (about 2 mm a
    // character).
    for (int i = 0; i < d->stops.size(); ++i) {
        const double next = i + 1 < d->stops.size() ? d->stops[i + 1] : t.page.pageWidth() - t.page.left - t.page.right;
        worksheet_set_column(d->sheet, i, i, std::max(2.0, (next - d->stops[i]) / 2.0), nullptr);
    }
    d->row = 0;
    d->pages = 0;
}

void ExcelDevice::addPage(const Page& page)
{
    ++d->pages;
    // A sheet has no pages: the page header is written once, page footers
    // (page numbers, page totals) not at all.
    std::vector<const Item*> items;
    for (const Item& it : page.items) {
        if (it.kind != ItemKind::Text || it.band == QLatin1String("pageFooter") || it.repeated) continue;
        if (d->pages > 1 && it.band == QLatin1String("pageHeader")) continue;
        items.push_back(&it);
    }
    auto rowKey = [](const Item* it) { return std::make_pair(it->bandSeq, std::lround(it->rect.top() * 2)); };
    std::stable_sort(items.begin(), items.end(), [&](const Item* a, const Item* b) {
        return rowKey(a) != rowKey(b) ? rowKey(a) < rowKey(b) : a->rect.left() < b->rect.left();
    });
    size_t i = 0;
    while (i < items.size()) {
        size_t j = i;
        // The pieces of a heading ("Up To" "30" "Days") have no column
        // stops of their own: they fall in their first piece's column and
        // share its cell.
        // A piece is known by the gap before it (half a millimetre or
        // less), whatever columns other bands make in between.
        std::map<lxw_col_t, std::vector<const Item*>> cells;
        const Item* before = nullptr;
        lxw_col_t beforeCol = 0;
        while (j < items.size() && rowKey(items[j]) == rowKey(items[i])) {
            const Item* it = items[j];
            const double gap = before ? it->rect.left() - before->rect.right() : -1;
            const bool piece = before && gap > 0.05 && gap <= 0.55 && !it->number && !it->date && !before->number && !before->date;
            const lxw_col_t col = piece ? beforeCol : d->column(it->rect.left() - d->left);
            cells[col].push_back(it);
            before = it;
            beforeCol = col;
            ++j;
        }
        bool wrote = false;
        for (auto& [col, list] : cells) {
            if (list.size() == 1 && list.front()->number) {
                worksheet_write_number(d->sheet, d->row, col, *list.front()->number, d->numberFormat(list.front()->format));
                wrote = true;
                continue;
            }
            if (list.size() == 1 && list.front()->date) {
                // A date cell, so that the sheet sorts and filters by it.
                const QDate day = *list.front()->date;
                lxw_datetime when = {day.year(), day.month(), day.day(), 0, 0, 0};
                worksheet_write_datetime(d->sheet, d->row, col, &when, d->dateFormat(list.front()->format));
                wrote = true;
                continue;
            }
            QStringList texts;
            for (const Item* it : list) {
                // The whole value, however its box cut it on the page.
                QString t = it->whole.isNull() ? it->lines.join(QLatin1Char(' ')) : it->whole;
                t.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
                t = t.trimmed();
                if (!t.isEmpty()) texts << t;
            }
            if (texts.isEmpty()) continue;
            worksheet_write_string(d->sheet, d->row, col, texts.join(QLatin1Char(' ')).toUtf8().constData(), nullptr);
            wrote = true;
        }
        if (wrote) ++d->row;
        i = j;
    }
}

void ExcelDevice::end()
{
    if (!d->book) return;
    const lxw_error err = workbook_close(d->book);
    d->book = nullptr;
    if (err != LXW_NO_ERROR) {
        throw OutputError(("File " + fileName_ + " could not be written: " + lxw_strerror(err)).toStdString());
    }
    if (!d->file->commit()) throw OutputError(("File " + fileName_ + " could not be written: " + d->file->problem()).toStdString());
    d->file.reset();
}

// ---- printer

PrinterDevice::PrinterDevice(QPrinter& printer, PrinterHooks hooks, bool showPrintDialog, bool showCancelDialog)
    : printer_(printer), hooks_(std::move(hooks)), printDialog_(showPrintDialog), cancelDialog_(showCancelDialog)
{
}

PrinterDevice::~PrinterDevice()
{
    if (painter_ && painter_->isActive()) painter_->end();
}

bool PrinterDevice::prepare(const Template& t)
{
    printer_.setPageLayout(pageLayout(t.page));
    printer_.setFullPage(true);
    printer_.setDocName(t.name);
    // Where no printer is set up (common on a Linux desktop), printing
    // straight to it can only fail: the print dialog is shown instead, so
    // the user can choose a printer or a PDF file.
    // (Qt gives a machine without printers a PDF printer with no file.)
    const bool noPrinter = !printer_.isValid()
        || (printer_.outputFormat() == QPrinter::PdfFormat && printer_.outputFileName().isEmpty());
    const bool ask = printDialog_ || noPrinter;
    if (ask && hooks_.printDialog) return hooks_.printDialog(printer_);
    return true;
}

void PrinterDevice::begin(const Template& t, int pageCount)
{
    keepPageBuffersInHeap();
    painter_ = std::make_unique<QPainter>();
    printed_ = 0;
    pageCount_ = pageCount;
    cancelled_ = false;
    if (cancelDialog_ && hooks_.cancelShow) hooks_.cancelShow(pageCount);
}

void PrinterDevice::addPage(const Page& page)
{
    // Pages outside the range chosen in the print dialog are laid out but
    // not printed.
    const int from = printer_.fromPage(), to = printer_.toPage();
    if (from > 0 && (page.number < from || (to > 0 && page.number > to))) return;
    if (printed_ == 0) {
        if (!painter_->begin(&printer_)) throw OutputError("The printer could not be opened");
    } else if (!printer_.newPage()) {
        throw OutputError("The printer could not start a new page");
    }
    paintPage(*painter_, page);
    ++printed_;
    if (cancelDialog_ && hooks_.cancelRequested && hooks_.cancelRequested(page.number)) {
        cancelled_ = true;
        printer_.abort();
    }
}

void PrinterDevice::end()
{
    if (painter_ && painter_->isActive()) painter_->end();
    painter_.reset();
    if (cancelDialog_ && hooks_.cancelHide) hooks_.cancelHide();
}

// ---- page list

void PageListDevice::begin(const Template& t, int)
{
    list_.clear();
    list_.setPageSetup(t.page);
}

}  // namespace report
