#include "platform/report/layout.h"

#include "platform/report/condition.h"

#include "platform/db/decimal.h"
#include "platform/db/displayformat.h"

#include <QDate>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace report {

namespace {

// Text is measured in the font and at the resolution every device draws it
// at (textFont, TextDpi), without hinting, so the widths are the printed
// ones at any zoom.
constexpr double kMmPerUnit = 25.4 / TextDpi;

class Measurer {
public:
    Measurer() : dev_(8, 8, QImage::Format_RGB32)
    {
        const int dpm = static_cast<int>(std::lround(TextDpi / 0.0254));
        dev_.setDotsPerMeterX(dpm);
        dev_.setDotsPerMeterY(dpm);
    }

    struct Metrics {
        std::unique_ptr<QFontMetricsF> fm;
        QRawFont raw;  // the font itself, without the fallback fonts metrics take letters from
        double lineHeight = 0;  // mm
    };

    const Metrics& metrics(const Font& f)
    {
        const QString key = f.family + QLatin1Char('|') + QString::number(f.size) + (f.bold ? "b" : "") + (f.italic ? "i" : "");
        auto it = cache_.find(key);
        if (it == cache_.end()) {
            Metrics m;
            m.fm = std::make_unique<QFontMetricsF>(textFont(f), &dev_);
            m.lineHeight = m.fm->lineSpacing() * kMmPerUnit;
            m.raw = QRawFont::fromFont(toQFont(f));
            it = cache_.emplace(key, std::move(m)).first;
        }
        return it->second;
    }

    // The height of each of `lines` as shaped, in mm: the font's line
    // spacing, or more where a letter the font lacks (a Chinese or Tamil
    // name) comes from a fallback font that stands taller.
    double shapedLineHeight(const QStringList& lines, const Font& f)
    {
        const Metrics& m = metrics(f);
        double height = m.lineHeight;
        for (const QString& line : lines) {
            const bool ownFont = std::all_of(line.begin(), line.end(), [&](QChar c) { return c.unicode() < 0x80 || m.raw.supportsCharacter(c); });
            if (ownFont) continue;
            QTextLayout shaped(line, textFont(f), &dev_);
            shaped.beginLayout();
            QTextLine l = shaped.createLine();
            shaped.endLayout();
            if (l.isValid()) height = std::max(height, (l.ascent() + l.descent() + std::max(0.0, l.leading())) * kMmPerUnit);
        }
        return height;
    }

    // The lines of `text` in an element `widthMm` wide: one per paragraph,
    // and with `wrap` broken between words (inside a word too long for a
    // line of its own; a box narrower than one character takes one per line).
    QStringList lines(const QString& text, const Font& f, double widthMm, bool wrap)
    {
        QString norm = text;
        norm.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QStringList paras = norm.split(QLatin1Char('\n'));
        if (!wrap) return paras;
        const QFontMetricsF& fm = *metrics(f).fm;
        const double width = widthMm / kMmPerUnit;
        QStringList out;
        for (const QString& para : paras) {
            // A paragraph that fits stays as it is, its spaces included (an
            // indented line of a statement).
            if (fm.horizontalAdvance(para) <= width) {
                out << para;
                continue;
            }
            const QStringList words = para.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // The first line keeps the paragraph's indent.
            qsizetype indent = 0;
            while (indent < para.size() && para[indent] == QLatin1Char(' ')) ++indent;
            QString line = para.left(indent);
            bool fresh = true;  // no word on the line yet
            for (const QString& word : words) {
                const QString candidate = fresh ? line + word : line + QLatin1Char(' ') + word;
                fresh = false;
                if (fm.horizontalAdvance(candidate) <= width) {
                    line = candidate;
                    continue;
                }
                if (!line.trimmed().isEmpty()) out << line;
                // A word wider than the box is cut into the longest pieces
                // that fit; the last piece starts the next line.
                qsizetype from = 0;
                for (;;) {
                    const QStringView rest = QStringView(word).mid(from);
                    const qsizetype n = fittingLength(fm, rest, width);
                    if (n == rest.size()) break;
                    out << rest.left(n).toString();
                    from += n;
                }
                line = word.mid(from);
            }
            out << line;
        }
        return out;
    }

    // The font a number (`lines`) is printed in within `widthMm`: its own
    // where it fits, else the largest smaller size, down to half of it (and
    // never below 4 points), at which every line fits; its own again when
    // none does (it then shows as marks).
    Font shrunk(const QStringList& lines, const Font& f, double widthMm)
    {
        const double width = std::max(0.0, widthMm) / kMmPerUnit + 0.5;
        const auto fitsAt = [&](const Font& g) {
            const QFontMetricsF& fm = *metrics(g).fm;
            return std::all_of(lines.begin(), lines.end(), [&](const QString& l) { return fm.horizontalAdvance(l) <= width; });
        };
        if (fitsAt(f)) return f;
        const double least = std::max(4.0, f.size / 2);
        // Widths grow with the size: the largest fitting size in quarter
        // points is found by halving.
        int lo = static_cast<int>(std::ceil(least * 4)), hi = static_cast<int>(std::floor(f.size * 4)) - 1;
        Font g = f;
        int best = -1;
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            g.size = mid / 4.0;
            if (fitsAt(g)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (best < 0) return f;
        g.size = best / 4.0;
        return g;
    }

    // At most `maxLines` lines (at least one) and, with `cut`, each no wider
    // than `widthMm`: text is cut at the edge; a number
    // (`numeric`) that does not fit shows as "#" marks, since a cut number
    // reads as another.
    void fit(QStringList& lines, const Font& f, double widthMm, bool numeric, qsizetype maxLines, bool cut)
    {
        if (lines.size() > maxLines) lines.erase(lines.begin() + std::max<qsizetype>(1, maxLines), lines.end());
        if (!cut) return;
        const QFontMetricsF& fm = *metrics(f).fm;
        const double width = std::max(0.0, widthMm) / kMmPerUnit + 0.5;  // half a unit for rounding
        for (QString& line : lines) {
            if (fm.horizontalAdvance(line) <= width) continue;
            if (numeric) {
                const QString hash = QStringLiteral("#");
                line = hash.repeated(std::max<qsizetype>(1, static_cast<qsizetype>(width / fm.horizontalAdvance(hash))));
                if (fm.horizontalAdvance(line) > width) line.clear();
                continue;
            }
            const qsizetype n = fittingLength(fm, line, width);
            line = fm.horizontalAdvance(line.left(n)) <= width ? line.left(n) : QString();
        }
    }

private:
    // The length of the longest start of `s` (at least one character, a
    // surrogate pair kept whole) that is no wider than `width`. Each line
    // costs measurements of starts at most twice its own length: the length
    // doubles until it does not fit, then the break is found by halving, so
    // a long word is laid out in time proportional to its length.
    static qsizetype fittingLength(const QFontMetricsF& fm, QStringView s, double width)
    {
        const auto whole = [&](qsizetype n) {
            // Never between the halves of a surrogate pair.
            if (n < s.size() && n > 0 && s[n - 1].isHighSurrogate()) return n + 1;
            return n;
        };
        const auto fits = [&](qsizetype n) { return fm.horizontalAdvance(s.left(n).toString()) <= width; };
        const qsizetype first = whole(1);
        if (first >= s.size() || !fits(first)) return std::min(first, s.size());
        qsizetype good = first;
        qsizetype bad = 0;  // 0: no length found too wide yet
        for (qsizetype n = first * 2; !bad; n *= 2) {
            if (n >= s.size()) {
                if (fits(s.size())) return s.size();
                bad = s.size();
            } else if (fits(n)) {
                good = n;
            } else {
                bad = n;
            }
        }
        while (bad - good > 1) {
            const qsizetype mid = good + (bad - good) / 2;
            if (fits(mid)) {
                good = mid;
            } else {
                bad = mid;
            }
        }
        if (good < s.size() && s[good - 1].isHighSurrogate()) return good - 1;
        return good;
    }

    QImage dev_;
    std::unordered_map<QString, Metrics> cache_;
};

// A running sum or count. Amounts add in whole ten-thousandths, as the
// database's sums do, so a column of amounts totals to the exact decimal.
struct Acc {
    const Element* e = nullptr;
    const ReportDef* def = nullptr;
    qint64 units = 0;
    bool exact = true;
    double sum = 0;
    qint64 count = 0;

    void reset()
    {
        units = 0;
        exact = true;
        sum = 0;
        count = 0;
    }
    void add(const QVariant& v)
    {
        ++count;
        if (e->function != CalcFunction::Sum || !v.isValid() || v.isNull()) return;
        const double x = v.toDouble();
        sum += x;
        std::int64_t u = 0;
        if (exact && db::isUnitAmount(x) && db::amountUnits(x, &u)) {
            units += u;
        } else {
            exact = false;
        }
    }
    // Takes back a row added before (a row moved to the next page).
    void remove(const QVariant& v)
    {
        --count;
        if (e->function != CalcFunction::Sum || !v.isValid() || v.isNull()) return;
        const double x = v.toDouble();
        sum -= x;
        std::int64_t u = 0;
        if (exact && db::isUnitAmount(x) && db::amountUnits(x, &u)) {
            units -= u;
        } else {
            exact = false;
        }
    }
    double value() const
    {
        if (e->function == CalcFunction::Count) return static_cast<double>(count);
        return exact ? db::unitsToDouble(units) : sum;
    }
};

QString formatNumber(double x, bool integral, const QString& format)
{
    if (!format.isEmpty()) return db::formatPicture(format, x);
    return integral ? QString::number(static_cast<qint64>(x)) : db::formatGeneral(x, 15);
}

// A value as the report prints it: numbers by the element's picture (the
// money module's), dates dd/mm/yyyy unless a picture says otherwise.
QString formatValue(const QVariant& v, const QString& format, std::optional<double>& number, std::optional<QDate>* date = nullptr)
{
    if (!v.isValid() || v.isNull()) return QString();
    if (isNumericValue(v)) {
        number = v.toDouble();
        const bool integral = v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
        return formatNumber(*number, integral, format);
    }
    switch (v.typeId()) {
    case QMetaType::QDate:
        if (date && v.toDate().isValid()) *date = v.toDate();
        return db::formatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format, QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime:
        return db::formatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : format, v.toDateTime());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

// Stops a run after a device reported a cancel.
struct Stop {};

}  // namespace

struct Layout::Impl {
    const Template& t;
    Pipeline& main;
    const PipelineSet& others;
    QString imageFolder;
    Measurer measure;

    Device* device = nullptr;
    int pageCount = 0;
    RunResult result;
    Page page;
    bool pageOpen = false;
    double y = 0, bodyTop = 0, bodyBottom = 0;
    int bandSeq = 0;
    std::vector<Acc> accs;
    QHash<const Element*, int> accIndex;
    QHash<const ReportDef*, QStringList> defFields;
    Layout::BandEvents bandEvents;
    Layout::SeriesSet chartSeries;

    // The group whose values count their pages apart: its level in the
    // body's groups (-1: none), the value printing (from 0), the page it
    // started on, and each value's page count from this run and the last.
    int pageLevel = -1;
    int instance = -1;
    int instanceFirstPage = 1;
    std::vector<int> instancePages, knownInstancePages;
    // While a page ends because a group's value changed, its footer prints
    // from the row before (the value that ends).
    bool endingGroup = false;

    // The last row of a detail band, kept with its group footers while
    // nothing was placed below it, with what it added to the page's sums.
    struct Kept {
        const ReportDef* def = nullptr;
        int seq = -1;
        int page = 0;
        double top = 0, height = 0;
        std::vector<std::pair<size_t, QVariant>> pageValues;
    } kept;

    // The levels of the body's groups whose value has its header printed
    // and continues; their headers marked to repeat print again at the top
    // of each new page, "(continued)" while `repeating`.
    int openLevels = 0;
    bool repeating = false;

    struct Ctx {
        const ReportDef* def = nullptr;
        Pipeline* pipe = nullptr;
        double dx = 0;
        QString prefix;
        std::shared_ptr<QHash<QString, QVariant>> prev;
        bool usePrev = false;
    };
    Ctx mainCtx;

    Impl(const Template& t_, Pipeline& m, const PipelineSet& o, const QString& folder)
        : t(t_), main(m), others(o), imageFolder(folder)
    {
        collect(t.body);
        for (size_t i = 0; i < t.body.groups.size(); ++i) {
            if (t.body.groups[i].resetPageNumber) {
                pageLevel = static_cast<int>(i);
                break;
            }
        }
    }

    // Calculations get their accumulators, and every def the fields its
    // footers need from the row before.
    void collect(const ReportDef& def)
    {
        QStringList fields;
        for (const Group& g : def.groups) fields << g.field;
        const auto ownFields = [&](const Condition& c) {
            for (const auto& [pipe, field] : c.fields()) {
                if (pipe.isEmpty() || pipe.compare(def.pipeline, Qt::CaseInsensitive) == 0) fields << field;
            }
        };
        for (const Group& g : def.groups) ownFields(g.newPageCondition);
        for (const Band& b : def.bands) {
            ownFields(b.condition);
            for (const Element& e : b.elements) {
                ownFields(e.condition);
                if (e.type == ElementType::Calc) {
                    accIndex.insert(&e, static_cast<int>(accs.size()));
                    accs.push_back(Acc{&e, &def});
                }
                if (!e.field.isEmpty() && (e.pipeline.isEmpty() || e.pipeline.compare(def.pipeline, Qt::CaseInsensitive) == 0)) {
                    fields << e.field;
                }
                for (const auto& p : e.params) fields << p.second;
                if (e.sub) collect(*e.sub);
            }
        }
        fields.removeDuplicates();
        defFields.insert(&def, fields);
    }

    Pipeline* pipelineNamed(const QString& name) const
    {
        if (name.isEmpty() || name.compare(main.name(), Qt::CaseInsensitive) == 0) return &main;
        return others.find(name);
    }

    const ChartSeries* seriesNamed(const QString& name) const
    {
        for (auto it = chartSeries.begin(); it != chartSeries.end(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
        }
        return nullptr;
    }

    void checkPipelines(const ReportDef& def) const
    {
        for (const Band& b : def.bands) {
            for (const Element& e : b.elements) {
                if (!e.pipeline.isEmpty() && !pipelineNamed(e.pipeline)) {
                    throw TemplateError(("Pipeline " + e.pipeline + " of " + e.name + " is not known").toStdString());
                }
                if (e.type == ElementType::Chart) {
                    // The report's own rows stream past once: a chart reads
                    // the whole of another pipeline, or a handed series.
                    if (!e.pipeline.isEmpty() && pipelineNamed(e.pipeline) == &main) {
                        throw TemplateError(("Chart " + e.name + " cannot chart the report's own pipeline").toStdString());
                    }
                    if (e.pipeline.isEmpty() && !seriesNamed(e.series)) {
                        throw TemplateError(("Series " + e.series + " of chart " + e.name + " is not known").toStdString());
                    }
                }
                if (e.sub) checkPipelines(*e.sub);
            }
        }
    }

    QVariant value(const Ctx& ctx, const QString& pipeline, const QString& field) const
    {
        if (pipeline.isEmpty() || pipeline.compare(ctx.pipe->name(), Qt::CaseInsensitive) == 0) {
            if (ctx.usePrev || ctx.pipe->eof()) return ctx.prev->value(field);
            return ctx.pipe->value(field);
        }
        const Pipeline* p = pipelineNamed(pipeline);
        return p ? p->value(field) : QVariant();
    }

    bool holds(const Ctx& ctx, const Condition& c) const
    {
        if (c.isEmpty()) return true;
        return c.holds([&](const QString& pipeline, const QString& field) { return value(ctx, pipeline, field); });
    }

    // ---- elements

    // The text keeps to its element: wrapping or stretching text makes the
    // element as high as its lines; other text keeps the lines its height
    // holds (one at least), each cut at the element's width. A number, a
    // date (`whole`) or a text of digits and marks alone (a figure or a
    // rule a run wrote as text) never wraps, since a broken figure reads as two: a
    // number too wide for its box prints smaller, and only where even that
    // does not fit shows as marks.
    void setText(Item& it, const Element& e, const QString& text, bool numeric = false, bool whole = false)
    {
        static const QString figureMarks = QStringLiteral(",.:;()+-*/%=_#");
        const bool words = !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || c.isSpace() || figureMarks.contains(c); });
        const bool wrap = e.wrap && !numeric && !whole && words;
        it.kind = ItemKind::Text;
        it.font = e.font;
        it.align = e.align;
        const double fontLineHeight = measure.metrics(e.font).lineHeight;
        it.lines = measure.lines(text, e.font, e.width, wrap);
        qsizetype maxLines = it.lines.size();
        if (!e.stretch && !wrap && fontLineHeight > 0) {
            maxLines = static_cast<qsizetype>(std::floor(e.height / fontLineHeight + 0.05));
        }
        if (numeric) it.font = measure.shrunk(it.lines, e.font, e.width);
        it.whole = text;
        // Wrapped lines fit already (but for a box narrower than one
        // character, which takes one a line).
        measure.fit(it.lines, it.font, e.width, numeric, maxLines, !wrap);
        // Each line is as high as its text stands, fallback fonts included:
        // a text that grows takes lines of that height, and one that keeps
        // the lines its height holds grows by what its lines stand taller
        // than its font's, so that no line is cut at the foot.
        it.lineHeight = measure.shapedLineHeight(it.lines, e.font);
        if (e.stretch || wrap) {
            it.rect.setHeight(std::max(e.height, it.lines.size() * it.lineHeight));
        } else if (it.lineHeight > fontLineHeight) {
            it.rect.setHeight(e.height + it.lines.size() * (it.lineHeight - fontLineHeight));
        }
    }

    QString systemText(const Element& e) const
    {
        int number = page.number;
        int count = pageCount > 0 ? pageCount : page.number;
        if (pageLevel >= 0 && instance >= 0) {
            // Pages of the group's value alone; the count is known once a
            // pass has laid the pages out.
            const size_t value = static_cast<size_t>(instance);
            number = page.number - instanceFirstPage + 1;
            count = value < knownInstancePages.size() ? knownInstancePages[value] : count;
            if (pageCount <= 0) count = number;
        }
        if (e.value == QLatin1String("page")) return QString::number(number);
        if (e.value == QLatin1String("pages")) return QString::number(count);
        if (e.value == QLatin1String("pageOfPages")) return QStringLiteral("Page %1 of %2").arg(number).arg(count);
        if (e.value == QLatin1String("continued")) return repeating ? QStringLiteral("(continued)") : QString();
        if (e.value == QLatin1String("date")) return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        return QTime::currentTime().toString(QStringLiteral("hh:mm"));
    }

    // False when the element prints nothing here.
    bool makeItem(const Ctx& ctx, const Element& e, Item& it)
    {
        it.name = e.name;
        it.rect = QRectF(e.x, e.y, e.width, e.height);
        switch (e.type) {
        case ElementType::Text:
            setText(it, e, e.text);
            return true;
        case ElementType::Field: {
            std::optional<double> number;
            std::optional<QDate> date;
            const QVariant v = value(ctx, e.pipeline, e.field);
            const QString text = formatValue(v, e.format, number, &date);
            const bool dateValue = v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
            setText(it, e, text, number.has_value(), dateValue);
            it.number = number;
            it.date = date;
            it.format = e.format;
            return true;
        }
        case ElementType::Calc: {
            const double v = accs[accIndex.value(&e)].value();
            setText(it, e, formatNumber(v, e.function == CalcFunction::Count, e.format), true);
            it.number = v;
            it.format = e.format;
            return true;
        }
        case ElementType::System:
            setText(it, e, systemText(e));
            return !(e.value == QLatin1String("continued") && it.lines.join(QString()).isEmpty());
        case ElementType::Line:
        case ElementType::Box:
            it.kind = e.type == ElementType::Line ? ItemKind::Line : ItemKind::Box;
            it.lineWidth = e.lineWidth;
            it.fill = e.fill;
            return true;
        case ElementType::Image: {
            const QString name = e.file.isEmpty() ? value(ctx, e.pipeline, e.field).toString() : e.file;
            if (name.trimmed().isEmpty()) return false;
            const QString path = resolveImageFile(name, imageFolder);
            if (path.isEmpty()) {
                const QString wanted = imageFileName(name, imageFolder);
                if (!result.missingImages.contains(wanted)) result.missingImages << wanted;
                return false;
            }
            it.kind = ItemKind::Image;
            it.imageFile = path;
            return true;
        }
        case ElementType::Chart:
            it.kind = ItemKind::Chart;
            it.font = e.font;
            it.chart = makeChart(ctx, e);
            return true;
        case ElementType::SubReport:
            return false;
        }
        return false;
    }

    // The chart's points: the rows of its pipeline (opened for the master
    // row it prints with, as a sub-report's), or its series as handed now.
    std::shared_ptr<const Chart> makeChart(const Ctx& ctx, const Element& e)
    {
        auto chart = std::make_shared<Chart>();
        chart->title = e.title;
        chart->xTitle = e.xTitle;
        chart->yTitle = e.yTitle;
        chart->legend = e.legend;
        if (e.pipeline.isEmpty()) {
            chart->series = *seriesNamed(e.series);
            chart->series.name = e.series;
            return chart;
        }
        chart->series.name = e.series;
        chart->series.color = QColor::fromString(e.color);
        Pipeline* p = pipelineNamed(e.pipeline);
        if (p == ctx.pipe) {
            throw TemplateError(("Chart " + e.name + " cannot chart the rows it prints among").toStdString());
        }
        QVariantMap params;
        for (const auto& pr : e.params) params.insert(pr.first, value(ctx, QString(), pr.second));
        p->open(params);
        for (int n = 1; !p->eof(); ++n, p->next()) {
            std::optional<double> ignored;
            const QString label = e.labelField.isEmpty() ? QString::number(n) : formatValue(p->value(e.labelField), QString(), ignored);
            chart->series.add(p->value(e.field).toDouble(), label);
        }
        p->close();
        return chart;
    }

    // ---- pages

    QString bandName(const Ctx& ctx, const Band& b) const
    {
        return ctx.prefix + bandTypeName(b.type) + (b.group.isEmpty() ? QString() : QLatin1Char(':') + b.group);
    }

    bool fits(double h) const { return y + h <= bodyBottom + 1e-6 || y <= bodyTop + 1e-6; }

    // Lays out `elems` of a band as one strip `height` high, their tops
    // moved up by `shift`; a body strip that does not fit starts a new page.
    // A detail strip adds its row to the calculations once it has its page.
    void place(const Ctx& ctx, const Band& band, const std::vector<const Element*>& elems, double shift, double height,
               bool body, bool accumulate)
    {
        std::vector<Item> items;
        std::vector<const Element*> sources;
        std::vector<std::pair<size_t, const Element*>> calcs;
        double h = height;
        double grownBottom = -1;  // the lowest designed bottom of a text that grew
        for (const Element* e : elems) {
            Item it;
            if (!holds(ctx, e->condition) || !makeItem(ctx, *e, it)) continue;
            it.rect.translate(0, -shift);
            if (it.rect.height() > e->height + 1e-9) grownBottom = std::max(grownBottom, e->y - shift + e->height);
            h = std::max(h, it.rect.bottom() + (height - (e->y - shift + e->height)));
            if (e->type == ElementType::Calc || e->type == ElementType::System) calcs.emplace_back(items.size(), e);
            items.push_back(std::move(it));
            sources.push_back(e);
        }
        if (h > height && grownBottom >= 0) {
            // The band grew: what lies below the grown text moves down with
            // it, and boxes and lines reaching down to it stretch, so a
            // frame or a rule stays around and under the row.
            const double grow = h - height;
            for (size_t i = 0; i < items.size(); ++i) {
                const Element* e = sources[i];
                const double top = e->y - shift, bottom = top + e->height;
                if (items[i].rect.height() > e->height + 1e-9) continue;
                if (top >= grownBottom - 1e-6) {
                    items[i].rect.translate(0, grow);
                } else if ((e->type == ElementType::Box || e->type == ElementType::Line) && bottom >= grownBottom - 1e-6) {
                    items[i].rect.setHeight(items[i].rect.height() + grow);
                }
            }
        }
        if (body && !fits(h)) newPage();
        if (accumulate) {
            kept = Kept{ctx.def, bandSeq, page.number, y, h, {}};
            for (size_t i = 0; i < accs.size(); ++i) {
                const Acc& a = accs[i];
                if (a.def == ctx.def && a.e->reset == CalcReset::Page) kept.pageValues.emplace_back(i, accValue(ctx, a));
            }
            addRow(ctx);
        }
        if (accumulate || body) {
            // The page (and with it page totals and the page number) may
            // have changed since the strip was measured.
            for (auto& [index, e] : calcs) {
                const QRectF rect = items[index].rect;
                makeItem(ctx, *e, items[index]);
                items[index].rect = rect;
            }
        }
        const QString name = bandName(ctx, band);
        for (Item& it : items) {
            it.rect.translate(t.page.left + ctx.dx, y);
            it.band = name;
            it.bandSeq = bandSeq;
            it.repeated = repeating;
            page.items.push_back(std::move(it));
        }
        ++bandSeq;
        y += h;
    }

    // A band with its elements; a sub-report element runs its rows between
    // the elements above it and those below it.
    void placeBand(const Ctx& ctx, const Band* band, bool body, bool accumulate)
    {
        if (!band) {
            if (accumulate) addRow(ctx);
            return;
        }
        if (!bandEvents.isEmpty()) {
            const auto event = bandEvents.constFind(bandName(ctx, *band));
            if (event != bandEvents.constEnd() && *event) (*event)();
        }
        if (!holds(ctx, band->condition)) {
            // A hidden detail band still counts its row.
            if (accumulate) addRow(ctx);
            return;
        }
        const Element* sub = nullptr;
        for (const Element& e : band->elements) {
            if (e.type == ElementType::SubReport) {
                sub = &e;
                break;
            }
        }
        // A sub-report whose condition fails prints none of its rows; its
        // place in the band stays.
        if (sub && !holds(ctx, sub->condition)) sub = nullptr;
        std::vector<const Element*> above, below;
        for (const Element& e : band->elements) {
            if (&e == sub || e.type == ElementType::SubReport) continue;
            (sub && e.y >= sub->y ? below : above).push_back(&e);
        }
        if (!sub) {
            place(ctx, *band, above, 0, band->height, body, accumulate);
            return;
        }
        place(ctx, *band, above, 0, sub->y, body, accumulate);
        runSub(ctx, *sub);
        const double rest = sub->y + sub->height;
        place(ctx, *band, below, rest, std::max(0.0, band->height - rest), body, false);
    }

    Ctx fixedCtx() const
    {
        Ctx c = mainCtx;
        c.usePrev = main.eof() || endingGroup;
        return c;
    }

    void newPage()
    {
        if (pageOpen) finishPage();
        page = Page();
        page.number = result.pages + 1;
        pageOpen = true;
        y = t.page.top;
        const Band* footer = t.body.band(BandType::PageFooter);
        bodyBottom = t.page.pageHeight() - t.page.bottom - (footer ? footer->height : 0);
        for (Acc& a : accs) {
            if (a.e->reset == CalcReset::Page) a.reset();
        }
        placeBand(fixedCtx(), t.body.band(BandType::PageHeader), false, false);
        if (page.number == 1) placeBand(fixedCtx(), t.body.band(BandType::Title), false, false);
        repeatHeaders();
        bodyTop = y;
    }

    // The headers of the groups whose value goes on over the page break,
    // outer first, where they are marked to repeat.
    void repeatHeaders()
    {
        const auto& groups = t.body.groups;
        const Ctx ctx = fixedCtx();
        for (int i = 0; i < openLevels && i < static_cast<int>(groups.size()); ++i) {
            const Band* b = t.body.band(BandType::GroupHeader, groups[i].name);
            if (!b || !b->repeat) continue;
            repeating = true;
            placeBand(ctx, b, false, false);
            repeating = false;
        }
    }

    void finishPage()
    {
        y = bodyBottom;
        placeBand(fixedCtx(), t.body.band(BandType::PageFooter), false, false);
        pageOpen = false;
        ++result.pages;
        if (device) {
            device->addPage(page);
            if (device->cancelled()) {
                result.cancelled = true;
                throw Stop();
            }
        }
        page.items.clear();
    }

    // ---- rows

    QVariant accValue(const Ctx& ctx, const Acc& a) const
    {
        return a.e->function == CalcFunction::Sum ? value(ctx, a.e->pipeline, a.e->field) : QVariant();
    }

    void addRow(const Ctx& ctx)
    {
        for (Acc& a : accs) {
            if (a.def == ctx.def) a.add(accValue(ctx, a));
        }
    }

    void resetGroup(const Ctx& ctx, const QString& group)
    {
        for (Acc& a : accs) {
            if (a.def == ctx.def && a.e->reset == CalcReset::Group && a.e->group == group) a.reset();
        }
    }

    void runSub(const Ctx& master, const Element& e)
    {
        QVariantMap params;
        for (const auto& p : e.params) params.insert(p.first, value(master, QString(), p.second));
        Ctx c;
        c.def = e.sub.get();
        c.pipe = pipelineNamed(e.pipeline);
        c.dx = master.dx + e.x;
        c.prefix = QStringLiteral("subreport:");
        c.prev = std::make_shared<QHash<QString, QVariant>>();
        runRows(c, params);
    }

    void runRows(Ctx& ctx, const QVariantMap& params, bool open = true)
    {
        const ReportDef& def = *ctx.def;
        if (open) ctx.pipe->open(params);
        ctx.prev->clear();
        for (Acc& a : accs) {
            if (a.def == &def) a.reset();
        }
        const bool isMain = ctx.def == &t.body;
        const QStringList& fields = defFields[&def];
        const int levels = static_cast<int>(def.groups.size());
        QVector<QVariant> keys(levels);
        bool any = false;
        while (!ctx.pipe->eof()) {
            if (!any && !isMain) placeBand(ctx, def.band(BandType::Title), true, false);
            int from = 0;
            if (any) {
                from = levels;
                for (int i = 0; i < levels; ++i) {
                    if (ctx.pipe->value(def.groups[i].field) != keys[i]) {
                        from = i;
                        break;
                    }
                }
                if (from < levels) footers(ctx, from);
            }
            for (int i = 0; i < levels; ++i) keys[i] = ctx.pipe->value(def.groups[i].field);
            if (isMain) startGroupPage(from, any);
            for (int i = from; i < levels; ++i) {
                resetGroup(ctx, def.groups[i].name);
                if (isMain) openLevels = i;
                placeBand(ctx, def.band(BandType::GroupHeader, def.groups[i].name), true, false);
            }
            if (isMain) openLevels = levels;
            placeBand(ctx, def.band(BandType::Detail), true, true);
            for (const QString& f : fields) ctx.prev->insert(f, ctx.pipe->value(f));
            any = true;
            ctx.pipe->next();
        }
        if (any) footers(ctx, 0, true);
        if (any || isMain) {
            Ctx last = ctx;
            last.usePrev = true;
            placeBand(last, def.band(BandType::Summary), true, false);
        }
        ctx.pipe->close();
    }

    // A new value of the groups from level `from` on: a new page where one
    // of them asks for it, and a new count of pages for the page group.
    void startGroupPage(int from, bool any)
    {
        const auto& groups = t.body.groups;
        const int levels = static_cast<int>(groups.size());
        const auto breaksAt = [&](int i) { return groups[i].newPage && holds(mainCtx, groups[i].newPageCondition); };
        const bool newInstance = pageLevel >= from && breaksAt(pageLevel);
        bool breaks = newInstance;
        for (int i = from; i < levels && !breaks; ++i) breaks = breaksAt(i);
        if (!any) {
            // The first value's pages count apart only where it breaks.
            instance = newInstance ? 0 : -1;
            return;
        }
        if (!breaks || (!newInstance && y <= bodyTop + 1e-6)) return;
        endingGroup = true;
        finishPage();
        endingGroup = false;
        if (newInstance) {
            closeInstance();
            ++instance;
            instanceFirstPage = result.pages + 1;
        }
        newPage();
    }

    void closeInstance()
    {
        if (instance < 0) return;
        if (instancePages.size() <= static_cast<size_t>(instance)) instancePages.resize(instance + 1);
        instancePages[instance] = result.pages - instanceFirstPage + 1;
    }

    // Keeps the last row of a detail band with the group footers that
    // follow it: when they do not fit below it and the row is not alone at
    // the top of its page, the row moves to a new page with them.
    void keepWithFooters(const Ctx& ctx, int downTo, bool atEnd)
    {
        if (kept.def != ctx.def || kept.page != page.number || !pageOpen || kept.seq < 0) return;
        if (std::abs(kept.top + kept.height - y) > 1e-6 || kept.top <= bodyTop + 1e-6) return;
        Ctx last = ctx;
        last.usePrev = true;
        double need = 0;
        for (int i = static_cast<int>(ctx.def->groups.size()) - 1; i >= downTo; --i) {
            const Band* b = ctx.def->band(BandType::GroupFooter, ctx.def->groups[i].name);
            if (b && holds(last, b->condition)) need += b->height;
        }
        // The report's closing totals go with its last row too.
        const Band* summary = atEnd ? ctx.def->band(BandType::Summary) : nullptr;
        if (summary && holds(last, summary->condition)) need += summary->height;
        if (need <= 0 || fits(need) || kept.height + need > bodyBottom - bodyTop + 1e-6) return;
        std::vector<Item> moved;
        auto& items = page.items;
        auto firstMoved = std::stable_partition(items.begin(), items.end(), [&](const Item& it) { return it.bandSeq != kept.seq; });
        std::move(firstMoved, items.end(), std::back_inserter(moved));
        items.erase(firstMoved, items.end());
        y = kept.top;
        // The row counts in the page totals of the page it moves to.
        for (const auto& [i, v] : kept.pageValues) accs[i].remove(v);
        newPage();
        for (const auto& [i, v] : kept.pageValues) accs[i].add(v);
        for (Item& it : moved) {
            it.rect.translate(0, y - kept.top);
            page.items.push_back(std::move(it));
        }
        y += kept.height;
        kept = Kept();
    }

    void footers(const Ctx& ctx, int downTo, bool atEnd = false)
    {
        const bool isMain = ctx.def == &t.body;
        // A page that breaks among the footers continues the ending value:
        // its headers read the row before.
        const bool wasEnding = endingGroup;
        if (isMain) endingGroup = true;
        keepWithFooters(ctx, downTo, atEnd);
        Ctx last = ctx;
        last.usePrev = true;
        for (int i = static_cast<int>(ctx.def->groups.size()) - 1; i >= downTo; --i) {
            placeBand(last, ctx.def->band(BandType::GroupFooter, ctx.def->groups[i].name), true, false);
            if (isMain) openLevels = i;
        }
        endingGroup = wasEnding;
    }
};

Layout::Layout(const Template& t, Pipeline& main, const PipelineSet& others, const QString& imageFolder)
    : d(std::make_unique<Impl>(t, main, others, imageFolder))
{
}

Layout::~Layout() = default;

void Layout::setBandEvents(const BandEvents& events)
{
    d->bandEvents = events;
}

void Layout::setChartSeries(const SeriesSet& series)
{
    d->chartSeries = series;
}

RunResult Layout::run(Device* device, int pageCount)
{
    Impl& s = *d;
    s.checkPipelines(s.t.body);
    s.device = device;
    s.pageCount = pageCount;
    s.result = RunResult();
    s.pageOpen = false;
    s.bandSeq = 0;
    s.mainCtx = Impl::Ctx();
    s.mainCtx.def = &s.t.body;
    s.mainCtx.pipe = &s.main;
    s.mainCtx.prev = std::make_shared<QHash<QString, QVariant>>();
    // The first page is laid out before the first row is read: it belongs
    // to the first value of the page group, if there is one.
    s.instance = s.pageLevel >= 0 ? 0 : -1;
    s.instanceFirstPage = 1;
    s.instancePages.clear();
    s.endingGroup = false;
    s.kept = Impl::Kept();
    s.openLevels = 0;
    s.repeating = false;
    // A run that stops early (a cancel, an error) leaves its pipelines where
    // it stood; they are closed, so that none keeps its rows after the run.
    struct CloseAll {
        Impl& s;
        ~CloseAll()
        {
            s.main.close();
            for (const QString& name : s.others.names()) {
                if (Pipeline* p = s.others.find(name)) p->close();
            }
        }
    } closeAll{s};
    if (device) device->begin(s.t, pageCount);
    try {
        s.main.open();
        s.newPage();
        s.runRows(s.mainCtx, {}, false);
        s.finishPage();
        s.closeInstance();
        // The next pass prints each value's page count.
        s.knownInstancePages = s.instancePages;
    } catch (const Stop&) {
    }
    if (device) device->end();
    return s.result;
}

}  // namespace report
