#pragma once
// TdtaTemp: the four databases of the program, a spare table cursor and the
// grid styles.
//
// - dbaData "MyData", dbaTempdata "MyTempData" and dbaMain "MyMainData" point
//   at the company folder; dbaPrgdir "MyPrgdir" at the program folder. Every
//   table and query of the program names one of them. Databases on the same
//   folder share one connection, so a transaction on dbaData covers writes
//   through the other two.
// - tblTemp: a table cursor on "MyData" without a table name; its users set
//   the name before opening it.
// - The grid styles are presentation data only (colours and boldness by
//   style name): the grids of the widget kit read them.
//
// The module is created once (CreateTempModule) and reached through dtaTemp.

#include "platform/db/database.h"
#include "platform/db/table.h"

#include <QString>
#include <QVector>

#include <optional>

// A grid style: background and text colour as 0xRRGGBB (unset when the style
// leaves it to the grid), bold text, and the font every style uses.
struct GridStyle {
    QString name;
    std::optional<quint32> color;      // background
    std::optional<quint32> textColor;  // text (font colour)
    bool bold = false;
    QString fontName = QStringLiteral("Verdana");
    int fontHeight = -11;  // pixels, as the form designer writes 8 points
};

// The table-view style sheet: which style each part of a grid takes.
struct GridStyleSheet {
    QString name;
    QString caption;
    QString background, content, contentEven, contentOdd, inactive, incSearch, selection;
    QString filterBox, footer, group, groupByBox, header, indicator, preview;
};

class TdtaTemp {
public:
    // The three company databases on CompanyDir, "MyPrgdir" on ProgramFolder;
    // nothing connects until a table or query opens.
    TdtaTemp(const QString& CompanyDir, const QString& ProgramFolder);
    TdtaTemp(const TdtaTemp&) = delete;
    TdtaTemp& operator=(const TdtaTemp&) = delete;

    db::Database dbaData;
    db::Database dbaTempdata;
    db::Database dbaMain;
    db::Database dbaPrgdir;

    db::Table tblTemp;

    // Points "MyData", "MyTempData" and "MyMainData" at another company
    // folder and connects them there; "MyPrgdir" stays. When one of them
    // cannot connect there, all three go back to the folder they had (and
    // their connection state) and the error is rethrown.
    void SetCompanyFolder(const QString& Folder);

    // The styles, as members named like the styles.
    GridStyle cxStyle1, cxStyle2, cxStyle5, cxStyle6, cxStyle7, cxStyle8, cxStyle10, cxStyle11, cxStyle12;
    GridStyle cxStyle13, cxStyle14, cxStyleEven, cxStyleOdd, cxStyleHeader, cxStyleEvenBold, cxStyleOddBold;
    GridStyle cxGroup, YellowOnBlack, YellowOnBlack2, AquaOnBlack, AquaOnBlack2, RedOnBlack, WhiteOnBlack;
    GridStyle LimeOnBlack, LimeOnBlack2, BlackOnBlack, ManualChq, BlackOnRed, BlackOnOrange, BlackOnAqua;

    GridStyleSheet GridTableViewStyleSheetDevExpress;

    // Every style, in the order of the members above.
    QVector<const GridStyle*> Styles() const;
    // The style of that name (exact case), nullptr when there is none.
    const GridStyle* FindStyle(const QString& Name) const;
};

extern TdtaTemp* dtaTemp;

// Creates dtaTemp on the folders, once; a later call returns the module
// already made.
TdtaTemp* CreateTempModule(const QString& CompanyDir, const QString& ProgramFolder);
// Frees dtaTemp and sets it to nullptr.
void FreeTempModule();
