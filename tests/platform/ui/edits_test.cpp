// The edits, offscreen: amounts shown through their pictures and given back
// rounded by the money rule, dates typed as dd/mm/yyyy with the blank date,
// the popup calendar, spin boxes left blank and combo boxes over a dataset.

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/schema.h"
#include "platform/db/sqlfunctions.h"
#include "platform/ui/widgets/edits.h"
#include "tests/support/figureink.h"
#include "tests/support/nolimit.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// A window with the edit under test and a second control to move to.
struct Host {
    // Declared before other, so it is destroyed after it; other removes itself from the window
    // first, and the window then deletes the edit it was given.
    QWidget window;
    // Gives focus somewhere to go, so that leave() takes focus away from the edit under test and
    // it redraws its shown picture.
    QLineEdit other;
    explicit Host(QWidget* edit)
    {
        // The layout belongs to the window, and addWidget makes the edit its child, so each edit
        // made with new here belongs to the host.
        auto* lay = new QVBoxLayout(&window);
        lay->addWidget(edit);
        lay->addWidget(&other);
        window.show();
        window.activateWindow();
        // The focus moves in these checks need an active window, because a widget in an inactive
        // window never gets focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, testsupport::kNoLimit));
    }
    void leave() { other.setFocus(); }
};

TEST(NumberEdit, ShowsThePictureAndGivesBackTheRoundedAmount)
{
    auto* money = new ui::MoneyEdit;
    Host host(money);
    host.leave();
    // An amount ending in .005 comes back rounded up: 1234567.005 reads 1,234,567.01 and value()
    // returns the rounded amount, not the amount that was set.
    money->setValue(1234567.005);
    EXPECT_EQ(money->text(), "1,234,567.01");
    EXPECT_DOUBLE_EQ(money->value(), 1234567.01);
    // -0.004 rounds to a negative zero, which must read 0.00 and not -0.00.
    money->setValue(-0.004);
    EXPECT_EQ(money->text(), "0.00") << "no minus zero";

    // Typed amounts: the edit text has no separators; leaving shows the
    // picture and value() is the amount rounded as it is stored.
    const struct {
        const char* typed;
        double value;
        const char* shown;
    } cases[] = {
        {"1234.565", 1234.57, "1,234.57"}, {"2.675", 2.68, "2.68"},     {"-1,000.5", -1000.5, "-1,000.50"},
        {"", 0, "0.00"},                   {"0.1", 0.1, "0.10"},        {"-", 0, "0.00"},
    };
    for (const auto& c : cases) {
        money->setFocus();
        // The text is checked once focus arrives and before it is cleared, so it is the edit
        // picture of the amount the last case left.
        EXPECT_EQ(money->text().contains(','), false) << "edit picture while focused";
        money->selectAll();
        QTest::keyClick(money, Qt::Key_Delete);
        // The value is read before and after leaving, so typing alone already yields the rounded
        // amount; leaving only changes what is shown.
        QTest::keyClicks(money, c.typed);
        EXPECT_DOUBLE_EQ(money->value(), c.value) << c.typed << " before leaving";
        host.leave();
        EXPECT_DOUBLE_EQ(money->value(), c.value) << c.typed;
        EXPECT_EQ(money->text(), c.shown) << c.typed;
    }
    money->setFocus();
    // No selectAll: the keys are added to the 0.00 left by the last case, and the letter must not
    // get in.
    QTest::keyClicks(money, "12a");
    EXPECT_FALSE(money->text().contains('a')) << "letters are refused";
}

TEST(NumberEdit, CompanyDecimalsAndPicturesOfItsOwn)
{
    // The 4 gives four places: 1.23456 shows as 1.2346.
    auto* qty = new ui::NumberEdit(nullptr, 4);
    Host host(qty);
    host.leave();
    qty->setValue(1.23456);
    EXPECT_EQ(qty->text(), "1.2346");
    // Changing decimals redraws the value already held, so 1.2346 becomes 1.
    qty->setDecimals(0);
    EXPECT_EQ(qty->text(), "1");
    qty->setDecimals(2);
    // The part after the semicolon is for negatives, so -1500 reads (1,500.00). The positive part
    // ends in a space.
    qty->setDisplayFormat("#,0.00 ;(#,0.00)");
    qty->setValue(-1500);
    EXPECT_EQ(qty->text(), "(1,500.00)");
    // The spy starts after the setValue calls, so only the typed change is counted; a count of
    // exactly 1 means leaving emits it once.
    QSignalSpy edited(qty, &ui::NumberEdit::valueEdited);
    qty->setFocus();
    // With focus the picture gives way to plain text with a minus sign, which is what the user
    // edits.
    EXPECT_EQ(qty->text(), "-1500.00");
    qty->selectAll();
    QTest::keyClicks(qty, "20");
    host.leave();
    ASSERT_EQ(edited.count(), 1);
    EXPECT_DOUBLE_EQ(edited.first().first().toDouble(), 20.0);
}

// A figure wider than its box is, while the box does not have the focus,
// drawn smaller or as marks, never cut on its left: a line edit scrolls to
// its text's end, which shows 34,560,042.66 of 1,234,560,042.66. The
// whole figure is then the box's tool tip.
TEST(NumberEdit, AFigureTooWideForTheBoxIsNeverCut)
{
    auto* money = new ui::MoneyEdit;
    Host host(money);
    host.leave();
    money->setValue(1234560042.66);
    const auto dark = [](QRgb p) { return qGray(p) < 110; };
    const auto ink = [&](int width) {
        money->setFixedWidth(width);
        QApplication::processEvents();
        // Inside the frame.
        return testsupport::inkColumns(money->grab(money->rect().adjusted(3, 3, -3, -3)).toImage(), dark);
    };
    // A box wide enough for the whole figure gives the ink to compare the narrow widths against.
    const QImage whole = ink(300);
    for (int width : {90, 40}) {
        SCOPED_TRACE(width);
        const QImage shown = ink(width);
        ASSERT_FALSE(shown.isNull()) << "something is shown";
        EXPECT_FALSE(testsupport::isCutOnTheLeft(shown, whole));
        // The help event is sent by hand to the middle of the box, so the tool tip does not depend
        // on the mouse.
        const QPoint at(width / 2, money->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, money->mapToGlobal(at));
        QApplication::sendEvent(money, &help);
        EXPECT_EQ(QToolTip::text(), "1,234,560,042.66");
        // Hiding it lets the next width's tool tip be read fresh.
        QToolTip::hideText();
    }
}

// A total asks for room for the largest amount the program stores; a box
// that has no such room still shows its figure whole, smaller.
TEST(NumberEdit, ATotalHasRoomForTheLargestAmount)
{
    auto* total = new ui::MoneyEdit;
    Host host(total);
    host.leave();
    total->setRoom(ui::WidestTotal);
    // The widest negative total is taken, since its minus sign makes it the longest figure.
    total->setValue(-999999999999.99);
    total->setFixedWidth(total->sizeHint().width());
    EXPECT_FALSE(total->shownFigure().shortened()) << "at the width it asks for, the figure shows whole";
    // Half the width asked for must leave the figure shortened rather than cut.
    total->setFixedWidth(total->sizeHint().width() / 2);
    EXPECT_TRUE(total->shownFigure().shortened());
}

TEST(NumberEdit, AWholeNumberTakesNoDecimalPoint)
{
    auto* whole = new ui::NumberEdit(nullptr, 0);
    Host host(whole);
    whole->setFocus();
    whole->selectAll();
    // The point is refused as it is typed. The digits 1, 2, 5, 0 still go in, giving 1250 and not
    // 12.
    QTest::keyClicks(whole, "12.50");
    EXPECT_EQ(whole->text(), "1250") << "the point is refused, not dropped with the cents later";
    host.leave();
    EXPECT_DOUBLE_EQ(whole->value(), 1250.0);
    // Once the edit has decimals, the same keys give 12.5.
    whole->setDecimals(2);
    whole->setFocus();
    whole->selectAll();
    QTest::keyClicks(whole, "12.50");
    host.leave();
    EXPECT_DOUBLE_EQ(whole->value(), 12.5) << "with decimals the point is taken again";
}

TEST(DateEdit, TypedDatesBlankDatesAndTextThatIsNoDate)
{
    auto* date = new ui::DateEdit;
    Host host(date);
    // Dates show as dd/mm/yyyy with leading zeros, so 5 March 2024 reads 05/03/2024.
    date->setDate(QDate(2024, 3, 5));
    EXPECT_EQ(date->text(), "05/03/2024");

    const struct {
        const char* typed;
        QDate date;
        const char* shown;
    } cases[] = {
        {"05/03/2024", QDate(2024, 3, 5), "05/03/2024"}, {"5/3/2024", QDate(2024, 3, 5), "05/03/2024"},
        {"29/02/2024", QDate(2024, 2, 29), "29/02/2024"}, {"29/02/2023", QDate(), "29/02/2023"},
        {"31/04/2024", QDate(), "31/04/2024"},           {"", QDate(), ""},
        {"12/2024", QDate(), "12/2024"},
    };
    for (const auto& c : cases) {
        date->setFocus();
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Delete);
        QTest::keyClicks(date, c.typed);
        host.leave();
        EXPECT_EQ(date->date(), c.date) << c.typed;
        EXPECT_EQ(date->text(), c.shown) << c.typed;
        // Only an empty box is blank, and a blank box still has valid text. Text that is no date
        // makes hasValidText false.
        const bool blank = QString(c.typed).isEmpty();
        EXPECT_EQ(date->isBlank(), blank) << c.typed;
        EXPECT_EQ(date->hasValidText(), blank || c.date.isValid()) << c.typed;
    }
    // Setting a null date blanks the box.
    date->setDate(QDate());
    EXPECT_TRUE(date->isBlank());
    EXPECT_TRUE(date->date().isNull());
}

TEST(DateEdit, PopupCalendarSetsTheDate)
{
    auto* date = new ui::DateEdit;
    Host host(date);
    // The spy starts before setDate, yet ends with a single emission carrying 20 March, so the set
    // date is not reported as an edit.
    QSignalSpy edited(date, &ui::DateEdit::dateEdited);
    date->setDate(QDate(2024, 3, 5));
    date->setFocus();
    // Alt+Down opens the calendar on the date held.
    QTest::keyClick(date, Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(date->calendar(), nullptr);
    EXPECT_TRUE(date->calendar()->isVisible());
    EXPECT_EQ(date->calendar()->selectedDate(), QDate(2024, 3, 5));
    // Emitting clicked stands for a click on a day: the calendar closes, the text takes the date
    // and dateEdited fires.
    emit date->calendar()->clicked(QDate(2024, 3, 20));
    EXPECT_FALSE(date->calendar()->isVisible());
    EXPECT_EQ(date->text(), "20/03/2024");
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.first().first().toDate(), QDate(2024, 3, 20));

    date->setDate(QDate());
    date->showCalendar();
    EXPECT_EQ(date->calendar()->selectedDate(), QDate::currentDate()) << "a blank date opens on today";
}

TEST(DateEdit, TextThatIsNoDateIsNotValidAndBlankIsNoError)
{
    // The box is never shown. dateTextError reads only its text.
    ui::DateEdit date;
    const struct {
        const char* text;
        const char* error;
    } cases[] = {{"31/02/2026", "Date is not valid"}, {"12/2024", "Date is not valid"}, {"//", ""},
                 {"", ""},                             {"28/02/2026", ""}};
    for (const auto& c : cases) {
        date.setText(c.text);
        EXPECT_EQ(ui::dateTextError(&date), c.error) << c.text;
    }
    QLineEdit plain("31/02/2026");
    // The same invalid text in a plain line edit gives no error.
    EXPECT_EQ(ui::dateTextError(&plain), "") << "only date boxes follow the date rule";
}

TEST(CodeEdit, TheCodeChosenComesBackWithoutTheBlanksOfItsColumn)
{
    auto* code = new ui::CodeEdit;
    code->setUpperCase(true);
    Host host(code);
    QString answer;
    // The lambda holds answer by reference, so each case changes what the lookup hands back; the
    // text passed in is ignored.
    code->setLookup([&answer](const QString&) { return answer; });
    code->setText("X");
    const struct {
        const char* chosen;
        bool taken;
        const char* text;
    } cases[] = {{"DS ", true, "DS"}, {" sr", true, "SR"}, {"   ", false, "SR"}, {"", false, "SR"}};
    for (const auto& c : cases) {
        answer = c.chosen;
        EXPECT_EQ(code->lookup(), c.taken) << c.chosen;
        EXPECT_EQ(code->text(), c.text) << c.chosen;
    }
}

TEST(SpinEdit, LeftBlankTakesItsBlankValue)
{
    auto* spin = new ui::SpinEdit;
    // When the box was cleared with no blank value set, it came back as 9, the low end of this
    // range.
    spin->setRange(9, 12);
    Host host(spin);
    spin->setValue(11);
    spin->setFocus();
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Delete);
    host.leave();
    EXPECT_EQ(spin->value(), 9);
    // Once a blank value is set, clearing the box gives that value instead.
    spin->setBlankValue(10);
    spin->setFocus();
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Delete);
    host.leave();
    EXPECT_EQ(spin->value(), 10);
}

TEST(LookupCombo, ListsATableFieldAndEditsAKeyOfAnother)
{
    // Sessions are closed at both ends so no connection from another test reaches this one or
    // outlives it.
    db::Session::closeAll();
    db::registerDialect();
    testsupport::TempFolder tmp;
    db::Database database(QString(), tmp.path());
    db::TableDef area;
    area.name = "area";
    area.fields << db::field("record", "AutoInc") << db::field("code", "String(10)") << db::field("name", "String(30)");
    area.indexes << db::primaryIndex("RecordID");
    db::createTable(database, area);
    db::TableDef party;
    party.name = "ardata";
    party.fields << db::field("record", "AutoInc") << db::field("arpcode", "String(10)") << db::field("arparearecno", "Integer");
    party.indexes << db::primaryIndex("RecordID");
    db::createTable(database, party);
    // Codes are the first three letters uppercased. The records are numbered in insert order, so
    // Penang is 2, as the party row below expects.
    for (const char* n : {"Kuala Lumpur", "Penang", "Johor Bahru"}) {
        db::insertRow(database, "area", db::FieldValues{{"code", QString(n).left(3).toUpper()}, {"name", QString(n)}});
    }
    db::insertRow(database, "ardata", db::FieldValues{{"arpcode", "C1"}, {"arparearecno", 2}});

    // Ordered by name, the list is Johor Bahru, Kuala Lumpur, Penang.
    db::Query areas(tmp.path(), "select * from area order by name");
    areas.open();
    db::Query parties(tmp.path(), "select * from ardata");
    parties.open();

    ui::LookupCombo combo;
    // The combo shows name and keeps record as each item's key.
    combo.setListSource(&areas, "record", "name");
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "Johor Bahru");
    EXPECT_EQ(areas.recNo(), 1) << "the list leaves the cursor";
    // The bound field's key 2 selects Penang.
    combo.bindField(&parties, "arparearecno");
    EXPECT_EQ(combo.currentText(), "Penang");
    EXPECT_EQ(combo.keyValue().toInt(), 2);

    combo.setCurrentIndex(combo.findText("Kuala Lumpur"));
    // writeField comes between edit and post, so the chosen key, 1 for Kuala Lumpur, goes into the
    // row being edited and post stores it.
    parties.edit();
    combo.writeField();
    parties.post();
    EXPECT_EQ(parties.fieldByName("arparearecno").asInteger(), 1);

    // A key not in the list is refused and leaves no item selected and no key.
    EXPECT_FALSE(combo.setKeyValue(99));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_FALSE(combo.keyValue().isValid());
    db::Session::closeAll();
}

}  // namespace
