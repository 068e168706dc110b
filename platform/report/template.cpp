/*
 * Report templates are read from JSON here, checked field by field, and written back to JSON.
 * Every string taken from the file is length-bounded, and a bad value throws TemplateError naming
 * its owner. parseTemplate reads the page and font. parseDef then reads groups and bands, and
 * parseElement reads each element, calling back into parseDef for a sub-report. The same tree is
 * walked to find page-count use and to collect the column stops that sheet output uses. The file
 * helpers wrap parsing with the file name, save through an own-file replacement, and find files
 * without regard to case.
 */
#include "platform/report/template.h"

#include "platform/report/sheetcolumns.h"
#include "platform/sys/ownfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace report {

namespace {

// enumOf casts an array position straight to the enum, and bandTypeName and elementTypeName index
// back into these arrays. The order of each array and its enum therefore go together.
const char* const kBandNames[] = {"title", "pageHeader", "groupHeader", "detail", "groupFooter", "summary", "pageFooter"};
const char* const kElementNames[] = {"text", "field", "calc", "system", "line", "box", "image", "subreport", "chart"};

// Matching ignores case, so "GroupHeader" returns index 2. A missing type arrives as an empty
// string and is refused.
template <typename E, size_t N>
E enumOf(const QString& text, const char* const (&names)[N], const QString& what)
{
    for (size_t i = 0; i < N; ++i) {
        if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
            return static_cast<E>(i);
        }
    }
    throw TemplateError(QStringLiteral("Unknown %1 \"%2\"").arg(what, text).toStdString());
}

// A text of the template, refused when longer than `limit` (see
// kMaxNameLength): `what` names the value ("The font family of dbtConame"),
// `kind` says what it is ("a font family").
QString bounded(const QString& text, qsizetype limit, const QString& what, const char* kind)
{
    // Length is counted in QString units. An accepted text is returned unchanged.
    if (text.size() > limit) {
        throw TemplateError(QStringLiteral("%1 is %2 characters long; %3 has at most %4")
                                .arg(what, QString::number(text.size()), QLatin1String(kind), QString::number(limit))
                                .toStdString());
    }
    return text;
}

// A missing key reads as an empty string, which always passes the bound.
QString boundedName(const QJsonObject& o, QLatin1String key, const QString& what, const char* kind)
{
    return bounded(o.value(key).toString(), kMaxNameLength, what, kind);
}

Condition boundedCondition(const QJsonObject& o, QLatin1String key, const QString& what)
{
    // The text is bounded before it is parsed, so an over-long condition never reaches
    // Condition::parse.
    return Condition::parse(bounded(o.value(key).toString(), kMaxConditionLength, what, "a condition"));
}

// `owner` names whose font it is in a refusal: an element, or "the report".
Font parseFont(const QJsonValue& v, const Font& base, const QString& owner)
{
    // Keys that are missing keep the base font's values, so an element without "font" prints in
    // the report's font.
    Font f = base;
    const QJsonObject o = v.toObject();
    if (o.contains(QLatin1String("family"))) {
        f.family = boundedName(o, QLatin1String("family"), "The font family of " + owner, "a font family");
    }
    // A size that is not a number keeps the base size.
    if (o.contains(QLatin1String("size"))) f.size = o.value(QLatin1String("size")).toDouble(f.size);
    if (o.contains(QLatin1String("bold"))) f.bold = o.value(QLatin1String("bold")).toBool();
    if (o.contains(QLatin1String("italic"))) f.italic = o.value(QLatin1String("italic")).toBool();
    // The check runs after merging, so an inherited size is checked as well.
    if (f.size <= 0) throw TemplateError("Font size must be above 0");
    return f;
}

QJsonObject fontJson(const Font& f)
{
    return QJsonObject{{"family", f.family}, {"size", f.size}, {"bold", f.bold}, {"italic", f.italic}};
}

// parseElement and parseDef call each other for sub-reports, which is why this declaration comes
// first.
ReportDef parseDef(const QJsonObject& o, const Font& font, bool sub, const QString& owner);

Element parseElement(const QJsonObject& o, const Font& font, bool inSub)
{
    Element e;
    // The type is the only key every element must have.
    e.type = enumOf<ElementType>(o.value(QLatin1String("type")).toString(), kElementNames, QStringLiteral("element type"));
    e.name = o.value(QLatin1String("name")).toString();
    e.x = o.value(QLatin1String("x")).toDouble();
    e.y = o.value(QLatin1String("y")).toDouble();
    e.width = o.value(QLatin1String("width")).toDouble();
    e.height = o.value(QLatin1String("height")).toDouble();
    e.text = bounded(o.value(QLatin1String("text")).toString(), kMaxTextLength, "The text of " + e.name, "a printed text");
    const QString of = " of " + e.name;
    // The font passed down is the report's font at every level, including inside sub-reports.
    e.font = parseFont(o.value(QLatin1String("font")), font, e.name);
    // Unlike types, alignment names are compared with case.
    const QString align = o.value(QLatin1String("align")).toString(QStringLiteral("left"));
    if (align == QLatin1String("left")) e.align = Align::Left;
    else if (align == QLatin1String("center")) e.align = Align::Center;
    else if (align == QLatin1String("right")) e.align = Align::Right;
    else throw TemplateError(("Unknown alignment \"" + align + "\"").toStdString());
    e.wrap = o.value(QLatin1String("wrap")).toBool();
    e.stretch = o.value(QLatin1String("stretch")).toBool();
    e.pipeline = boundedName(o, QLatin1String("pipeline"), "The pipeline" + of, "a pipeline name");
    e.field = boundedName(o, QLatin1String("field"), "The field" + of, "a field name");
    e.format = boundedName(o, QLatin1String("format"), "The format" + of, "a display format");
    // A calc without "function" becomes a Sum, so it must name a field (checked below). A Count
    // needs no field.
    const QString fn = o.value(QLatin1String("function")).toString(QStringLiteral("sum"));
    if (fn == QLatin1String("sum")) e.function = CalcFunction::Sum;
    else if (fn == QLatin1String("count")) e.function = CalcFunction::Count;
    else throw TemplateError(("Unknown calculation \"" + fn + "\"").toStdString());
    const QString reset = o.value(QLatin1String("reset")).toString(QStringLiteral("report"));
    if (reset == QLatin1String("report")) e.reset = CalcReset::Report;
    else if (reset == QLatin1String("page")) e.reset = CalcReset::Page;
    else if (reset == QLatin1String("group")) e.reset = CalcReset::Group;
    else throw TemplateError(("Unknown reset \"" + reset + "\"").toStdString());
    e.group = boundedName(o, QLatin1String("group"), "The group" + of, "a group name");
    e.value = o.value(QLatin1String("value")).toString();
    e.lineWidth = o.value(QLatin1String("lineWidth")).toDouble(0.2);
    e.fill = boundedName(o, QLatin1String("fill"), "The fill" + of, "a colour name");
    e.file = bounded(o.value(QLatin1String("file")).toString(), kMaxPathLength, "The image file" + of, "a file name");
    // Each key is a parameter of the detail pipeline, and its value is the master field that fills
    // it. Pairs are stored in the JSON object's key order.
    const QJsonObject params = o.value(QLatin1String("params")).toObject();
    for (auto it = params.begin(); it != params.end(); ++it) {
        e.params.append({bounded(it.key(), kMaxNameLength, "A parameter" + of, "a parameter name"),
                         bounded(it.value().toString(), kMaxNameLength, "The master field of a parameter" + of, "a field name")});
    }
    e.condition = boundedCondition(o, QLatin1String("condition"), "The condition" + of);
    // These checks run after every key has been read, so a refusal can depend on the defaults
    // taken above.
    if (e.type == ElementType::Field && e.field.isEmpty()) {
        throw TemplateError(("Data field " + e.name + " names no field").toStdString());
    }
    if (e.type == ElementType::Calc && e.function == CalcFunction::Sum && e.field.isEmpty()) {
        throw TemplateError(("Sum " + e.name + " names no field").toStdString());
    }
    if (e.type == ElementType::Calc && e.reset == CalcReset::Group && e.group.isEmpty()) {
        throw TemplateError(("Calculation " + e.name + " resets on a group it does not name").toStdString());
    }
    if (e.type == ElementType::System) {
        // System values are compared with case, so "Pages" is refused.
        static const QStringList values{"page", "pages", "pageOfPages", "date", "time", "continued"};
        if (!values.contains(e.value)) throw TemplateError(("Unknown system value \"" + e.value + "\"").toStdString());
    }
    if (e.type == ElementType::Chart) {
        e.series = boundedName(o, QLatin1String("series"), "The series" + of, "a series name");
        // A chart with no "color" defaults to red, and any colour must be a name QColor accepts.
        e.color = bounded(o.value(QLatin1String("color")).toString(QStringLiteral("red")), kMaxNameLength,
                          "The colour" + of, "a colour name");
        e.title = boundedName(o, QLatin1String("title"), "The title" + of, "a chart title");
        e.xTitle = boundedName(o, QLatin1String("xTitle"), "The bottom axis title" + of, "a chart title");
        e.yTitle = boundedName(o, QLatin1String("yTitle"), "The left axis title" + of, "a chart title");
        e.legend = o.value(QLatin1String("legend")).toBool(true);
        e.labelField = boundedName(o, QLatin1String("labelField"), "The label field" + of, "a field name");
        if (!QColor::isValidColorName(e.color)) {
            throw TemplateError(("Chart " + e.name + " has an unknown colour \"" + e.color + "\"").toStdString());
        }
        // A chart draws either rows of a pipeline or a series filled by the program, so it needs
        // one of the two.
        if (e.pipeline.isEmpty() && e.series.isEmpty()) {
            throw TemplateError(("Chart " + e.name + " names neither a pipeline nor a series").toStdString());
        }
        if (!e.pipeline.isEmpty() && e.field.isEmpty()) {
            throw TemplateError(("Chart " + e.name + " names no field to chart").toStdString());
        }
    }
    if (e.type == ElementType::SubReport) {
        // inSub limits sub-reports to one level: a sub-report's elements are parsed with inSub
        // true.
        if (inSub) throw TemplateError("A sub-report cannot hold another sub-report");
        if (e.pipeline.isEmpty()) throw TemplateError(("Sub-report " + e.name + " names no pipeline").toStdString());
        // The sub-report's groups and bands are read from this same element object, with the
        // element's name as owner in refusals.
        e.sub = std::make_shared<ReportDef>(parseDef(o, font, true, e.name));
        e.sub->pipeline = e.pipeline;
    }
    return e;
}

// `owner` names the report or sub-report in a refusal.
ReportDef parseDef(const QJsonObject& o, const Font& font, bool sub, const QString& owner)
{
    ReportDef def;
    def.pipeline = boundedName(o, QLatin1String("pipeline"), "The pipeline of " + owner, "a pipeline name");
    const QJsonArray groups = o.value(QLatin1String("groups")).toArray();
    // Every level of groups adds its breaks, headers and footers to each
    // row; a report needs a few. More levels than any report needs is a
    // damaged template, refused here rather than laid out for minutes.
    if (groups.size() > kMaxGroupLevels) {
        throw TemplateError("It has " + std::to_string(groups.size()) + " levels of groups; a report has at most " +
                            std::to_string(kMaxGroupLevels));
    }
    QSet<QString> groupNames;
    for (const QJsonValue& g : groups) {
        const QJsonObject go = g.toObject();
        Group group;
        group.name = boundedName(go, QLatin1String("name"), "The name of a group of " + owner, "a group name");
        group.field = boundedName(go, QLatin1String("field"), "The field of group " + group.name, "a field name");
        if (group.name.isEmpty() || group.field.isEmpty()) throw TemplateError("A group needs a name and a field");
        // Bands name their group: two groups of one name would share them.
        if (groupNames.contains(group.name)) throw TemplateError(("Group " + group.name + " is given twice").toStdString());
        groupNames.insert(group.name);
        group.newPage = go.value(QLatin1String("newPage")).toBool();
        // The new page condition is read even when newPage is false.
        group.newPageCondition =
            boundedCondition(go, QLatin1String("newPageCondition"), "The new page condition of group " + group.name);
        group.resetPageNumber = go.value(QLatin1String("resetPageNumber")).toBool();
        // Restarting page numbers needs the group to begin on a fresh page.
        if (group.resetPageNumber && !group.newPage) {
            throw TemplateError(("Group " + group.name + " counts its pages apart without starting a new page").toStdString());
        }
        if (sub && group.newPage) throw TemplateError("A sub-report's group cannot start a new page");
        def.groups.push_back(group);
    }
    for (const QJsonValue& b : o.value(QLatin1String("bands")).toArray()) {
        const QJsonObject bo = b.toObject();
        Band band;
        band.type = enumOf<BandType>(bo.value(QLatin1String("type")).toString(), kBandNames, QStringLiteral("band type"));
        // Page headers and footers belong to the page, which a sub-report does not own.
        if (sub && (band.type == BandType::PageHeader || band.type == BandType::PageFooter)) {
            throw TemplateError("A sub-report has no page header or footer");
        }
        const QString ofBand = " of the " + bandTypeName(band.type) + " band of " + owner;
        band.group = boundedName(bo, QLatin1String("group"), "The group" + ofBand, "a group name");
        // A band with no "height" is 5 units high.
        band.height = bo.value(QLatin1String("height")).toDouble(5);
        band.stretch = bo.value(QLatin1String("stretch")).toBool();
        band.keepTogether = bo.value(QLatin1String("keepTogether")).toBool();
        if (band.keepTogether && band.type != BandType::Detail) {
            throw TemplateError("Only a detail band is kept together with its group footers");
        }
        band.repeat = bo.value(QLatin1String("repeat")).toBool();
        // Only bands of the main report may repeat, because sub-reports never start pages of their
        // own.
        if (band.repeat && (sub || band.type != BandType::GroupHeader)) {
            throw TemplateError("Only a group header of the report repeats on the pages its group continues on");
        }
        band.condition = boundedCondition(bo, QLatin1String("condition"), "The condition" + ofBand);
        const bool grouped = band.type == BandType::GroupHeader || band.type == BandType::GroupFooter;
        // All groups are read before any band, so a band may come before its group in the file.
        if (grouped && std::none_of(def.groups.begin(), def.groups.end(), [&](const Group& g) { return g.name == band.group; })) {
            throw TemplateError(("Band for unknown group \"" + band.group + "\"").toStdString());
        }
        // A band is a duplicate when its type and group name match an earlier band. Two detail
        // bands are refused, while group headers for two different groups are accepted.
        if (def.band(band.type, band.group)) {
            throw TemplateError(("Two " + bandTypeName(band.type) + " bands").toStdString());
        }
        int subReports = 0;
        for (const QJsonValue& ev : bo.value(QLatin1String("elements")).toArray()) {
            band.elements.push_back(parseElement(ev.toObject(), font, sub));
            // The count rises only for sub-report elements, so the second one in a band throws.
            if (band.elements.back().type == ElementType::SubReport && ++subReports > 1) {
                throw TemplateError("A band holds at most one sub-report");
            }
        }
        def.bands.push_back(std::move(band));
    }
    return def;
}

// Only the keys that matter for the element's type are written. Reading the output back gives
// every other key its default.
QJsonObject elementJson(const Element& e)
{
    QJsonObject o{{"type", elementTypeName(e.type)}, {"name", e.name}, {"x", e.x}, {"y", e.y},
                  {"width", e.width}, {"height", e.height}};
    switch (e.type) {
    case ElementType::Text:
    case ElementType::Field:
    case ElementType::Calc:
    case ElementType::System: {
        if (e.type == ElementType::Text) o.insert("text", e.text);
        o.insert("font", fontJson(e.font));
        static const char* const aligns[] = {"left", "center", "right"};
        // The array index follows Align's order, so left, center and right must stay in step with
        // the enum.
        o.insert("align", aligns[static_cast<int>(e.align)]);
        o.insert("wrap", e.wrap);
        o.insert("stretch", e.stretch);
        if (e.type == ElementType::Field || e.type == ElementType::Calc) {
            if (!e.pipeline.isEmpty()) o.insert("pipeline", e.pipeline);
            o.insert("field", e.field);
            o.insert("format", e.format);
        }
        if (e.type == ElementType::Calc) {
            o.insert("function", e.function == CalcFunction::Sum ? "sum" : "count");
            static const char* const resets[] = {"report", "page", "group"};
            o.insert("reset", resets[static_cast<int>(e.reset)]);
            // The group is written only for a group reset, because parsing demands it only then.
            if (e.reset == CalcReset::Group) o.insert("group", e.group);
        }
        if (e.type == ElementType::System) o.insert("value", e.value);
        break;
    }
    case ElementType::Line:
    case ElementType::Box:
        o.insert("lineWidth", e.lineWidth);
        if (e.type == ElementType::Box && !e.fill.isEmpty()) o.insert("fill", e.fill);
        break;
    case ElementType::Image:
        if (!e.file.isEmpty()) o.insert("file", e.file);
        if (!e.pipeline.isEmpty()) o.insert("pipeline", e.pipeline);
        if (!e.field.isEmpty()) o.insert("field", e.field);
        break;
    case ElementType::SubReport: {
        o.insert("pipeline", e.pipeline);
        QJsonObject params;
        for (const auto& p : e.params) params.insert(p.first, p.second);
        o.insert("params", params);
        break;
    }
    case ElementType::Chart: {
        o.insert("series", e.series);
        o.insert("color", e.color);
        o.insert("title", e.title);
        o.insert("xTitle", e.xTitle);
        o.insert("yTitle", e.yTitle);
        o.insert("legend", e.legend);
        o.insert("font", fontJson(e.font));
        // A series-only chart writes none of the pipeline keys, so it reads back as series-only.
        if (!e.pipeline.isEmpty()) {
            o.insert("pipeline", e.pipeline);
            o.insert("field", e.field);
            o.insert("labelField", e.labelField);
            QJsonObject params;
            for (const auto& p : e.params) params.insert(p.first, p.second);
            o.insert("params", params);
        }
        break;
    }
    }
    // A condition applies to every type, so it is written after the switch.
    if (!e.condition.isEmpty()) o.insert("condition", e.condition.text());
    return o;
}

QJsonObject defJson(const ReportDef& def)
{
    QJsonObject o;
    // False flags and empty names are left out, but "groups" is always written, even as an empty
    // array.
    if (!def.pipeline.isEmpty()) o.insert("pipeline", def.pipeline);
    QJsonArray groups;
    for (const Group& g : def.groups) {
        QJsonObject go{{"name", g.name}, {"field", g.field}};
        if (g.newPage) go.insert("newPage", true);
        if (!g.newPageCondition.isEmpty()) go.insert("newPageCondition", g.newPageCondition.text());
        if (g.resetPageNumber) go.insert("resetPageNumber", true);
        groups.append(go);
    }
    o.insert("groups", groups);
    QJsonArray bands;
    for (const Band& b : def.bands) {
        QJsonObject bo{{"type", bandTypeName(b.type)}, {"height", b.height}, {"stretch", b.stretch}};
        if (!b.group.isEmpty()) bo.insert("group", b.group);
        if (b.keepTogether) bo.insert("keepTogether", true);
        if (b.repeat) bo.insert("repeat", true);
        if (!b.condition.isEmpty()) bo.insert("condition", b.condition.text());
        QJsonArray elements;
        for (const Element& e : b.elements) {
            QJsonObject eo = elementJson(e);
            // A sub-report's groups and bands are put on the element object itself, where
            // parseElement reads them back. Its pipeline is already there from elementJson.
            if (e.sub) {
                const QJsonObject so = defJson(*e.sub);
                eo.insert("groups", so.value("groups"));
                eo.insert("bands", so.value("bands"));
            }
            elements.append(eo);
        }
        bo.insert("elements", elements);
        bands.append(bo);
    }
    o.insert("bands", bands);
    return o;
}

// The walk is depth first. dx accumulates the x of each enclosing sub-report element, so a field
// at x 5 inside a sub-report at x 20 is visited with dx 20.
template <typename F>
void forEachElement(const ReportDef& def, double dx, F&& f)
{
    for (const Band& b : def.bands) {
        for (const Element& e : b.elements) {
            f(e, dx);
            if (e.sub) forEachElement(*e.sub, dx + e.x, f);
        }
    }
}

}  // namespace

QString bandTypeName(BandType type)
{
    return QLatin1String(kBandNames[static_cast<int>(type)]);
}

QString elementTypeName(ElementType type)
{
    return QLatin1String(kElementNames[static_cast<int>(type)]);
}

bool Element::showsText() const
{
    return type == ElementType::Text || type == ElementType::Field || type == ElementType::Calc ||
           type == ElementType::System;
}

const Band* ReportDef::band(BandType type, const QString& group) const
{
    for (const Band& b : bands) {
        if (b.type == type && b.group == group) return &b;
    }
    return nullptr;
}

Band* ReportDef::band(BandType type, const QString& group)
{
    // The non-const lookup reuses the const one and casts away const on the result.
    return const_cast<Band*>(static_cast<const ReportDef*>(this)->band(type, group));
}

bool Template::usesPageCount() const
{
    bool uses = false;
    // The walk includes sub-report elements and does not stop at the first match.
    forEachElement(body, 0, [&](const Element& e, double) {
        if (e.type == ElementType::System && (e.value == QLatin1String("pages") || e.value == QLatin1String("pageOfPages"))) {
            uses = true;
        }
    });
    return uses;
}

const Group* Template::pageGroup() const
{
    // Only the body's groups are searched, and the first one that resets page numbers is returned.
    for (const Group& g : body.groups) {
        if (g.resetPageNumber) return &g;
    }
    return nullptr;
}

// A heading in pieces reads "Up To", the limit, "Days". Columns that abut
// (0 apart) or keep a wider gap are columns of their own.
bool continuesPiece(const Element& l, const Element& e)
{
    const auto piece = [](const Element& x) {
        // Calcs and anything with a display format are figures, never heading pieces.
        return x.showsText() && x.type != ElementType::Calc && x.format.isEmpty();
    };
    const double gap = e.x - (l.x + l.width);
    // Example: l at x 10, width 15, ends at 25. An e at 25.3 leaves a gap of 0.3 and continues it.
    // An e at 25 (gap 0) or at 26 (gap 1) stands alone. Comparing &l with &e keeps an element from
    // continuing itself.
    return &l != &e && piece(l) && piece(e) && std::abs(l.y - e.y) < 0.25 && gap > 0.05 && gap <= 0.55;
}

double columnGridPosition(double x)
{
    // To the hundredth first, which takes off what the sums added, then to
    // the tenth, so a half tenth (29.55) always rounds up.
    const double hundredths = std::round(x * 100);
    // 29.549999 becomes 2955 hundredths, then 295.5 rounds to 296, giving 29.6. Rounding straight
    // to tenths would take 295.49999 to 295, giving 29.5.
    return std::round(hundredths / 10) / 10;
}

int columnAt(const QVector<double>& stops, double x)
{
    // The position goes through the same rounding as the stops, so a text lands on the stop it
    // produced.
    const double at = columnGridPosition(x);
    int c = 0;
    // Stops and position on one grid: a stop equal to the position is
    // at it, whatever the last bit of either.
    for (int i = 0; i < stops.size(); ++i) {
        // Stops come sorted from columnStops, and no break is taken, so the rightmost qualifying
        // stop wins. With stops 0, 30, 60, an x of 45 gives column 1. A position left of every
        // stop gives 0.
        if (stops[i] <= at + 0.01) c = i;
    }
    return c;
}

QVector<double> Template::columnStops() const
{
    QVector<double> stops;
    std::function<void(const ReportDef&, double)> collect = [&](const ReportDef& def, double dx) {
        for (const Band& b : def.bands) {
            for (const Element& e : b.elements) {
                // Sub-report elements are collected at their offset on the page, which is the
                // parent's x plus their own.
                if (e.sub) collect(*e.sub, dx + e.x);
                // "(continued)" shows only on a continued page, which a
                // sheet does not have: it makes no column.
                if (!e.showsText() || (e.type == ElementType::System && e.value == QLatin1String("continued"))) continue;
                // A piece that continues a heading shares its first piece's
                // cell, so it makes no column of its own.
                const bool piece = std::any_of(b.elements.begin(), b.elements.end(),
                                               [&](const Element& l) { return continuesPiece(l, e); });
                if (piece) continue;
                // Values on the rounded grid compare exactly, so one column never produces two
                // stops.
                const double x = columnGridPosition(e.x + dx);
                if (!stops.contains(x)) stops.append(x);
            }
        }
    };
    collect(body, 0);
    std::sort(stops.begin(), stops.end());
    // If no stop sits at the margin, 0 is added in front. Stops 12.5 and 40 become 0, 12.5, 40,
    // and a text left of 12.5 falls in column 0.
    if (stops.isEmpty() || stops.first() > 0.05) stops.prepend(0);
    return stops;
}

Template parseTemplate(const QByteArray& json)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    // A file that parses as JSON but whose root is an array is refused as well.
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        throw TemplateError(("Template is not valid JSON: " + err.errorString()).toStdString());
    }
    const QJsonObject o = doc.object();
    Template t;
    t.name = o.value(QLatin1String("name")).toString();
    // "passes" defaults to 1, and only 1 or 2 is accepted.
    t.passes = o.value(QLatin1String("passes")).toInt(1);
    if (t.passes != 1 && t.passes != 2) throw TemplateError("A report runs in one or two passes");
    const QJsonObject page = o.value(QLatin1String("page")).toObject();
    // Missing page keys default to 210 by 297 mm, portrait, with 10 mm margins.
    t.page.width = page.value(QLatin1String("width")).toDouble(210);
    t.page.height = page.value(QLatin1String("height")).toDouble(297);
    t.page.landscape = page.value(QLatin1String("orientation")).toString() == QLatin1String("landscape");
    const QJsonObject m = page.value(QLatin1String("margins")).toObject();
    t.page.left = m.value(QLatin1String("left")).toDouble(10);
    t.page.top = m.value(QLatin1String("top")).toDouble(10);
    t.page.right = m.value(QLatin1String("right")).toDouble(10);
    t.page.bottom = m.value(QLatin1String("bottom")).toDouble(10);
    // Top and bottom margins together must stay under pageHeight(), and width and height must be
    // positive.
    if (t.page.width <= 0 || t.page.height <= 0 || t.page.top + t.page.bottom >= t.page.pageHeight()) {
        throw TemplateError("The page has no room between its margins");
    }
    // The report font starts from Font() defaults. The body is parsed with it, so every element's
    // font builds on it.
    t.font = parseFont(o.value(QLatin1String("font")), Font(), QStringLiteral("the report"));
    t.body = parseDef(o, t.font, false, QStringLiteral("the report"));
    return t;
}

QByteArray templateToJson(const Template& t)
{
    // The body's keys sit at the top level, where parseTemplate reads them. "version" is written
    // but parseTemplate does not read it.
    QJsonObject o = defJson(t.body);
    o.insert("version", 1);
    o.insert("name", t.name);
    o.insert("passes", t.passes);
    o.insert("page", QJsonObject{{"width", t.page.width},
                                 {"height", t.page.height},
                                 {"orientation", t.page.landscape ? "landscape" : "portrait"},
                                 {"margins", QJsonObject{{"left", t.page.left}, {"top", t.page.top},
                                                         {"right", t.page.right}, {"bottom", t.page.bottom}}}});
    o.insert("font", fontJson(t.font));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

Template loadTemplateFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw TemplateError(("Report file " + path + " could not be read").toStdString());
    }
    // A parse refusal is thrown again with the file path in front, so the message names the file.
    try {
        return parseTemplate(f.readAll());
    } catch (const TemplateError& e) {
        throw TemplateError(("Report file " + path + ": " + e.what()).toStdString());
    }
}

void saveTemplateFile(const Template& t, const QString& path)
{
    // Templates live in the company folder: never written through a link.
    sys::OwnFileReplacement f(path);
    const QByteArray json = templateToJson(t);
    // A short write counts as a failure just as a failed open or commit does. The replacement's
    // problem text is added when it has one.
    if (!f.open() || f.device().write(json) != json.size() || !f.commit()) {
        throw TemplateError(("Report file " + path + " could not be written" +
                             (f.problem().isEmpty() ? QString() : QStringLiteral(": ") + f.problem()))
                                .toStdString());
    }
}

QString findFileNoCase(const QString& folder, const QString& fileName)
{
    const QFileInfo given(fileName);
    // An absolute name keeps its own folder. A relative name with a slash is taken under `folder`.
    // A bare name is looked for in `folder` itself.
    const QString dir = given.isAbsolute() || fileName.contains(QLatin1Char('/'))
                            ? (given.isAbsolute() ? given.absolutePath() : QDir(folder).filePath(given.path()))
                            : folder;
    const QString name = given.fileName();
    const QString exact = QDir(dir).filePath(name);
    // An exact hit is taken first. Otherwise the folder's files, hidden ones included, are
    // scanned, and the first match ignoring case is returned. Case is ignored only in the file
    // name, not in the folder path. An empty string means no file was found.
    if (QFileInfo(exact).isFile()) return exact;
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return QDir(dir).filePath(entry);
    }
    return QString();
}

QString imageFileName(const QString& name, const QString& folder)
{
    QString path = name.trimmed();
    if (path.isEmpty()) return path;
    // A name without an extension is taken as a .jpg. With folder "/co", "logo" becomes
    // "/co/logo.jpg". Whether the file exists is not checked here.
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1String(".jpg");
    if (QFileInfo(path).isRelative() && !folder.isEmpty()) path = QDir(folder).filePath(path);
    return path;
}

QString resolveImageFile(const QString& name, const QString& folder)
{
    const QString path = imageFileName(name, folder);
    // Only a path to an existing regular file is returned. Otherwise the result is an empty
    // string.
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

}  // namespace report
