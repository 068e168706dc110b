// The payroll mapping windows, offscreen: the processing-dates form's end
// date and total, and the mapping form's refusals and save.

#include "assets/forms/frmpaymap.h"
#include "platform/ui/access.h"
#include "platform/ui/widgets/edits.h"
#include "tests/assets/claimsfixture.h"

#include <QLabel>
#include <QMap>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Fixture: every access check allowed, and one income/deduction code BASIC seeded.
class PaymapWindowTest : public ClaimsFixture {
protected:
    void SetUp() override
    {
        ClaimsFixture::SetUp();
        ui::setAccessCheck([](int) { return true; });
        sql("insert into idcode (code, \"desc\", ums) values ('BASIC', 'Basic pay', 'MTH')");
    }
    void TearDown() override
    {
        ui::setAccessCheck(nullptr);
        ClaimsFixture::TearDown();
    }
};

TEST_F(PaymapWindowTest, DatesFormShowsEndDateAndTotal)
{
    QVector<PaymapDate> dates;
    TfrmPaymapdet2 form(2007105, &dates, -1);
    form.show();
    form.datStartdate->setDate(QDate(2024, 1, 31));
    form.spnNomonth->setValue(2);
    form.recompute();
    // Two months starting 31 January end one month on. In 2024 that is 29 February.
    EXPECT_EQ(form.lblEnddate->text(), QStringLiteral("29/02/2024"));
    form.datStartdate->setDate(QDate(2024, 1, 1));
    form.spnNomonth->setValue(12);
    form.edtUnitamt->setValue(100.00);
    form.edtLastunitamt->setValue(50.00);
    form.recompute();
    // Twelve months from 1 January end on 1 December, eleven months on.
    EXPECT_EQ(form.lblEnddate->text(), QStringLiteral("01/12/2024"));
    // Eleven unit amounts plus the last one: 11 × 100.00 + 50.00 = 1,150.00.
    EXPECT_EQ(form.lblTotal->text(), QStringLiteral("1,150.00"));
    // Saving appends the dates to the caller's vector.
    EXPECT_TRUE(form.save());
    ASSERT_EQ(dates.size(), 1);
    EXPECT_EQ(dates[0].startdate, QDate(2024, 1, 1));
}

// The captions of both forms, each hot key leading to its box.
TEST_F(PaymapWindowTest, CaptionsAndHotKeys)
{
    auto labels = [](const QWidget& form) {
        QMap<QString, QWidget*> out;
        // Maps each caption to its buddy, the box its hot key moves to.
        for (QLabel* l : form.findChildren<QLabel*>()) out.insert(l->text(), l->buddy());
        return out;
    };
    QVector<PaymapDate> dates;
    TfrmPaymapdet2 datesForm(2007105, &dates, -1);
    const auto d = labels(datesForm);
    EXPECT_EQ(d.value("&Based On:"), datesForm.edtBasedon);
    // Both captions lead to the same box.
    EXPECT_EQ(d.value("&Inc./Dedn. Code:"), datesForm.edtBasedon);
    EXPECT_TRUE(d.contains("(Press F2 To Select)") && d.contains("or Fixed Amounts:"));

    // The mapping form is never shown; its labels and buddies are read as built.
    TfrmPaymapdet mapping(2007105);
    const auto m = labels(mapping);
    EXPECT_TRUE(m.contains("Employee Name:"));
    EXPECT_TRUE(m.contains("Inc,/Dedn. Name:"));
    EXPECT_EQ(m.value("&Employee Code (F2):"), mapping.edtEmpcode);
    EXPECT_EQ(m.value("&Inc./Dedn. Code (F2):"), mapping.edtIdcode);
}

TEST_F(PaymapWindowTest, MappingFormRefusesAndSaves)
{
    TfrmPaymapdet form(2007105);
    form.show();
    form.edtEmpcode->setText("E1");
    form.edtIdcode->setText("BASIC");
    form.recheckFields();
    // Refused while the form has no processing dates.
    EXPECT_FALSE(form.save());
    EXPECT_EQ(prompter_.messages().value(0),
              QStringLiteral("Mapping data cannot be saved if there are no processing dates present"));
    PaymapDate a;
    a.startdate = QDate(2024, 1, 1);
    PaymapDate b = a;
    b.startdate = QDate(2025, 1, 1);
    form.dates() = {a, b};
    prompter_.clear();
    EXPECT_FALSE(form.save());
    // A second date starting 1 January 2025 is refused against the first. Moving it to 2 January
    // is accepted below.
    EXPECT_EQ(prompter_.messages().value(0),
              QStringLiteral("Processing date 01/01/2025 is entered twice or is within other processing date ranges"));
    form.dates()[1].startdate = QDate(2025, 1, 2);
    EXPECT_TRUE(form.save());
    EXPECT_EQ(count("paymap"), 1);
    // One mapping header and one row per processing date.
    EXPECT_EQ(count("paymap2"), 2);
}

}  // namespace
