#pragma once
// Report templates: our own JSON in ".rtm" files. Everything is measured in
// millimetres from the top left corner of the page (bands) or of the band
// (elements).
//
//   { "version": 1, "name": "...", "pipeline": "pDbsumsales", "passes": 1,
//     "page": { "width": 210, "height": 297, "orientation": "portrait",
//               "margins": { "left": 10, "top": 10, "right": 10, "bottom": 10 } },
//     "font": { "family": "DejaVu Sans", "size": 9 },
//     "groups": [ { "name": "customer", "field": "arpcode" } ],
//     "bands": [ { "type": "pageHeader", "height": 12, "elements": [ ... ] }, ... ] }
//
// Band types: title, pageHeader, groupHeader and groupFooter (with "group"),
// detail, summary, pageFooter. A band grows to hold the text of its
// stretching and wrapping elements, and what lies below the grown text moves
// down with it ("stretch" on a band is kept for the templates that name it).
// Text that neither wraps nor stretches is cut at its element's edges. A
// number or a date never wraps; a number too wide for its box prints in a
// smaller size (down to half its own), and only where even that does not
// fit shows as "#" marks, never as part of its digits. A group footer does not start a page alone: when the footers
// after the last row of a group do not fit below it, the row moves to the
// next page with them ("keepTogether" on a detail band is kept for the
// templates that name it). A group header with "repeat" prints again at the
// top of each page its group's value continues on (below the page header);
// there a system element "continued" shows "(continued)", and nothing where
// the header first prints.
//
// A group with "newPage" starts each of its values on a page of its own (while
// its "newPageCondition", if any, holds for the value); with
// "resetPageNumber" as well, page numbers and the page count ("Page 1 of 2")
// count the pages of that value alone (documents, statements).
//
// Any band or element may carry a "condition" (see condition.h): it prints
// only while the condition holds, read when the band prints.
//
// A "landscape" page is printed on its long side whichever order its
// "width" and "height" are given in.
//
// Element types and their own keys (all have name, x, y, width, height):
//   text      "text", font, "align" (left, center, right), "wrap", "stretch"
//   field     "pipeline" (the report's own when absent), "field", "format"
//   calc      "function" sum or count, "field", "reset" report, page or
//             group (with "group"), "format"; shown in a detail band it is
//             the running value
//   system    "value": page, pages, pageOfPages ("Page 1 of 3"), date, time,
//             continued
//   line      "lineWidth"; a line from (x, y) to (x + width, y + height)
//   box       "lineWidth", "fill" (a colour name, none when absent)
//   image     "file", or "pipeline" and "field" holding the file name
//   chart     a line chart: "series" (the name its legend shows), "color"
//             (of the line; red when absent), "title", "xTitle" and "yTitle"
//             (bottom and left axis), "legend" (shown unless false), font
//             (its texts); its points are either the rows of "pipeline"
//             ("field" the values, "labelField" the bottom axis' labels,
//             "params" as for a sub-report), read afresh each time the
//             chart prints, or, with no pipeline, the series the report
//             hands under the name "series" (filled by a band event)
//   subreport "pipeline", "params" (detail parameter: master field), and its
//             own "groups" and "bands" (title, groupHeader, detail,
//             groupFooter, summary)
// A missing key takes its default; the designer writes every key back.

#include "platform/report/condition.h"

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>

#include <memory>
#include <stdexcept>
#include <vector>

namespace report {

class TemplateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class BandType { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
enum class ElementType { Text, Field, Calc, System, Line, Box, Image, SubReport, Chart };
enum class Align { Left, Center, Right };
enum class CalcFunction { Sum, Count };
enum class CalcReset { Report, Page, Group };

QString bandTypeName(BandType type);
QString elementTypeName(ElementType type);

struct Font {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 9;  // points
    bool bold = false;
    bool italic = false;
    bool operator==(const Font&) const = default;
};

struct ReportDef;

struct Element {
    ElementType type = ElementType::Text;
    QString name;
    double x = 0, y = 0, width = 0, height = 0;
    // Text of static text elements.
    QString text;
    Font font;
    Align align = Align::Left;
    bool wrap = false;
    bool stretch = false;
    // Data fields, calculations and images by field.
    QString pipeline;
    QString field;
    QString format;
    // Calculations.
    CalcFunction function = CalcFunction::Sum;
    CalcReset reset = CalcReset::Report;
    QString group;
    // System values: page, pages, pageOfPages, date, time.
    QString value;
    // Lines and boxes.
    double lineWidth = 0.2;
    QString fill;
    // Images by fixed file name.
    QString file;
    // Charts.
    QString series;
    QString color;
    QString title;
    QString xTitle;
    QString yTitle;
    bool legend = true;
    QString labelField;
    // Sub-reports and charts over a detail pipeline: detail parameter name
    // -> master field.
    QVector<QPair<QString, QString>> params;
    std::shared_ptr<ReportDef> sub;
    // Prints only while this holds.
    Condition condition;

    bool showsText() const;
};

struct Band {
    BandType type = BandType::Detail;
    QString group;  // group header and footer
    double height = 5;
    bool stretch = false;
    // Detail: the last row of a group goes with the group footers.
    bool keepTogether = false;
    // Group header of the body: prints again on each page its group's value
    // continues on.
    bool repeat = false;
    Condition condition;
    std::vector<Element> elements;
};

// The levels of groups a report (or a sub-report) may have; a template with
// more is refused as damaged when it is read.
constexpr int kMaxGroupLevels = 16;

// The longest texts a template may give; a template with a longer one is
// refused as damaged when it is read. Each reaches a system call or a lookup
// whenever it prints (a font's matching, a pipeline, field or group found by
// name, a colour, a display format applied to each value, a chart's texts
// fitted to its axes, an image file's status), which takes the longer the
// longer the text is. No real font family, name, colour, format or chart
// title comes near 255 characters, no path near the system's 4096, and no
// condition near 2048. A printed text is laid out, and wrapped, on every
// page it prints on: a page of text is some 4096 characters.
constexpr qsizetype kMaxNameLength = 255;
constexpr qsizetype kMaxPathLength = 4096;
constexpr qsizetype kMaxConditionLength = 2048;
constexpr qsizetype kMaxTextLength = 4096;

struct Group {
    QString name;
    QString field;
    bool newPage = false;
    // With newPage: a value starts a new page only while this holds (a
    // "separate page" switch of the report's run).
    Condition newPageCondition;
    bool resetPageNumber = false;  // only with newPage
};

// The body of a report or of a sub-report: its pipeline, groups and bands.
struct ReportDef {
    QString pipeline;
    std::vector<Group> groups;
    std::vector<Band> bands;

    const Band* band(BandType type, const QString& group = QString()) const;
    Band* band(BandType type, const QString& group = QString());
};

// The page as the template gives it. A landscape page lies on its long side
// whichever order its measures come in (297 x 210 and 210 x 297 are the
// same A4 sheet turned); a portrait page is as wide and high as written.
struct PageSetup {
    double width = 210, height = 297;
    bool landscape = false;
    double left = 10, top = 10, right = 10, bottom = 10;
    double pageWidth() const { return landscape ? std::max(width, height) : width; }
    double pageHeight() const { return landscape ? std::min(width, height) : height; }
    bool operator==(const PageSetup&) const = default;
};

struct Template {
    QString name;
    PageSetup page;
    Font font;  // the default of elements that name none
    int passes = 1;
    ReportDef body;

    // Whether any element shows the page count (which needs two passes).
    bool usesPageCount() const;
    // The group of the body whose values count their pages apart, if any.
    const Group* pageGroup() const;
    // Every distinct left edge of a text-showing element, sub-reports shifted
    // by their position, in order: the columns of spreadsheet output. A
    // heading laid out in pieces (texts half a millimetre apart or less on
    // one line) has the stop of its first piece only, so the pieces share
    // one cell and leave no empty columns.
    QVector<double> columnStops() const;
};

Template parseTemplate(const QByteArray& json);  // throws TemplateError
QByteArray templateToJson(const Template& t);
Template loadTemplateFile(const QString& path);  // throws TemplateError
void saveTemplateFile(const Template& t, const QString& path);  // throws TemplateError

// The path of `fileName` in `folder`, matched without regard to letter case
// (the exact name first); empty when no file matches. A name with a folder
// part is looked up in that folder.
QString findFileNoCase(const QString& folder, const QString& fileName);

// The image file an element names: a name without an extension gets ".jpg";
// a relative name is taken in `folder`. Empty when the file does not exist.
QString resolveImageFile(const QString& name, const QString& folder);
// The name resolveImageFile looks for (with ".jpg" added when needed).
QString imageFileName(const QString& name, const QString& folder);

}  // namespace report
