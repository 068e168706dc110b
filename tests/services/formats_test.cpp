// Caption and status texts, number formats, status abbreviations and GST
// periods.

#include "services/comutils.h"
#include "tests/support/companyfixture.h"

#include <QMap>

namespace {

// Tests the caption, status-panel, number-format, bracketed-negative, document-status and GST
// helpers of comutils against a company fixture, each by calling the helper and comparing its text
// or dates with fixed values. The caption tests catch output by assigning lambdas to the global
// SetApplicationTitleHook, SetMainCaptionHook and SetStatusPanelHook. TearDown sets these back to
// null before the fixture's own teardown, so no later call reaches a lambda whose captured locals
// are gone. The GST tests write prefer, gstsub or the Settings slots first and call the helper
// afterwards.
class FormatsTest : public CompanyFixture {
protected:
    void TearDown() override
    {
        SetApplicationTitleHook = nullptr;
        SetMainCaptionHook = nullptr;
        SetStatusPanelHook = nullptr;
        CompanyFixture::TearDown();
    }
};

TEST_F(FormatsTest, CaptionAndStatusBar)
{
    QString title, caption;
    QMap<int, QString> panels;
    QMap<int, qint64> colors;
    SetApplicationTitleHook = [&](const QString& t) { title = t; };
    SetMainCaptionHook = [&](const QString& c) { caption = c; };
    // A colour is kept only when it is non-negative, so a panel written without a colour leaves no
    // entry in colors.
    SetStatusPanelHook = [&](int panel, const QString& text, qint64 color) {
        panels[panel] = text;
        if (color >= 0) colors[panel] = color;
    };
    // The version keeps a trailing space, and the caption expected below has one space before the
    // dash, with the company name upper-cased.
    ProgramVersion = QStringLiteral("2023.1.03 ");
    CurrentUserName = QStringLiteral("jo");
    ProgramDate = QDate(2024, 3, 5);

    UpdateMainCaption(QStringLiteral("Ali & Sons"));
    EXPECT_EQ(title, QStringLiteral("VELTA Ledgro+"));
    EXPECT_EQ(caption, QStringLiteral("VELTA Ledgro+ 2023.1.03 - ALI & SONS"));
    EXPECT_EQ(panels[0], "Current Directory: " + DataDir + ". User: jo");

    // Clearing both maps shows that UpdateStatusBar alone writes panel 0 with its colour and panel
    // 1 with ProgramDate as day/month/year, so 5 March 2024 becomes "05/03/2024".
    panels.clear();
    colors.clear();
    UpdateStatusBar();
    EXPECT_EQ(panels[0], "Current Directory: " + DataDir + ". User: jo");
    EXPECT_EQ(colors[0], 0xA6CAF0);  // red 166, green 202, blue 240
    EXPECT_EQ(panels[1], QStringLiteral("05/03/2024"));

    // The argument replaces the user taken from CurrentUserName, and panel 0 keeps the same
    // layout.
    ShowFolderAndUser(QStringLiteral("al"));
    EXPECT_TRUE(panels[0].endsWith(QStringLiteral(". User: al")));
}

TEST_F(FormatsTest, PriceAndQuantityFormatsReachTheirFields)
{
    struct Case {
        int decimals;
        const char* display;
    };
    // From 0 to 4 decimals the pattern has that many zeros after the point, and no point at 0;
    // both 6 and -1 give the four-decimal pattern.
    const Case cases[] = {{0, "#,0;-#,0"},           {1, "#,0.0;-#,0.0"},       {2, "#,0.00;-#,0.00"},
                          {3, "#,0.000;-#,0.000"},   {4, "#,0.0000;-#,0.0000"}, {6, "#,0.0000;-#,0.0000"},
                          {-1, "#,0.0000;-#,0.0000"}};
    for (const Case& c : cases)
        EXPECT_EQ(NumberDisplayFormat(c.decimals), QString::fromLatin1(c.display)) << c.decimals;

    QString price, quantity;
    // Both write the pattern for the given decimals into the out string, here 2 for the price and
    // 3 for the quantity.
    ApplyPriceFormat(2, price);
    ApplyQuantityFormat(3, quantity);
    EXPECT_EQ(price, QStringLiteral("#,0.00;-#,0.00"));
    EXPECT_EQ(quantity, QStringLiteral("#,0.000;-#,0.000"));

    // Formats are read from fields found by name, so the fields must exist: qryStokadjdet is
    // opened with nTranrecno set to 0, and qrySalesdet gets unitp through defineField without
    // being opened.
    dtaMod->tblStokdat.open();
    dtaQry->qryStokadjdet.paramByName(QStringLiteral("nTranrecno")).setValue(0);
    dtaQry->qryStokadjdet.open();
    dtaQry->qrySalesdet.defineField(QStringLiteral("unitp"));
    // Price and cost fields take two decimals and quantity fields three; each edit format is its
    // display pattern without the thousands comma, e.g. "#,0.00" gives "#0.00".
    const struct {
        db::DataSet* ds;
        const char* field;
        const char* display;
        const char* edit;
    } fields[] = {
        {&dtaMod->tblStokdat, "baseprice3", "#,0.00;-#,0.00", "#0.00;-#0.00"},
        {&dtaMod->tblStokdat, "cost10", "#,0.00;-#,0.00", "#0.00;-#0.00"},
        {&dtaMod->tblStokdat, "qtyonhand", "#,0.000;-#,0.000", "#0.000;-#0.000"},
        {&dtaMod->tblStokmove, "avgunitcost", "#,0.00;-#,0.00", "#0.00;-#0.00"},
        {&dtaQry->qryStokadjdet, "oldqty", "#,0.000;-#,0.000", "#0.000;-#0.000"},
        {&dtaQry->qryStokadjdet, "unitamt", "#,0.00;-#,0.00", "#0.00;-#0.00"},
        {&dtaQry->qrySalesdet, "unitp", "#,0.00;-#,0.00", "#0.00;-#0.00"},
        {&dtaMod->tblItem2inv, "qty", "#,0.000;-#,0.000", "#0.000;-#0.000"},
    };
    for (const auto& f : fields) {
        const db::Field* field = f.ds->findField(QString::fromLatin1(f.field));
        // ASSERT ends the test at a missing field, so the next lines never dereference null.
        ASSERT_NE(field, nullptr) << f.field;
        EXPECT_EQ(field->displayFormat(), QString::fromLatin1(f.display)) << f.field;
        EXPECT_EQ(field->editFormat(), QString::fromLatin1(f.edit)) << f.field;
    }
}

TEST_F(FormatsTest, NegativesInBrackets)
{
    // A minus anywhere is dropped and the rest is wrapped in brackets, so "1-2" gives "(12)"; text
    // without a minus, the empty text included, is copied unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"-1,234.50", "(1,234.50)"}, {"1,234.50", "1,234.50"}, {"", ""}, {"1-2", "(12)"}};
    for (const auto& [text, expected] : cases) {
        QString out;
        FormatNegativeInBrackets(QString::fromLatin1(text), out);
        EXPECT_EQ(out, QString::fromLatin1(expected)) << text;
    }
}

TEST_F(FormatsTest, DocumentStatusAbbreviations)
{
    sql("insert into sales (invno, locked, cancelled, printed) values "
        "('1', False, False, False), ('2', False, False, True), ('3', True, True, False), ('4', True, True, True)");
    db::Query q(QStringLiteral("MyData"), QStringLiteral("select * from sales order by invno"));
    q.open();
    QStringList texts;
    for (q.first(); !q.eof(); q.next()) {
        QString t;
        GetDocumentStatusText(q, t);
        texts << t;
    }
    // Each set flag adds its code and a space, in the order Lck, Can, Prn, and codes are joined by
    // " | "; a row with no flag gives an empty text.
    EXPECT_EQ(texts, (QStringList{"", "Prn ", "Lck  | Can ", "Lck  | Can  | Prn "}));
}

TEST_F(FormatsTest, GstPeriodOfADate)
{
    // The cases below update prefer, so the test stops if its tables cannot be opened.
    ASSERT_TRUE(OpenTables(QStringLiteral("prefer"), true));
    struct Case {
        int months;
        QDate date, from, to;
    };
    // The period starts on the 1st of the date's month and covers gstretnmonth months: 3 months
    // from 15 May gives 1 May to 31 July, and from 31 December it crosses into 28 February.
    const Case cases[] = {
        {3, QDate(2024, 5, 15), QDate(2024, 5, 1), QDate(2024, 7, 31)},
        {1, QDate(2024, 5, 15), QDate(2024, 5, 1), QDate(2024, 5, 31)},
        {3, QDate(2024, 12, 31), QDate(2024, 12, 1), QDate(2025, 2, 28)},
        {0, QDate(2024, 5, 31), QDate(2024, 5, 1), QDate(2024, 5, 31)},  // never ends before it starts
    };
    for (const Case& c : cases) {
        sql("update prefer set gstretnmonth=:m", {{"m", c.months}});
        QDate from, to;
        GetGSTPeriod(from, to, c.date);
        EXPECT_EQ(from, c.from) << c.months << " " << c.date.toString().toStdString();
        EXPECT_EQ(to, c.to) << c.months << " " << c.date.toString().toStdString();
    }

    // A submitted period holds the date whatever its length.
    sql("update prefer set gstretnmonth=3");
    // A submitted range holding the date wins, with both ends included: 15 and 20 May return 10 to
    // 20 May, while 21 May falls back to the computed three-month period.
    sql("insert into gstsub (taxdate1, taxdate2) values ('2024-05-10', '2024-05-20')");
    QDate from, to;
    GetGSTPeriod(from, to, QDate(2024, 5, 15));
    EXPECT_EQ(from, QDate(2024, 5, 10));
    EXPECT_EQ(to, QDate(2024, 5, 20));
    GetGSTPeriod(from, to, QDate(2024, 5, 20));
    EXPECT_EQ(to, QDate(2024, 5, 20));
    GetGSTPeriod(from, to, QDate(2024, 5, 21));
    EXPECT_EQ(from, QDate(2024, 5, 1));
    EXPECT_EQ(to, QDate(2024, 7, 31));
}

TEST_F(FormatsTest, GstLockDateAndTheLock)
{
    // With no gstsub rows the fixed date is returned; otherwise the latest taxdate2, whatever the
    // row order.
    EXPECT_EQ(GetGSTLockDate(), QDate(1980, 12, 31));
    sql("insert into gstsub (taxdate1, taxdate2) values ('2024-04-01', '2024-06-30'), ('2024-01-01', '2024-03-31')");
    EXPECT_EQ(GetGSTLockDate(), QDate(2024, 6, 30));

    // IsGSTLocked reads the lock date and the on/off switch from Settings, not from gstsub. A date
    // on or before the lock date is locked and gets the message; a later date clears it, and with
    // the switch off even the lock date passes.
    Settings[slot::GstLockDate] = GetGSTLockDate();
    Settings[slot::GstLockOn] = true;
    QString msg;
    EXPECT_TRUE(IsGSTLocked(QDate(2024, 6, 30), msg));
    EXPECT_EQ(msg, QStringLiteral("Date must be after the last GST ending tax period of 30/06/2024"));
    EXPECT_TRUE(IsGSTLocked(QDate(2023, 1, 1), msg));
    EXPECT_FALSE(IsGSTLocked(QDate(2024, 7, 1), msg));
    EXPECT_EQ(msg, QString());
    Settings[slot::GstLockOn] = false;
    EXPECT_FALSE(IsGSTLocked(QDate(2024, 6, 30), msg));
}

}  // namespace
