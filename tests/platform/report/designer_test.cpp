// The report designer: open the sample, change an element's text and
// position, add and delete elements, save, reopen: the file holds the
// change and the engine prints it; the live preview shows the first page.

#include "platform/report/designer.h"
#include "platform/report/widgets/designerwindow.h"
#include "platform/report/widgets/viewer.h"
#include "platform/ui/prompter.h"
#include "tests/platform/report/reportfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using reporttest::ReportFixture;

// Each test edits its own copy of the sample template in the temp folder, so a save never touches
// the shared template. The report is loaded and bound before the designer is given it. Any
// question the window asks goes to the scripted prompter, which records it and answers from its
// script.
class DesignerTest : public ReportFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because tmp and the sample rows added next depend on it.
        ReportFixture::SetUp();
        addSampleSales();
        // The copy is named in lower case while the source is looked up without regard to case.
        // The save prompt in the closing test names this lower-case name, "repsample.rtm".
        file = tmp.path() + QStringLiteral("/repsample.rtm");
        // QFile::copy does not overwrite an existing file. If the copy fails, the ASSERT ends
        // SetUp before the template is loaded.
        ASSERT_TRUE(QFile::copy(report::findFileNoCase(reporttest::templatesDir(), QStringLiteral("repSample.rtm")), file));
        r.setTemplateFileName(file);
        r.loadTemplate();
        bind(r);
        // The closing window's title is checked against this caption, both in the direct test and
        // through showModal.
        designer.setCaption(QStringLiteral("VELTA Ledgro+ Report Writer"));
        // The designer keeps a pointer to r. Members are destroyed in reverse order, so r is
        // declared before designer and outlives it.
        designer.setReport(&r);
    }

    // Keeps the text device's lines whose third '|' field, the element name, equals name. For
    // example, "1|title|lblTitle|22.5,25.0|…" is kept for "lblTitle". Empty lines are skipped, and
    // an unknown name gives an empty list.
    static QStringList elementLines(const QString& text, const QString& name)
    {
        QStringList out;
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.section(QLatin1Char('|'), 2, 2) == name) out << line;
        }
        return out;
    }

    // The tree's item of the group header band.
    static QTreeWidgetItem* groupHeaderItem(report::DesignerWindow& w)
    {
        // Each top-level item stores its band's index into templ().body.bands under Qt::UserRole.
        // The loop returns the first item whose band is a group header, or nullptr if there is
        // none.
        for (int i = 0; i < w.tvwBands->topLevelItemCount(); ++i) {
            const int b = w.tvwBands->topLevelItem(i)->data(0, Qt::UserRole).toInt();
            if (w.templ().body.bands[b].type == report::BandType::GroupHeader) return w.tvwBands->topLevelItem(i);
        }
        return nullptr;
    }

    // The path of the working copy. The closing and save-failure test reads it back byte for byte.
    QString file;
    report::Report r;
    report::Designer designer;
    // The scope is declared after the prompter, so it is built after the prompter and torn down
    // before it.
    ui::ScriptedPrompter prompter;
    ui::PrompterScope scope{&prompter};
};

TEST_F(DesignerTest, ChangedTextAndPositionAreSavedAndPrinted)
{
    // The window edits the designer's report directly. Each test builds its own window, so nothing
    // carries over between tests.
    report::DesignerWindow w(designer);
    EXPECT_EQ(w.windowTitle(), "VELTA Ledgro+ Report Writer");
    // The band tree has one top-level item per band of the loaded template.
    ASSERT_EQ(w.tvwBands->topLevelItemCount(), int(r.templ().body.bands.size()));
    ASSERT_TRUE(w.selectElement(QStringLiteral("lblTitle")));
    EXPECT_EQ(w.edtText->text(), "Sales By Customer");

    // selectAll followed by typed keys replaces the whole text, the way a user typing over a
    // selection would.
    w.edtText->selectAll();
    QTest::keyClicks(w.edtText, QStringLiteral("Customer Sales Summary"));
    w.spnLeft->setValue(12.5);
    w.spnTop->setValue(3);
    // The alignment combo holds each Align value as int item data, so findData finds its row.
    w.cboAlign->setCurrentIndex(w.cboAlign->findData(int(report::Align::Left)));
    // Any edit marks the window modified, and a successful save clears the flag again.
    EXPECT_TRUE(w.modified());
    // The tree item's label follows the element's text as it is typed.
    EXPECT_TRUE(w.tvwBands->currentItem()->text(0).contains(QStringLiteral("Customer Sales Summary")));
    ASSERT_TRUE(w.save());
    EXPECT_FALSE(w.modified());

    // The file holds the change, read afresh.
    const report::Template saved = report::loadTemplateFile(file);
    // band() returns a pointer, which is null when the template has no band of that type. The
    // ASSERT checks this before dereferencing.
    const report::Band* title = saved.body.band(report::BandType::Title);
    ASSERT_NE(title, nullptr);
    const auto it = std::find_if(title->elements.begin(), title->elements.end(),
                                 [](const report::Element& e) { return e.name == QLatin1String("lblTitle"); });
    ASSERT_NE(it, title->elements.end());
    EXPECT_EQ(it->text, "Customer Sales Summary");
    EXPECT_DOUBLE_EQ(it->x, 12.5);
    EXPECT_DOUBLE_EQ(it->y, 3);
    EXPECT_EQ(it->align, report::Align::Left);

    // The engine prints it from the reopened file.
    report::Report again;
    again.setTemplateFileName(file);
    again.loadTemplate();
    bind(again);
    // The reopened report is printed through the text device. Exactly one line must name lblTitle.
    const QStringList lines = elementLines(textOf(again), QStringLiteral("lblTitle"));
    ASSERT_EQ(lines.size(), 1);
    // section(…, 6) takes the text field and everything after it, so a text containing '|' would
    // still compare whole.
    EXPECT_EQ(lines[0].section(QLatin1Char('|'), 6), "Customer Sales Summary");
    // Left margin 10 + 12.5; top margin 8 + the page header's 14 + 3.
    EXPECT_EQ(lines[0].section(QLatin1Char('|'), 3, 3), "22.5,25.0");
}

TEST_F(DesignerTest, AddedAndDeletedElementsReachTheFileAndThePreviewShowsTheFirstPage)
{
    report::DesignerWindow w(designer);
    // The preview is checked before any edit, so the page count reflects the template as loaded.
    EXPECT_EQ(w.vwrPreview->pageCount(), 1) << "only the first page is laid out";
    EXPECT_EQ(w.lblPreview->text(), "First page");

    // The new element goes into the band of the selected element. Here that is the summary band,
    // as the reopened print shows below.
    ASSERT_TRUE(w.selectElement(QStringLiteral("lblReportTotal")));
    w.cboNewType->setCurrentIndex(w.cboNewType->findText(QStringLiteral("text")));
    w.addElement();
    report::Element* added = w.currentElement();
    ASSERT_NE(added, nullptr);
    // The print of the reopened report is later searched for this name.
    EXPECT_EQ(added->name, "text1");
    // The edit is emptied first, so the typed text is the element's whole text.
    w.edtText->setText(QString());
    QTest::keyClicks(w.edtText, QStringLiteral("End of report"));

    ASSERT_TRUE(w.selectElement(QStringLiteral("dbtDate")));
    w.deleteElement();
    // selectElement returns whether the name was found. After the delete, the name is gone.
    EXPECT_FALSE(w.selectElement(QStringLiteral("dbtDate")));
    ASSERT_TRUE(w.save());

    report::Report again;
    again.setTemplateFileName(file);
    again.loadTemplate();
    bind(again);
    const QString text = textOf(again);
    // The deleted element prints nowhere in the reopened report.
    EXPECT_TRUE(elementLines(text, QStringLiteral("dbtDate")).isEmpty());
    const QStringList end = elementLines(text, QStringLiteral("text1"));
    ASSERT_EQ(end.size(), 1);
    // Field 1 of a text device line is the band, so the added element sits in the summary.
    EXPECT_EQ(end[0].section(QLatin1Char('|'), 1, 1), "summary");
    EXPECT_EQ(end[0].section(QLatin1Char('|'), 6), "End of report");
}

TEST_F(DesignerTest, ClosingWithChangesAsksToSaveAndAFailedSaveIsReported)
{
    // The bytes are taken before the window opens, so the "No" answer can be shown to leave the
    // file as it was.
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    {
        // The inner scope destroys the window before the file is read again.
        report::DesignerWindow w(designer);
        ASSERT_TRUE(w.selectElement(QStringLiteral("lblTitle")));
        w.spnLeft->setValue(40);
        // The answer is queued before reject(). The question is asked while reject() runs, and it
        // takes this queued "No".
        prompter.answer(ui::Button::No);
        w.reject();
        ASSERT_EQ(prompter.messages().size(), 1);
        // The question names the file by its file name alone, not its full path.
        EXPECT_EQ(prompter.messages()[0], "Save the changes to repsample.rtm?");
    }
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before) << "No leaves the file as it was";

    // The folder does not exist, so the save cannot write. A new window on the same designer picks
    // up this path.
    r.setTemplateFileName(tmp.path() + QStringLiteral("/missing/folder/rep.rtm"));
    report::DesignerWindow w(designer);
    EXPECT_FALSE(w.save());
    // The prompter's message list grows over the whole test, so the failure report is the second
    // message.
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_TRUE(prompter.messages()[1].startsWith(QStringLiteral("The report format could not be saved.")));
}

TEST_F(DesignerTest, ShowModalOpensTheRegisteredWindowOnTheReport)
{
    // Clearing the registered window makes showModal throw std::logic_error rather than show
    // nothing.
    report::setDesignerWindow({});
    EXPECT_THROW(designer.showModal(), std::logic_error);
    report::installDesignerWindow();
    QString shownTitle;
    // A zero-delay timer fires once the modal window's event loop runs. It reads the title and
    // rejects the window; without the reject, showModal would not return.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<report::DesignerWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        shownTitle = w->windowTitle();
        w->reject();
    });
    designer.showModal();
    EXPECT_EQ(shownTitle, "VELTA Ledgro+ Report Writer");
    // The registration is global, so it is cleared again and later tests start without one.
    report::setDesignerWindow({});
}

TEST_F(DesignerTest, PageControlsAndConditionsAreSetSavedAndPrinted)
{
    report::DesignerWindow w(designer);
    // A group band: a new page per customer, only when asked, counting its
    // own pages.
    QTreeWidgetItem* groupHeader = groupHeaderItem(w);
    ASSERT_NE(groupHeader, nullptr);
    // Selecting the group header in the tree makes its band's page controls the ones shown.
    w.tvwBands->setCurrentItem(groupHeader);
    // On a group header only "new page" starts enabled. "Reset page number" waits for "new page"
    // to be checked, and "keep together" stays off for this band.
    EXPECT_TRUE(w.chkNewPage->isEnabled());
    EXPECT_FALSE(w.chkResetPageNumber->isEnabled());
    EXPECT_FALSE(w.chkKeepTogether->isEnabled());
    w.chkNewPage->setChecked(true);
    EXPECT_TRUE(w.chkResetPageNumber->isEnabled());
    w.chkResetPageNumber->setChecked(true);
    QTest::keyClicks(w.edtNewPageWhen, QStringLiteral("pDbrepctrl.coname <> ''"));
    // An element printed only for some rows; while the text typed is no
    // condition, the user is told why and the last one that was stays.
    ASSERT_TRUE(w.selectElement(QStringLiteral("dbtNetamt")));
    // Each typed key is parsed as it comes. "netamt >" does not parse, so the error label fills
    // and the element keeps "netamt", the last text that did.
    QTest::keyClicks(w.edtCondition, QStringLiteral("netamt >"));
    EXPECT_FALSE(w.lblConditionError->text().isEmpty());
    EXPECT_EQ(w.currentElement()->condition.text(), "netamt");
    w.edtCondition->clear();
    QTest::keyClicks(w.edtCondition, QStringLiteral("arpcode <> 'B002'"));
    EXPECT_TRUE(w.lblConditionError->text().isEmpty());
    EXPECT_TRUE(w.chkKeepTogether->isEnabled());  // the element's band is the detail
    w.chkKeepTogether->setChecked(true);
    ASSERT_TRUE(w.save());

    const report::Template saved = report::loadTemplateFile(file);
    // groups[0] is the sample's only group, the customer grouping.
    EXPECT_TRUE(saved.body.groups[0].newPage);
    EXPECT_TRUE(saved.body.groups[0].resetPageNumber);
    EXPECT_EQ(saved.body.groups[0].newPageCondition.text(), "pDbrepctrl.coname <> ''");
    EXPECT_TRUE(saved.body.band(report::BandType::Detail)->keepTogether);
    report::Report again;
    again.setTemplateFileName(file);
    again.loadTemplate();
    bind(again);
    const QString text = textOf(again);
    // result holds what the last textOf run reported.
    EXPECT_EQ(result.pages, 3);  // one page per customer
    EXPECT_EQ(elementLines(text, QStringLiteral("dbtNetamt")).size(), 8);  // all but B002's five
    // The page number restarts for each customer, and each customer fits on one page, so all three
    // pages read "Page 1 of 1".
    EXPECT_EQ(elementLines(text, QStringLiteral("sysPage")).filter(QStringLiteral("Page 1 of 1")).size(), 3);
}

// A font family (the font box takes a typed name), a name, a format or a
// condition typed or pasted at any length is cut where the template reader's
// bounds are, so the template saved is one the reader takes back.
TEST_F(DesignerTest, TextsTypedPastTheReadersBoundsAreCutAndTheSavedTemplateReadsBack)
{
    report::DesignerWindow w(designer);
    // The pasted text is 100000 characters, far above any of the bounds in the table below.
    const QString pasted(100000, QLatin1Char('q'));
    ASSERT_TRUE(w.selectElement(QStringLiteral("dbtNetamt")));
    // dbtNetamt is the detail band's third element in the sample. The name check after reading
    // back guards this index.
    const auto netamt = [](const report::Template& t) -> const report::Element& {
        return t.body.band(report::BandType::Detail)->elements[2];
    };
    // Each row pairs an edit with a reader of the saved value and the bound that value must be cut
    // to.
    const struct {
        QLineEdit* edit;
        std::function<QString(const report::Template&)> saved;
        qsizetype bound;
    } typed[] = {
        {w.cboFont->lineEdit(), [&](const report::Template& t) { return netamt(t).font.family; }, report::kMaxNameLength},
        {w.edtPipeline, [&](const report::Template& t) { return netamt(t).pipeline; }, report::kMaxNameLength},
        {w.edtField, [&](const report::Template& t) { return netamt(t).field; }, report::kMaxNameLength},
        {w.edtFormat, [&](const report::Template& t) { return netamt(t).format; }, report::kMaxNameLength},
        {w.edtCondition, [&](const report::Template& t) { return netamt(t).condition.text(); }, report::kMaxConditionLength},
    };
    for (const auto& t : typed) {
        // selectAll followed by insert replaces the text, as a paste over a selection does.
        t.edit->selectAll();
        t.edit->insert(pasted);
    }
    // The font box takes a typed family only when Return is pressed, so the family is committed
    // before saving.
    QTest::keyClick(w.cboFont->lineEdit(), Qt::Key_Return);
    // The new page condition, on the group's band.
    ASSERT_NE(groupHeaderItem(w), nullptr);
    w.tvwBands->setCurrentItem(groupHeaderItem(w));
    // "New page" is checked first, because the new page condition belongs to a group that starts
    // new pages.
    w.chkNewPage->setChecked(true);
    w.edtNewPageWhen->insert(pasted);
    ASSERT_TRUE(w.save());

    report::Template saved;
    // loadTemplateFile throws TemplateError on a text past its bound. Reading back without a throw
    // shows the cut kept every text within bounds.
    ASSERT_NO_THROW(saved = report::loadTemplateFile(file));
    ASSERT_EQ(netamt(saved).name, "dbtNetamt");
    for (const auto& t : typed) {
        // Each saved value is exactly the bound's count of 'q'. The text is cut at the bound, not
        // dropped.
        EXPECT_EQ(t.saved(saved), QString(t.bound, QLatin1Char('q'))) << t.edit->objectName().toStdString();
    }
    EXPECT_EQ(saved.body.groups[0].newPageCondition.text(), QString(report::kMaxConditionLength, QLatin1Char('q')));
}
