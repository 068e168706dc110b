/*
 * Builds the four named databases, the spare table cursor and the grid styles, and moves the three
 * company databases to another folder as one step. Each style is set from a background, a text
 * colour and a bold flag; the style sheet then records which style each grid part takes. Styles
 * lists every style and FindStyle searches that list. SetCompanyFolder records each database's
 * folder and connection state before repointing, so a failure can be undone.
 */
#include "core/dtatemp.h"

// Null until CreateTempModule runs; FreeTempModule sets it back.
TdtaTemp* dtaTemp = nullptr;

namespace {

constexpr quint32 kBlack = 0x000000;
constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kNavy = 0x000080;
constexpr quint32 kOlive = 0x808000;
constexpr quint32 kYellow = 0xFFFF00;
constexpr quint32 kAqua = 0x00FFFF;
constexpr quint32 kRed = 0xFF0000;
constexpr quint32 kLime = 0x00FF00;
constexpr quint32 kSkyBlue = 0xA6CAF0;

// Only the name, the colours and boldness are set; the font keeps the defaults of GridStyle.
GridStyle style(const char* name, std::optional<quint32> color, std::optional<quint32> text, bool bold)
{
    GridStyle s;
    s.name = QString::fromLatin1(name);
    s.color = color;
    s.textColor = text;
    s.bold = bold;
    return s;
}

}  // namespace

TdtaTemp::TdtaTemp(const QString& CompanyDir, const QString& ProgramFolder)
    : dbaData(QStringLiteral("MyData"), CompanyDir),
      dbaTempdata(QStringLiteral("MyTempData"), CompanyDir),
      dbaMain(QStringLiteral("MyMainData"), CompanyDir),
      dbaPrgdir(QStringLiteral("MyPrgdir"), ProgramFolder)
{
    tblTemp.setDatabaseName(QStringLiteral("MyData"));
    // The company the program has open: its folder carries this program's
    // workstation record while the database is connected.
    dbaData.setMarksOpen(true);

    const std::optional<quint32> none;
    cxStyle1 = style("cxStyle1", 0xA4C4EB, none, false);
    cxStyle10 = style("cxStyle10", 0xA4C4EB, none, false);
    cxStyle12 = style("cxStyle12", 0xA4C4EB, none, false);
    cxStyle2 = style("cxStyle2", 0xD9EAF7, kBlack, false);
    cxStyleEven = style("cxStyleEven", 0xD9EAF7, kBlack, false);
    cxStyleOdd = style("cxStyleOdd", kWhite, kBlack, false);
    cxStyle5 = style("cxStyle5", 0xFFFFE1, kBlack, false);
    cxStyle6 = style("cxStyle6", 0xFFFFE1, kNavy, true);
    cxStyle7 = style("cxStyle7", 0xF1EFE2, none, false);
    cxStyle8 = style("cxStyle8", 0xFED547, kBlack, false);
    cxStyle11 = style("cxStyle11", 0xFED547, kBlack, false);
    cxStyleHeader = style("cxStyleHeader", kOlive, kWhite, true);
    cxStyle13 = style("cxStyle13", 0xFFFFE1, kNavy, true);
    cxStyle14 = style("cxStyle14", 0x316AC5, kWhite, false);
    // Some styles set only one colour: YellowOnBlack sets only the background, AquaOnBlack only
    // the text.
    YellowOnBlack = style("YellowOnBlack", kYellow, none, false);
    AquaOnBlack = style("AquaOnBlack", none, kAqua, false);
    RedOnBlack = style("RedOnBlack", kBlack, kRed, true);
    WhiteOnBlack = style("WhiteOnBlack", kBlack, kWhite, true);
    YellowOnBlack2 = style("YellowOnBlack2", kBlack, kYellow, true);
    LimeOnBlack = style("LimeOnBlack", kBlack, kLime, true);
    BlackOnBlack = style("BlackOnBlack", kBlack, kBlack, false);
    AquaOnBlack2 = style("AquaOnBlack2", kBlack, kAqua, true);
    ManualChq = style("ManualChq", kBlack, kAqua, false);
    cxGroup = style("cxGroup", kSkyBlue, kBlack, true);
    LimeOnBlack2 = style("LimeOnBlack2", kBlack, kLime, false);
    BlackOnRed = style("BlackOnRed", kRed, none, false);
    BlackOnOrange = style("BlackOnOrange", 0xFF7635, none, false);
    cxStyleEvenBold = style("cxStyleEvenBold", 0xD9EAF7, kBlack, true);
    cxStyleOddBold = style("cxStyleOddBold", kWhite, kBlack, true);
    BlackOnAqua = style("BlackOnAqua", kAqua, none, false);

    // The sheet stores style names copied from the members above, so it must be filled after they
    // are.
    GridStyleSheet& s = GridTableViewStyleSheetDevExpress;
    s.name = QStringLiteral("GridTableViewStyleSheetDevExpress");
    s.caption = QStringLiteral("DevExpress");
    s.background = cxStyle1.name;
    s.content = cxStyle2.name;
    s.contentEven = cxStyleEven.name;
    s.contentOdd = cxStyleOdd.name;
    s.inactive = cxStyle10.name;
    s.incSearch = cxStyle11.name;
    s.selection = cxStyle14.name;
    s.filterBox = cxStyle5.name;
    s.footer = cxStyle6.name;
    s.group = cxStyle7.name;
    s.groupByBox = cxStyle8.name;
    s.header = cxStyleHeader.name;
    s.indicator = cxStyle12.name;
    s.preview = cxStyle13.name;
}

QVector<const GridStyle*> TdtaTemp::Styles() const
{
    // Builds a new list of pointers into this object on each call; the pointers stay valid only
    // while the module exists.
    return {&cxStyle1,       &cxStyle2,      &cxStyle5,        &cxStyle6,       &cxStyle7,      &cxStyle8,
            &cxStyle10,      &cxStyle11,     &cxStyle12,       &cxStyle13,      &cxStyle14,     &cxStyleEven,
            &cxStyleOdd,     &cxStyleHeader, &cxStyleEvenBold, &cxStyleOddBold, &cxGroup,       &YellowOnBlack,
            &YellowOnBlack2, &AquaOnBlack,   &AquaOnBlack2,    &RedOnBlack,     &WhiteOnBlack,  &LimeOnBlack,
            &LimeOnBlack2,   &BlackOnBlack,  &ManualChq,       &BlackOnRed,     &BlackOnOrange, &BlackOnAqua};
}

const GridStyle* TdtaTemp::FindStyle(const QString& Name) const
{
    // Linear search in list order, comparing names exactly and case-sensitively.
    for (const GridStyle* s : Styles()) {
        if (s->name == Name) return s;
    }
    return nullptr;
}

void TdtaTemp::SetCompanyFolder(const QString& Folder)
{
    db::Database* company[] = {&dbaData, &dbaTempdata, &dbaMain};
    struct Was {
        QString folder;
        bool connected;
    };
    QVector<Was> before;
    // Saved before anything changes, so that a failure can restore each database's folder and
    // whether it was connected.
    for (db::Database* d : company) before.append({d->directory(), d->connected()});
    // Counts the databases already moved; on failure only those are undone. For example, when
    // dbaMain fails, done is 2, so dbaData and dbaTempdata go back.
    int done = 0;
    try {
        for (db::Database* d : company) {
            d->repoint(Folder);
            ++done;
        }
    } catch (...) {
        // repoint() put the failing one back itself; undo those moved before it.
        for (int i = 0; i < done; ++i) {
            // Disconnect first, so a reconnect uses the restored directory.
            company[i]->disconnect();
            company[i]->setDirectory(before[i].folder);
            if (before[i].connected) {
                // A failed reconnect is swallowed, so the original error is the one rethrown.
                try {
                    company[i]->connect();
                } catch (...) {
                }
            }
        }
        throw;
    }
}

TdtaTemp* CreateTempModule(const QString& CompanyDir, const QString& ProgramFolder)
{
    // Folders passed to a later call are ignored.
    if (!dtaTemp) dtaTemp = new TdtaTemp(CompanyDir, ProgramFolder);
    return dtaTemp;
}

void FreeTempModule()
{
    // Deleting a null pointer does nothing, so a call with no module does nothing.
    delete dtaTemp;
    dtaTemp = nullptr;
}
