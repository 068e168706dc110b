#pragma once
// Laid-out pages: what the layout engine hands to the devices. Positions are
// millimetres from the page's top left corner. A page is small (its items,
// not pixels), so a preview can keep every page of a report and paint the
// one it shows.

#include "platform/report/chart.h"
#include "platform/report/template.h"

#include <QDate>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QFont;
class QPainter;

namespace report {

enum class ItemKind { Text, Line, Box, Image, Chart };

struct Item {
    ItemKind kind = ItemKind::Text;
    QString band;  // "detail", "groupFooter:customer", "subreport:detail"...
    int bandSeq = 0;  // counts printed bands over the report: rows of one band share it
    QString name;     // the element's name
    QRectF rect;      // mm
    // Text: the lines as wrapped at layout, so every device breaks them alike.
    QStringList lines;
    // Printed again at the top of a page its group continues on (a sheet,
    // which has no pages, leaves it out).
    bool repeated = false;
    // The text before it was fitted to its box (cut, shrunk or marked), for
    // spreadsheets, whose cells hold the whole value whatever the box.
    QString whole;
    Font font;
    Align align = Align::Left;
    double lineHeight = 0;  // mm
    // A number shown by a data field or calculation, for spreadsheets.
    std::optional<double> number;
    // A date shown by a data field, for spreadsheets.
    std::optional<QDate> date;
    QString format;
    // Lines and boxes.
    double lineWidth = 0.2;
    QString fill;
    // Images: the file found.
    QString imageFile;
    // Charts: the points as they were when the chart printed (shared by the
    // copies of the page a preview keeps).
    std::shared_ptr<const Chart> chart;

    QString text() const { return lines.join(QLatin1Char('\n')); }
};

struct Page {
    int number = 0;  // from 1
    std::vector<Item> items;
};

// Pages a preview shows: every page of a run, kept in order.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual int pageCount() const = 0;
    virtual const Page& page(int index) const = 0;  // 0-based
    virtual const PageSetup& pageSetup() const = 0;
};

class PageList : public PageSource {
public:
    int pageCount() const override { return static_cast<int>(pages_.size()); }
    const Page& page(int index) const override { return pages_.at(index); }
    const PageSetup& pageSetup() const override { return setup_; }
    void setPageSetup(const PageSetup& setup) { setup_ = setup; }
    void append(Page page) { pages_.push_back(std::move(page)); }
    void clear() { pages_.clear(); }

private:
    PageSetup setup_;
    std::vector<Page> pages_;
};

// The font an element prints in.
QFont toQFont(const Font& font);

// Text is measured and drawn at one resolution whatever the device shows
// it at, so that a line is as wide on the screen as on paper. A font's size
// turns into whole pixels at the resolution it is drawn at: an 8-point font
// drawn at a screen's 96 dots an inch would take 11 pixels for the 10.67
// measured, its lines 3 % wider than their boxes, and a right-aligned
// figure would lose its first letters (its minus sign) at the box's edge.
constexpr double TextDpi = 1200;

// An element's font as text is measured and drawn in: its size in whole
// pixels at TextDpi, the size the devices of that resolution take.
QFont textFont(const Font& font);

// Paints a page with `painter` whose device is the page: one millimetre is
// device resolution / 25.4 device pixels (times the painter's own scale, for
// a zoomed preview). Used by the PDF and printer devices and the preview.
// Text is drawn at TextDpi scaled to the device; a line that would still
// reach past its box is drawn in as much smaller a font as it must, never
// cut at the box.
void paintPage(QPainter& painter, const Page& page);

}  // namespace report
