// The print preview: zoom modes and the typed zoom, page moves by buttons,
// keys and the page box, scrolling, printing from it (which sets Settings
// slot PrintedFromPreview) and Close turning into Cancel while it prints.

#include "app/forms/frmmyprevue.h"
#include "core/globals.h"
#include "platform/report/report.h"
#include "platform/report/widgets/viewer.h"
#include "tests/support/nolimit.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

namespace {

// Numbered rows, enough for several pages of the small page below.
class Rows : public report::Pipeline {
public:
    // A pipeline of count numbered rows; its name matches the "pipeline" entry in kTemplate, which
    // is how the template is tied to it.
    explicit Rows(int count) : Pipeline(QStringLiteral("pRows")), count_(count) {}
    // Rewinding on open lets a second pass, such as printing after the preview, start again from
    // the first row.
    void open(const QVariantMap&) override { row_ = 0; }
    bool eof() const override { return row_ >= count_; }
    void next() override { ++row_; }
    QVariant value(const QString& field) const override
    {
        if (eof()) return {};
        if (field == QLatin1String("line")) return QStringLiteral("Line %1").arg(row_ + 1);
        if (field == QLatin1String("amount")) return (row_ + 1) * 10.5;
        return {};
    }

private:
    int count_, row_ = 0;
};

// The page is 80 units high with 10-unit margins, which leaves 60 units, and 46 of those remain
// after the header and footer bands. Forty detail rows of height 6 therefore spill over several
// pages, and the tests rely only on there being at least four.
const char* kTemplate = R"({
  "name": "Rows", "pipeline": "pRows",
  "page": { "width": 120, "height": 80, "margins": { "left": 10, "top": 10, "right": 10, "bottom": 10 } },
  "bands": [
    { "type": "pageHeader", "height": 8, "elements": [
      { "type": "text", "name": "lblTitle", "text": "Rows Report", "x": 0, "y": 0, "width": 100, "height": 6 } ] },
    { "type": "detail", "height": 6, "elements": [
      { "type": "field", "name": "dbtLine", "field": "line", "x": 0, "y": 0, "width": 50, "height": 5 },
      { "type": "field", "name": "dbtAmount", "field": "amount", "format": "#,0.00", "x": 60, "y": 0, "width": 40,
        "height": 5, "align": "right" } ] },
    { "type": "pageFooter", "height": 6, "elements": [
      { "type": "system", "name": "sysPage", "value": "pageOfPages", "x": 0, "y": 0, "width": 100, "height": 5 } ] }
  ] })";

// Before each test the fixture ties the template, the rows, the report and the form together, then
// shows the form and waits, with no time limit, until it is on screen.
class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings is global and the print test sets this slot, so it is reset here to keep the
        // tests independent.
        Settings[slot::PrintedFromPreview] = false;
        report.setTemplate(report::parseTemplate(kTemplate));
        report.setPipeline(&rows);
        form.setReport(&report);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, testsupport::kNoLimit));
    }

    void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, k, m); }
    // Setting the text alone applies nothing; the zoom is applied only when Return is pressed in
    // the box.
    void typeZoom(const QString& text)
    {
        form.mskPreviewPercentage->setText(text);
        key(form.mskPreviewPercentage, Qt::Key_Return);
    }
    bool anyZoomButtonDown() const
    {
        return form.spbPreviewWhole->isChecked() || form.spbPreviewWidth->isChecked() ||
               form.spbPreview100Percent->isChecked();
    }

    // Declaration order matters: members are destroyed in reverse, so the form goes before the
    // report it points to, and the report goes before these rows.
    Rows rows{40};
    report::Report report;
    TfrmMyprevue form;
};

TEST_F(Preview, OpensOnTheFirstPageWithItsCaptionsAndNoSearchButton)
{
    EXPECT_EQ(form.windowTitle(), "Print Preview");
    EXPECT_GE(form.viewer()->pageCount(), 4);
    EXPECT_EQ(form.viewer()->currentPage(), 1);
    EXPECT_EQ(form.mskPreviewPage->text().trimmed(), "1");
    EXPECT_EQ(form.staBar->currentMessage(), QStringLiteral("Page 1 of %1").arg(form.viewer()->pageCount()));
    EXPECT_EQ(form.spbPreviewClose->text(), "Close");
    EXPECT_TRUE(form.spbPreviewPrint->isEnabled());
    EXPECT_FALSE(form.spbAutoSearch->isVisible()) << "the report has no search dialog";
    EXPECT_TRUE(form.spbPreviewWidth->isChecked()) << "the viewer opens at the page width";
    EXPECT_FALSE(form.spbPreviewWhole->isChecked());
}

// A typed zoom of 250 switches to percentage mode, releases all three zoom buttons and shows "250
// %". Whole page then reports its own computed zoom, a blank entry means 100, and the 100% button
// presses itself.
TEST_F(Preview, TypedZoomReleasesTheZoomButtonsAndABlankZoomIs100)
{
    typeZoom(QStringLiteral("250"));
    EXPECT_EQ(form.viewer()->zoomSetting(), report::ZoomSetting::Percentage);
    EXPECT_EQ(form.viewer()->calculatedZoom(), 250);
    EXPECT_FALSE(anyZoomButtonDown());
    EXPECT_EQ(form.mskPreviewPercentage->text().trimmed(), "250 %");

    QTest::mouseClick(form.spbPreviewWhole, Qt::LeftButton);
    EXPECT_TRUE(form.spbPreviewWhole->isChecked());
    EXPECT_FALSE(form.spbPreviewWidth->isChecked());
    const int whole = form.viewer()->calculatedZoom();
    // Spaces are removed so the check does not depend on how the box spaces the percent sign.
    EXPECT_EQ(form.mskPreviewPercentage->text().remove(QLatin1Char(' ')), QStringLiteral("%1%").arg(whole));

    typeZoom(QString());
    EXPECT_EQ(form.viewer()->calculatedZoom(), 100);
    EXPECT_FALSE(anyZoomButtonDown());

    QTest::mouseClick(form.spbPreview100Percent, Qt::LeftButton);
    EXPECT_TRUE(form.spbPreview100Percent->isChecked());
    EXPECT_EQ(form.viewer()->calculatedZoom(), 100);
}

// Ctrl+PageDown and Ctrl+PageUp step one page, Ctrl+End and Ctrl+Home jump to the ends, and steps
// past either end stay where they are. The buttons and the page box move the same way.
TEST_F(Preview, PageKeysButtonsAndThePageBoxMoveThePages)
{
    const int last = form.viewer()->pageCount();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int expected;
    };
    const Step steps[] = {
        {Qt::Key_PageDown, Qt::ControlModifier, 2}, {Qt::Key_PageDown, Qt::ControlModifier, 3},
        {Qt::Key_PageUp, Qt::ControlModifier, 2},   {Qt::Key_End, Qt::ControlModifier, last},
        {Qt::Key_PageDown, Qt::ControlModifier, last}, {Qt::Key_Home, Qt::ControlModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
    };
    for (const Step& s : steps) {
        key(form.edtKeys, s.key, s.mods);
        EXPECT_EQ(form.viewer()->currentPage(), s.expected);
        EXPECT_EQ(form.mskPreviewPage->text().trimmed(), QString::number(s.expected));
    }
    // The same keys work from the page box.
    key(form.mskPreviewPage, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(form.viewer()->currentPage(), last);

    QTest::mouseClick(form.spbPreviewFirst, Qt::LeftButton);
    QTest::mouseClick(form.spbPreviewNext, Qt::LeftButton);
    QTest::mouseClick(form.spbPreviewNext, Qt::LeftButton);
    EXPECT_EQ(form.viewer()->currentPage(), 3);
    QTest::mouseClick(form.spbPreviewPrior, Qt::LeftButton);
    EXPECT_EQ(form.viewer()->currentPage(), 2);
    QTest::mouseClick(form.spbPreviewLast, Qt::LeftButton);
    EXPECT_EQ(form.viewer()->currentPage(), last);

    form.mskPreviewPage->setText(QStringLiteral("3"));
    key(form.mskPreviewPage, Qt::Key_Return);
    EXPECT_EQ(form.viewer()->currentPage(), 3);
    // A page past the end is clamped to the last page and the box is rewritten; an empty box moves
    // nowhere.
    form.mskPreviewPage->setText(QStringLiteral("999"));
    key(form.mskPreviewPage, Qt::Key_Return);
    EXPECT_EQ(form.viewer()->currentPage(), last) << "a page past the end shows the last";
    EXPECT_EQ(form.mskPreviewPage->text().trimmed(), QString::number(last));
    form.mskPreviewPage->clear();
    key(form.mskPreviewPage, Qt::Key_Return);
    EXPECT_EQ(form.viewer()->currentPage(), last) << "an empty page box moves nowhere";
    EXPECT_TRUE(form.isVisible()) << "Enter does not close the preview";
}

// A fixed window size at 400% zoom makes the page taller than two screens. Down and Page Down both
// scroll one screen height, Up and Page Up scroll back, and Right scrolls one screen width.
TEST_F(Preview, ArrowsAndPageKeysScrollAWholeScreenAndTheWheelAFifth)
{
    form.resize(600, 360);
    QApplication::processEvents();
    typeZoom(QStringLiteral("400"));
    report::Viewer& v = *form.viewer();
    const int screen = v.scrollBoxSize().height();
    // Without room for two full steps, clamping at the bottom would spoil the expected positions.
    ASSERT_GT(v.verticalScrollBar()->maximum(), 2 * screen);
    key(form.edtKeys, Qt::Key_Down);
    EXPECT_EQ(v.verticalPosition(), screen);
    key(form.edtKeys, Qt::Key_PageDown);
    EXPECT_EQ(v.verticalPosition(), 2 * screen);
    key(form.edtKeys, Qt::Key_Up);
    EXPECT_EQ(v.verticalPosition(), screen) << "Up scrolls a whole screen, like Page Up";
    key(form.edtKeys, Qt::Key_PageUp);
    EXPECT_EQ(v.verticalPosition(), 0);
    key(form.edtKeys, Qt::Key_Right);
    // Right cannot scroll past the bar's maximum, so the expected position is the smaller of one
    // width and that maximum.
    EXPECT_EQ(v.horizontalPosition(), std::min(v.scrollBoxSize().width(), v.horizontalScrollBar()->maximum()));

    // A negative y angle delta is a wheel turn toward the user, which scrolls down.
    QWheelEvent down(QPointF(10, 10), form.viewer()->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -240),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.viewer()->viewport(), &down);
    EXPECT_EQ(v.verticalPosition(), 48);
}

// Printing goes to a PDF in a temporary folder. The hooks replace the print dialog and the
// per-page cancel check, which runs once per page, so printed must equal the page count.
TEST_F(Preview, PrintingFromThePreviewSetsTheSlotAndPrintsEveryPage)
{
    testsupport::TempFolder tmp;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(tmp.path() + QStringLiteral("/preview.pdf"));
    report.setPrinter(&printer);
    int dialogs = 0, printed = 0;
    report::PrinterHooks hooks;
    // The increment always leaves dialogs above 0, so the dialog is both counted and accepted.
    hooks.printDialog = [&](QPrinter&) { return ++dialogs > 0; };
    hooks.cancelRequested = [&](int) {
        ++printed;
        // While it prints, the boxes are off and Close cancels.
        EXPECT_TRUE(form.viewer()->busy());
        EXPECT_EQ(form.spbPreviewClose->text(), "Cancel");
        EXPECT_FALSE(form.mskPreviewPage->isEnabled());
        EXPECT_FALSE(form.mskPreviewPercentage->isEnabled());
        // Returning false lets the print go on to the next page.
        return false;
    };
    report.setPrinterHooks(hooks);

    ASSERT_FALSE(Settings[slot::PrintedFromPreview].toBool());
    QTest::mouseClick(form.spbPreviewPrint, Qt::LeftButton);
    EXPECT_TRUE(Settings[slot::PrintedFromPreview].toBool());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(printed, form.viewer()->pageCount());
    EXPECT_GT(QFile(printer.outputFileName()).size(), 0);
    // After printing, Close and the page box come back, and the preview stays open.
    EXPECT_EQ(form.spbPreviewClose->text(), "Close");
    EXPECT_TRUE(form.mskPreviewPage->isEnabled());
    EXPECT_TRUE(form.isVisible());
}

// Esc pressed during the first page's cancel check stops the print after that page, and the
// preview stays open with "Printing cancelled" in the status bar.
TEST_F(Preview, EscWhilePrintingCancelsThePrintInsteadOfClosing)
{
    testsupport::TempFolder tmp;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(tmp.path() + QStringLiteral("/cancel.pdf"));
    report.setPrinter(&printer);
    int printed = 0;
    report::PrinterHooks hooks;
    hooks.printDialog = [](QPrinter&) { return true; };
    hooks.cancelRequested = [&](int) {
        // Esc is sent only on the first call, so any further pages would show up as printed above
        // 1.
        if (++printed == 1) key(form.edtKeys, Qt::Key_Escape);
        return false;
    };
    report.setPrinterHooks(hooks);
    QTest::mouseClick(form.spbPreviewPrint, Qt::LeftButton);
    EXPECT_EQ(printed, 1) << "the print stopped after the page it was on";
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.staBar->currentMessage(), "Printing cancelled");

    // Not printing, Esc closes.
    key(form.edtKeys, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

// When the print dialog is refused, nothing prints, the viewer is not left busy and the slot stays
// false.
TEST_F(Preview, ACancelledPrintDialogPrintsNothingAndLeavesTheSlotAlone)
{
    report::PrinterHooks hooks;
    hooks.printDialog = [](QPrinter&) { return false; };
    report.setPrinterHooks(hooks);
    QPrinter printer;
    report.setPrinter(&printer);
    QTest::mouseClick(form.spbPreviewPrint, Qt::LeftButton);
    EXPECT_FALSE(form.viewer()->busy());
    EXPECT_FALSE(Settings[slot::PrintedFromPreview].toBool());
}

// RegisterPreviewer sets report::previewer, which is tested by its bool value, and
// UnregisterPreviewer clears it again.
TEST(PreviewRegistration, ScreenOutputOpensThePreviewUntilItIsRemoved)
{
    RegisterPreviewer();
    EXPECT_TRUE(static_cast<bool>(report::previewer()));
    UnregisterPreviewer();
    EXPECT_FALSE(static_cast<bool>(report::previewer()));
}

}  // namespace
