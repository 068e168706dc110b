/*
 * Holds the named grid styles in one table and answers lookups by exact name. gridStyleNames lists
 * the names sorted, and each GridLook part returns the entry of a fixed name from the same table.
 * The table is a function-local static built on first use and kept for the rest of the program, so
 * the returned pointers and references stay valid.
 */
#include "platform/ui/widgets/gridstyles.h"

#include <QHash>

namespace ui {

namespace {

struct Named {
    const char* name;
    GridStyle style;
};

// A default-constructed QColor is invalid, which GridStyle reads as not set.
const QColor kUnset;

const QHash<QString, GridStyle>& styles()
{
    // The lambda runs once, on the first call; the language makes that initialization of a local
    // static thread-safe.
    static const QHash<QString, GridStyle> table = [] {
        const QColor sky(0xA4, 0xC4, 0xEB), lightBlue(0xD9, 0xEA, 0xF7), infoTip(0xFF, 0xFF, 0xE1), face(0xF1, 0xEF, 0xE2),
            amber(0xFE, 0xD5, 0x47), selection(0x31, 0x6A, 0xC5), olive(0x80, 0x80, 0x00), navy(0x00, 0x00, 0x80),
            black(Qt::black), white(Qt::white), yellow(0xFF, 0xFF, 0x00), aqua(0x00, 0xFF, 0xFF), red(0xFF, 0x00, 0x00),
            lime(0x00, 0xFF, 0x00), skyBlue(0xA6, 0xCA, 0xF0), orange(0xFF, 0x76, 0x35);
        // Several names share one style (cxStyle1, cxStyle10 and cxStyle12, for instance), and
        // each name is its own key.
        const Named named[] = {
            {"cxStyle1", {sky, kUnset, false}},         {"cxStyle10", {sky, kUnset, false}},
            {"cxStyle12", {sky, kUnset, false}},        {"cxStyle2", {lightBlue, black, false}},
            {"cxStyleEven", {lightBlue, black, false}}, {"cxStyleOdd", {white, black, false}},
            {"cxStyle5", {infoTip, black, false}},      {"cxStyle6", {infoTip, navy, true}},
            {"cxStyle7", {face, kUnset, false}},        {"cxStyle8", {amber, black, false}},
            {"cxStyle11", {amber, black, false}},       {"cxStyleHeader", {olive, white, true}},
            {"cxStyle13", {infoTip, navy, true}},       {"cxStyle14", {selection, white, false}},
            {"YellowOnBlack", {yellow, kUnset, false}}, {"AquaOnBlack", {kUnset, aqua, false}},
            {"RedOnBlack", {black, red, true}},         {"WhiteOnBlack", {black, white, true}},
            {"YellowOnBlack2", {black, yellow, true}},  {"LimeOnBlack", {black, lime, true}},
            {"BlackOnBlack", {black, black, false}},    {"AquaOnBlack2", {black, aqua, true}},
            {"ManualChq", {black, aqua, false}},        {"cxGroup", {skyBlue, black, true}},
            {"LimeOnBlack2", {black, lime, false}},     {"BlackOnRed", {red, kUnset, false}},
            {"BlackOnOrange", {orange, kUnset, false}}, {"cxStyleEvenBold", {lightBlue, black, true}},
            {"cxStyleOddBold", {white, black, true}},   {"BlackOnAqua", {aqua, kUnset, false}},
        };
        QHash<QString, GridStyle> t;
        // QHash::insert replaces an existing key, so a name listed twice would keep its last
        // style.
        for (const auto& n : named) t.insert(QString::fromLatin1(n.name), n.style);
        return t;
    }();
    return table;
}

const GridStyle& byName(const char* name)
{
    return *gridStyle(QString::fromLatin1(name));
}

}  // namespace

const GridStyle* gridStyle(const QString& name)
{
    const auto& t = styles();
    const auto it = t.constFind(name);
    // Points into the static table; nullptr when the name is absent, matched case-sensitively as
    // QString keys compare.
    return it == t.constEnd() ? nullptr : &it.value();
}

QStringList gridStyleNames()
{
    // QHash keys come in no set order, hence the case-sensitive sort.
    QStringList names = styles().keys();
    names.sort();
    return names;
}

const GridStyle& GridLook::background() { return byName("cxStyle1"); }
const GridStyle& GridLook::evenRow() { return byName("cxStyleEven"); }
const GridStyle& GridLook::oddRow() { return byName("cxStyleOdd"); }
const GridStyle& GridLook::inactive() { return byName("cxStyle10"); }
const GridStyle& GridLook::search() { return byName("cxStyle11"); }
const GridStyle& GridLook::selection() { return byName("cxStyle14"); }
const GridStyle& GridLook::footer() { return byName("cxStyle6"); }
const GridStyle& GridLook::group() { return byName("cxStyle7"); }
const GridStyle& GridLook::groupByBox() { return byName("cxStyle8"); }
const GridStyle& GridLook::header() { return byName("cxStyleHeader"); }
const GridStyle& GridLook::indicator() { return byName("cxStyle12"); }

}  // namespace ui
