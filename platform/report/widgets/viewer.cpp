/*
 * Lays a report's pages out into a page list, keeps a 0-based index of the page shown, and turns
 * the zoom setting into pixels per millimetre, which sizes the scroll bars and scales the painting
 * of that one page. Every page move ends in pageMoved(), which repaints, updates the status text
 * and emits pageChanged. Printing sends the same kept pages to a PrinterDevice page by page. While
 * it runs, busy_ holds off the page status texts, and cancelRequested_ (set by cancel()) stops the
 * loop after the current page.
 */
#include "platform/report/widgets/viewer.h"

#include "platform/report/report.h"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace report {

namespace {
// The same margin is used by the fit-to-box zooms, the scroll ranges and the painting, so all
// three agree on where the page sits.
constexpr int kMargin = 10;  // pixels of background around the page
}

Viewer::Viewer(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShadow(QFrame::Sunken);
    setFrameShape(QFrame::Panel);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

Viewer::~Viewer() = default;

void Viewer::setReport(Report* report)
{
    report_ = report;
    refresh();
}

void Viewer::setPages(const PageList& pages)
{
    pages_ = pages;
    // Keeps the index inside the new list. For example, index 4 with a new list of 3 pages becomes
    // 2, and an empty list gives max(0, -1) = 0.
    current_ = std::min(current_, std::max(0, pages_.pageCount() - 1));
    updateScrollBars();
    pageMoved();
}

void Viewer::refresh()
{
    // With no report, the viewer is left with no pages and the status "No pages".
    pages_.clear();
    current_ = 0;
    if (report_) {
        // The page setup is set before rendering because pixelsPerMm() and the scroll ranges read
        // the page size from it.
        pages_.setPageSetup(report_->templ().page);
        report_->renderPages(pages_);
    }
    updateScrollBars();
    pageMoved();
}

void Viewer::firstPage()
{
    gotoPage(1);
}

void Viewer::priorPage()
{
    // From index 2 (page 3), this asks for page 2. On the first page it asks for page 0, which
    // gotoPage clamps back to page 1.
    gotoPage(current_);  // current_ is the 0-based index: the page before
}

void Viewer::nextPage()
{
    // From index 2 (page 3), this asks for page 4. Past the last page, gotoPage clamps the request
    // to the last page.
    gotoPage(current_ + 2);
}

void Viewer::lastPage()
{
    gotoPage(pageCount());
}

void Viewer::gotoPage(int number)
{
    if (pageCount() == 0) return;
    // Clamps the request to the report's ends. With 5 pages, 0 gives index 0 and 9 gives index 4.
    const int index = std::clamp(number, 1, pageCount()) - 1;
    // Staying on the same page still repaints and re-emits, but keeps the scroll position.
    if (index == current_) {
        pageMoved();
        return;
    }
    current_ = index;
    // A different page is shown from its top.
    verticalScrollBar()->setValue(0);
    pageMoved();
}

void Viewer::pageMoved()
{
    viewport()->update();
    // While printing, the "Printing page" texts stay; they are not replaced by the page number.
    if (!busy_) {
        setStatus(pageCount() ? QStringLiteral("Page %1 of %2").arg(currentPage()).arg(pageCount())
                              : QStringLiteral("No pages"));
    }
    emit pageChanged();
}

void Viewer::setZoomSetting(ZoomSetting setting)
{
    zoom_ = setting;
    if (setting == ZoomSetting::Percent100) percent_ = 100;
    updateScrollBars();
    viewport()->update();
}

void Viewer::setZoomPercentage(int percent)
{
    percent_ = std::clamp(percent, 10, 999);
    zoom_ = ZoomSetting::Percentage;
    updateScrollBars();
    viewport()->update();
}

double Viewer::pixelsPerMm() const
{
    // Pixels per millimetre at 100 %. For example, 96 dpi gives 3.78.
    const double at100 = logicalDpiX() / 25.4;
    const PageSetup& ps = pages_.pageSetup();
    const QSize box = viewport()->size();
    switch (zoom_) {
    case ZoomSetting::WholePage:
        // Fits the smaller of the two ratios. For a box of 820 by 600 and a 210 by 297 mm page,
        // the width gives 800/210 = 3.81 and the height 580/297 = 1.95, so 1.95 is used. The 0.01
        // floor keeps the scale positive when the box is smaller than the margins.
        return std::max(0.01, std::min((box.width() - 2.0 * kMargin) / ps.pageWidth(),
                                       (box.height() - 2.0 * kMargin) / ps.pageHeight()));
    case ZoomSetting::PageWidth:
        return std::max(0.01, (box.width() - 2.0 * kMargin) / ps.pageWidth());
    case ZoomSetting::Percent100:
        return at100;
    case ZoomSetting::Percentage:
        return at100 * percent_ / 100.0;
    }
    return at100;
}

int Viewer::calculatedZoom() const
{
    // Divides by the 100 % scale. For example, 1.95 against 3.78 gives 52.
    return static_cast<int>(std::lround(pixelsPerMm() / (logicalDpiX() / 25.4) * 100));
}

QSizeF Viewer::pageSizePx() const
{
    const double s = pixelsPerMm();
    return QSizeF(pages_.pageSetup().pageWidth() * s, pages_.pageSetup().pageHeight() * s);
}

void Viewer::updateScrollBars()
{
    const QSizeF page = pageSizePx();
    const QSize box = viewport()->size();
    // The page rounded up, plus a margin on each side. A scroll range is only the excess over the
    // box, so it is 0 when the page fits.
    const int w = static_cast<int>(std::ceil(page.width())) + 2 * kMargin;
    const int h = static_cast<int>(std::ceil(page.height())) + 2 * kMargin;
    horizontalScrollBar()->setRange(0, std::max(0, w - box.width()));
    horizontalScrollBar()->setPageStep(box.width());
    verticalScrollBar()->setRange(0, std::max(0, h - box.height()));
    verticalScrollBar()->setPageStep(box.height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void Viewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void Viewer::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    if (pageCount() == 0) return;
    const QSizeF page = pageSizePx();
    const QSize box = viewport()->size();
    // A page narrower than the box is centred; a wider one scrolls.
    const double x = page.width() + 2 * kMargin < box.width() ? (box.width() - page.width()) / 2
                                                               : kMargin - horizontalScrollBar()->value();
    const double y = page.height() + 2 * kMargin < box.height() ? (box.height() - page.height()) / 2
                                                                 : kMargin - verticalScrollBar()->value();
    const QRectF sheet(x, y, page.width(), page.height());
    // The shadow is drawn 3 pixels down and right, before the white sheet covers most of it.
    painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 90));
    painter.fillRect(sheet, Qt::white);
    painter.setPen(Qt::darkGray);
    painter.drawRect(sheet);
    painter.translate(x, y);
    // The zoom taken relative to the painting device's own 100 % scale. For example, 1.95 pixels
    // per mm on a 96 dpi viewport gives about 0.52.
    const double scale = pixelsPerMm() / (painter.device()->logicalDpiX() / 25.4);
    painter.scale(scale, scale);
    paintPage(painter, pages_.page(current_));
}

QImage Viewer::renderCurrentPage() const
{
    QImage img(viewport()->size(), QImage::Format_ARGB32);
    img.fill(palette().color(QPalette::Window));
    const_cast<Viewer*>(this)->viewport()->render(&img);
    return img;
}

bool Viewer::print()
{
    if (busy_ || !report_ || pageCount() == 0) return false;
    // Holds a printer made here only when the report has none; it is destroyed when print returns.
    std::unique_ptr<QPrinter> own;
    QPrinter* printer = report_->printer();
    if (!printer) {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = own.get();
    }
    PrinterHooks hooks = report_->printerHooks();
    // Close reads Cancel while pages print; the click comes between pages.
    auto requested = hooks.cancelRequested;
    // The page shown in the status is capped at the page count.
    hooks.cancelRequested = [this, requested](int page) {
        setStatus(QStringLiteral("Printing page %1 of %2").arg(std::min(page + 1, pageCount())).arg(pageCount()));
        QApplication::processEvents();
        const bool fromDialog = requested && requested(page);
        return fromDialog || cancelRequested_;
    };
    PrinterDevice device(*printer, hooks, true, true);
    // When prepare fails, the viewer was never marked busy, so there is no state to undo.
    if (!device.prepare(report_->templ())) return false;
    busy_ = true;
    // A cancel left over from an earlier print is cleared before this one starts.
    cancelRequested_ = false;
    emit printStateChanged();
    setStatus(QStringLiteral("Printing page 1 of %1").arg(pageCount()));
    bool stopped = false;
    try {
        device.begin(report_->templ(), pageCount());
        // Cancellation is checked after each page is added, so the page being printed is finished
        // first.
        for (int i = 0; i < pageCount(); ++i) {
            device.addPage(pages_.page(i));
            if (device.cancelled()) {
                stopped = true;
                break;
            }
        }
        device.end();
    } catch (...) {
        busy_ = false;
        emit printStateChanged();
        pageMoved();
        throw;
    }
    busy_ = false;
    emit printStateChanged();
    pageMoved();
    // Set after pageMoved() so that it replaces the page status as the last text.
    if (stopped) setStatus(QStringLiteral("Printing cancelled"));
    return true;
}

void Viewer::setStatus(const QString& text)
{
    // statusChanged is emitted only when the text actually changes.
    if (text == status_) return;
    status_ = text;
    emit statusChanged();
}

int Viewer::verticalPosition() const
{
    return verticalScrollBar()->value();
}

void Viewer::setVerticalPosition(int position)
{
    verticalScrollBar()->setValue(position);
    viewport()->update();
}

int Viewer::horizontalPosition() const
{
    return horizontalScrollBar()->value();
}

void Viewer::setHorizontalPosition(int position)
{
    horizontalScrollBar()->setValue(position);
    viewport()->update();
}

QSize Viewer::scrollBoxSize() const
{
    return viewport()->size();
}

}  // namespace report
