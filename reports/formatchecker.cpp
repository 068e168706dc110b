/*
 * Checks a financial-statement format line by line and marks each line that fails. CheckFormat
 * first scans every line for .D, which limits the column codes and stock terms, and .G, which
 * turns the account lists off. It then passes each line to one Checker: lines before @contents go
 * to header, later ones to contents, and each returns an empty string or a message. While it
 * checks statement terms, the Checker records in coverage_ which accounts the format names. With
 * .M on, the accounts of the chosen GL types that are left out, or named without belonging, are
 * listed above the text. Markers from an earlier check are stripped first, so checking twice gives
 * the same text.
 */
#include "reports/formatchecker.h"

#include "reports/formatlanguage.h"
#include "services/companydata.h"

#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

// Everything from the first "//" on is dropped, so a comment may follow a control on the same
// line.
QString withoutComment(const QString& line)
{
    const qsizetype at = line.indexOf(QLatin1String("//"));
    return (at < 0 ? line : line.left(at)).trimmed();
}

// Empty text does not count as digits, so "*T" alone fails the *T checks.
bool allDigits(const QString& s)
{
    if (s.isEmpty()) return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Kept per account: used once a statement term or a ^~ range names it; extra when it was named
// without being an informat account of a covered GL type.
struct Coverage {
    bool used = false, extra = false;
};

class Checker {
public:
    // Types is matched by substring, so "BS,PL" covers BS and PL; if none of the six codes is
    // found, every type is covered. chart_ keeps every account for the validity tests, while
    // coverage_ keeps only informat accounts of covered types, each starting unused.
    Checker(const QString& types, const QVector<ChartAccount>& chart)
    {
        static const QStringList order{QStringLiteral("DL"), QStringLiteral("CL"), QStringLiteral("BS"),
                                       QStringLiteral("PL"), QStringLiteral("RE"), QStringLiteral("AL")};
        QStringList covered;
        for (const QString& t : order)
            if (types.contains(t)) covered << t;
        if (covered.isEmpty()) covered = order;
        for (const ChartAccount& a : chart) {
            chart_.insert(a.glcode);
            if (a.informat && covered.contains(a.gltype)) coverage_[a.glcode] = Coverage{};
        }
    }

    // CheckFormat sets dRestriction and gOption from its prescan before any line is checked, so .D
    // and .G act on lines above them too; header sets mark when it meets .M.
    bool dRestriction = false, gOption = false, mark = false;
    QMap<QString, Coverage> coverage_;

    // The message of a faulty line, empty when it passes.
    QString header(const QString& w)
    {
        // A line not starting with a dot is either an @REF reference, whose code must be in the
        // chart, or a column line, which must name column 1.
        if (!w.startsWith(QLatin1Char('.'))) {
            if (w.startsWith(QLatin1String("@REF"), Qt::CaseInsensitive)) {
                return chart_.contains(w.mid(4).trimmed()) ? QString() : QStringLiteral(" !(Reference code is not valid)");
            }
            if (!w.contains(QLatin1String("1:"))) return QStringLiteral(" !(Report definition control not valid)");
            // Each n: present must be followed by a valid three-letter column code and must not
            // appear again. "1:CYM 2:CCB" passes and "1:CYM 1:CCM" fails; under .D only CCM and
            // CYM pass.
            for (int n = 1; n <= 6; ++n) {
                const QString key = QString::number(n) + QLatin1Char(':');
                const qsizetype at = w.indexOf(key);
                if (at < 0) continue;
                const QString code = w.mid(at + 2, 3);
                if (!IsColumnCode(code) || w.indexOf(key, at + 1) >= 0) return QStringLiteral(" !(Column codes not valid)");
                if (dRestriction && code != QLatin1String("CCM") && code != QLatin1String("CYM"))
                    return QStringLiteral(" !(Column code ") + code + QStringLiteral(" cannot be used with .D)");
            }
            return {};
        }
        // Two-character dot lines are controls and are matched with case; .M is the only one that
        // changes the checker's state.
        if (w.size() == 2) {
            static const QStringList controls{QStringLiteral(".Z"), QStringLiteral(".B"), QStringLiteral(".M"),
                                              QStringLiteral(".D"), QStringLiteral(".G"), QStringLiteral(".#")};
            if (!controls.contains(w)) return QStringLiteral(" !(Not .Z, .B, .M, .D, .G or .#)");
            if (w == QLatin1String(".M")) mark = true;
            return {};
        }
        if (w.startsWith(QLatin1String(".RH"))) {
            QString t = w.mid(3);
            // Fixed dates are used only to test the macros; the replaced text is thrown away.
            return ReplaceTitleMacros(t, QDate(2000, 1, 1), QDate(2000, 1, 1), 1, 2000) ? QString()
                                                                                         : QStringLiteral(" !(Month/year codes not valid)");
        }
        if (w.startsWith(QLatin1String(".DW"))) {
            bool ok = false;
            const int digits = w.mid(3).toInt(&ok);
            // The width must be all digits from 9 to 15, so ".DW12" passes while ".DW8" and ".DW
            // 12" fail.
            return ok && allDigits(w.mid(3)) && digits >= 9 && digits <= 15 ? QString() : QStringLiteral(" !(Digits not within 9 and 15)");
        }
        return w[1] >= QLatin1Char('1') && w[1] <= QLatin1Char('6') ? QString() : QStringLiteral(" !(Columns not within 1 and 6)");
    }

    QString contents(const QString& raw, const QString& w)
    {
        // Underlines pass. Dot lines longer than two characters are not checked here, and
        // two-character ones must be .P or .T.
        if (w.compare(QLatin1String("V"), Qt::CaseInsensitive) == 0 || w.compare(QLatin1String("V2"), Qt::CaseInsensitive) == 0) return {};
        if (w.startsWith(QLatin1Char('.'))) {
            if (w.size() != 2) return {};
            return w.compare(QLatin1String(".P"), Qt::CaseInsensitive) == 0 || w.compare(QLatin1String(".T"), Qt::CaseInsensitive) == 0
                       ? QString()
                       : QStringLiteral(" !(Not .P or .T)");
        }
        // The raw line is parsed the way the builder parses it, so quoted text and @ markers are
        // split off the same way.
        const FormatLine l = ParseStatementLine(raw);
        // Every GL term must be in the chart. A term not yet in coverage_ is added as used and
        // extra, so it is later listed as not belonging.
        for (const QString& t : l.terms) {
            if (IsStockTerm(t)) {
                if (dRestriction) return QStringLiteral(" !(+OS, -OS, -CS or +CS cannot be used with .D)");
            } else if (t.startsWith(QLatin1String("*T"), Qt::CaseInsensitive)) {
                if (!allDigits(t.mid(2))) return QStringLiteral(" !(Digit after *T is not valid)");
            } else {
                if (!chart_.contains(t)) return QStringLiteral(" !(Glcode ") + t + QStringLiteral(" is not valid");
                auto it = coverage_.find(t);
                if (it != coverage_.end()) it->used = true;
                else coverage_[t] = Coverage{true, true};
            }
        }
        for (const QString& o : l.operators)
            if (o != QLatin1String("+") && o != QLatin1String("-") && o != QLatin1String("~"))
                return QStringLiteral(" !(Scope values are not +, - or ~)");
        // Each ^~ covers the accounts between two codes: the start is read back from the marker to
        // the previous stop character, the end forward to the next one. "01250 ^~ 11900 ^+ INPTAX"
        // gives 01250 to 11900. Every coverage_ entry from the start up to the end in key order is
        // marked used and no longer extra, including codes this line's terms have just added as
        // extra.
        static const QString stops = QStringLiteral("*^>@+-");
        for (qsizetype at = w.indexOf(QLatin1String("^~")); at >= 0; at = w.indexOf(QLatin1String("^~"), at + 2)) {
            qsizetype b = at - 1;
            while (b >= 0 && !stops.contains(w[b])) --b;
            const QString from = w.mid(b + 1, at - b - 1).trimmed();
            if (!coverage_.contains(from)) return QStringLiteral(" !(GL code ") + from + QStringLiteral(" is not valid)");
            qsizetype e = at + 2;
            while (e < w.size() && !stops.contains(w[e])) ++e;
            const QString to = w.mid(at + 2, e - at - 2).trimmed();
            for (auto it = coverage_.lowerBound(from); it != coverage_.end() && it.key() <= to; ++it) *it = Coverage{true, false};
        }
        if (l.target.startsWith(QLatin1String("*T"), Qt::CaseInsensitive) && !allDigits(l.target.mid(2)))
            return QStringLiteral(" !(Digit after *T is not valid)");
        return {};
    }

private:
    QSet<QString> chart_;
};

}  // namespace

QVector<ChartAccount> LoadFormatChart()
{
    QVector<ChartAccount> out;
    const db::Result r = cdata::select(QStringLiteral("select glcode, gltype, informat from glac order by glcode "));
    for (int i = 0; i < r.rows.size(); ++i)
        out.append({r.value(i, QStringLiteral("glcode")).toString(), r.value(i, QStringLiteral("gltype")).toString(),
                    r.value(i, QStringLiteral("informat")).toBool()});
    return out;
}

FormatCheckResult CheckFormat(const QString& Text, const QString& GlTypes, const QVector<ChartAccount>& Chart)
{
    QString t = Text;
    // Both line endings are accepted; rewritten text is joined with CRLF.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = t.split(QLatin1Char('\n'));
    Checker c(GlTypes, Chart);
    // The prescan compares whole lines without their comments, so .D or .G counts wherever it
    // stands, above or below @contents.
    for (const QString& line : lines) {
        const QString w = withoutComment(line);
        if (w == QLatin1String(".D")) c.dRestriction = true;
        if (w == QLatin1String(".G")) c.gOption = true;
    }
    FormatCheckResult result;
    bool changed = false, contents = false;
    QStringList body;
    for (QString line : lines) {
        // Markers from an earlier check come off first, the @error> prefix and the message from
        // "!(" on, so the line is checked as the user wrote it.
        if (line.left(7).compare(QLatin1String("@error>"), Qt::CaseInsensitive) == 0) {
            line = line.mid(7);
            changed = true;
        }
        if (const qsizetype at = line.indexOf(QLatin1String("!(")); at >= 0) {
            // The message went in after a blank: the line keeps its own text.
            line = line.left(at);
            if (line.endsWith(QLatin1Char(' '))) line.chop(1);
            changed = true;
        }
        QString message;
        // Comments, blank lines and @header rows are not checked; the @contents line puts every
        // later line under the contents rules.
        if (line.startsWith(QLatin1String("//")) || line.trimmed().isEmpty() || line.startsWith(QLatin1String("@header"))) {
        } else if (line.startsWith(QLatin1String("@contents"))) {
            contents = true;
        } else {
            const QString w = withoutComment(line);
            if (!w.isEmpty()) message = contents ? c.contents(line, w) : c.header(w);
        }
        if (!message.isEmpty()) {
            // The error count rises whether or not .M later lets the marked line be stored.
            ++result.errors;
            line = QStringLiteral("@error>") + line + message;
            changed = true;
        }
        if (!line.startsWith(QLatin1String("//*"))) body << line;
    }
    QString lists;
    // With .G no lists are made. Each non-empty list adds one error however many codes it holds.
    // The missing list is made only with .M; the extra list is made without .M too, but then it
    // only adds to the count.
    if (!c.gOption) {
        QStringList missing, extra;
        for (auto it = c.coverage_.cbegin(); it != c.coverage_.cend(); ++it) {
            if (!it->used) missing << it.key();
            if (it->extra) extra << it.key();
        }
        auto list = [&](const QStringList& codes, const char* heading) {
            if (codes.isEmpty()) return;
            ++result.errors;
            lists += QLatin1String(heading) + QLatin1String("\r\n");
            for (const QString& code : codes) lists += QStringLiteral("//* ") + code + QLatin1String("\r\n");
        };
        if (c.mark) list(missing, "//* The following GL code(s) based on GL types ARE MISSING from this file:-");
        list(extra, "//* The following GL code(s) based on GL types SHOULD NOT BE IN this file:-");
        if (!lists.isEmpty()) changed = true;
    }
    if (c.mark && !c.gOption) {
        // Lines are joined as they were read, so that checking again adds no
        // empty line at the end.
        result.text = changed ? lists + body.join(QLatin1String("\r\n")) : Text;
    } else {
        QStringList kept;
        for (const QString& line : lines)
            if (!line.startsWith(QLatin1String("//*"))) kept << line;
        result.text = kept.isEmpty() ? Text : kept.join(QLatin1String("\r\n"));
    }
    result.changed = result.text != Text;
    result.message = QStringLiteral("Check completed. ") + QString::number(result.errors) + QStringLiteral(" error") +
                     (result.errors == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" encountered.");
    if (!c.mark && result.errors > 0) result.message += QStringLiteral(" Insert/Enable .M to show errors within the format file");
    return result;
}
