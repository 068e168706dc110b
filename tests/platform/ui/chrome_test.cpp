// The main window's furniture, offscreen: ribbon, side bar, status bars,
// skins and the window position kept in an INI file; and pictures of a
// detail form, a browse form and the ribbon with its status bars, written to
// the build folder to be looked at (not compared).

#include "platform/ui/keyboardstate.h"
#include "platform/ui/windowplacement.h"
#include "platform/ui/widgets/browseform.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/ribbon.h"
#include "platform/ui/widgets/sidebar.h"
#include "platform/ui/widgets/skins.h"
#include "platform/ui/widgets/statusbar.h"
#include "platform/ui/widgets/windowgeometry.h"
#include "tests/platform/ui/uifixture.h"
#include "tests/support/nolimit.h"
#include "tests/support/tempfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TEST(Ribbon, BarsOfLargeButtonsFoundByName)
{
    ui::Ribbon ribbon;
    ui::RibbonBar* general = ribbon.addBar("General");
    general->addButton("spdGlcode", "Code", "Manage GL codes");
    general->addButton("spdGltran", "Tran", "Manage GL transactions");
    ui::RibbonBar* debtors = ribbon.addBar("Debtors");
    QToolButton* consign = debtors->addButton("spdConsign", "Consign", "Manage consignments for debtors");
    consign->setMenu(new QMenu(consign));
    ribbon.setTabHeadersVisible(false);

    // Bars added without a tab name all land on one tab, and `button()` finds a button by the name
    // it was added under, whichever bar holds it. The second argument becomes the caption and the
    // third the tooltip.
    EXPECT_EQ(ribbon.count(), 1) << "bars without a tab name share the first tab";
    ASSERT_NE(ribbon.button("spdGltran"), nullptr);
    EXPECT_EQ(ribbon.button("spdGltran")->text(), "Tran");
    EXPECT_EQ(ribbon.button("spdGltran")->toolTip(), "Manage GL transactions");
    EXPECT_EQ(ribbon.button("spdGltran")->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_FALSE(ribbon.button("spdGltran")->icon().isNull()) << "a tile stands in for a missing icon";
    EXPECT_EQ(ribbon.bar("General")->buttons().size(), 2);

    // The spy records each `buttonClicked` emission. Its first argument is the button's name, not
    // its caption, so clicking the button captioned Code reports spdGlcode.
    QSignalSpy clicked(&ribbon, &ui::Ribbon::buttonClicked);
    ribbon.button("spdGlcode")->click();
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toString(), "spdGlcode");
}

// Each item carries the integer tag given to `addItem`, and `itemClicked` reports that tag rather
// than the caption. The expected width of 145 is checked before anything is shown.
TEST(SideBar, ItemsReportTheirTag)
{
    ui::SideBar bar;
    bar.addGroup("Reminders");
    bar.addItem("Add", 2009205);
    bar.addItem("Change", 2009210);
    EXPECT_EQ(bar.width(), 145);
    QSignalSpy clicked(&bar, &ui::SideBar::itemClicked);
    bar.item("Change")->click();
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toInt(), 2009210);
}

TEST(StatusBar, PanelsShowTextTogglesAndTheClock)
{
    ui::StatusBar bar;
    // `addPanel` returns the index by which a panel is later read and written. Text panels hold
    // what they are given, while the lock, insert and clock kinds fill their own text when
    // refreshed.
    const int folder = bar.addPanel(ui::StatusBar::Panel::Text, 0, "Ready");
    const int caps = bar.addPanel(ui::StatusBar::Panel::CapsLock, 50);
    const int num = bar.addPanel(ui::StatusBar::Panel::NumLock, 50);
    const int ins = bar.addPanel(ui::StatusBar::Panel::Insert, 50);
    const int clock = bar.addPanel(ui::StatusBar::Panel::Clock, 120);
    EXPECT_EQ(bar.panelText(folder), "Ready");
    bar.setPanelText(folder, "/data/acme - ADMIN");
    EXPECT_EQ(bar.panelText(folder), "/data/acme - ADMIN");

    // The keyboard state is process-wide and set through the ui setters. `refresh()` must run
    // before the panels show it: with Insert off the insert panel reads OVR, with it on INS.
    ui::setInsertToggle(false);
    ui::setCapsLock(true);
    bar.refresh();
    EXPECT_EQ(bar.panelText(ins), "OVR");
    EXPECT_EQ(bar.panelText(caps), "CAPS");
    // Lock panels keep their label whichever way the lock is set, so NUM is expected here although
    // only Caps Lock was turned on. The state shows only in the text colour, checked next.
    EXPECT_EQ(bar.panelText(num), "NUM");
    bar.show();
    // The bar is shown and pending events run before the two panels' text colours are compared,
    // one lock on and one off.
    QApplication::processEvents();
    const QColor lit = bar.panel(caps)->palette().color(QPalette::WindowText);
    EXPECT_NE(lit, bar.panel(num)->palette().color(QPalette::WindowText)) << "a lock that is off is dimmed";
    ui::setInsertToggle(true);
    bar.refresh();
    EXPECT_EQ(bar.panelText(ins), "INS");
    // Both toggles are put back to off before the clock check, so later tests start from the same
    // keyboard state.
    ui::setInsertToggle(false);
    ui::setCapsLock(false);
    // The clock text must be two digits, slash, two digits, slash, four digits, a space, then
    // hours and minutes. Only this shape is checked, not the time itself.
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$").match(bar.panelText(clock)).hasMatch())
        << bar.panelText(clock).toStdString();
}

TEST(StatusBar, KeysTypedTellTheLocks)
{
    QLineEdit edit;
    ui::StatusBar bar;
    edit.show();
    // Both locks are cleared first because the state is process-wide and an earlier test may have
    // left either one on.
    ui::setCapsLock(false);
    ui::setNumLock(false);
    // A lower-case letter arriving with no Shift keeps Caps Lock off.
    QTest::keyClick(&edit, Qt::Key_A, Qt::NoModifier);  // sends "a"
    EXPECT_FALSE(ui::capsLock());
    // A raw key event is built so the text can be a capital A with no Shift modifier. From that
    // combination the code infers that Caps Lock is on.
    QKeyEvent capital(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "A");
    QApplication::sendEvent(&edit, &capital);
    EXPECT_TRUE(ui::capsLock()) << "a capital without Shift";
    // A digit carrying `KeypadModifier` is taken as Num Lock being on.
    QKeyEvent keypad(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, "7");
    QApplication::sendEvent(&edit, &keypad);
    EXPECT_TRUE(ui::numLock());
    // Pressing the Caps Lock key itself switches the lock, here from on back to off.
    QTest::keyClick(&edit, Qt::Key_CapsLock);
    EXPECT_FALSE(ui::capsLock());
    // Num Lock is reset so the keypad digit leaves no state behind for later tests.
    ui::setNumLock(false);
}

TEST(Skins, TheTwoSkinsAreStyleSheets)
{
    // `applySkin` returns whether the name is known. A known skin becomes both the application
    // style sheet and the current skin. A name that is only the start of a real one is refused and
    // leaves the last applied skin in place.
    EXPECT_EQ(ui::skinNames(), QStringList({"Snow Leopard (internal)", "Notes Leather (internal)"}));
    for (const QString& name : ui::skinNames()) {
        ASSERT_TRUE(ui::applySkin(name)) << name.toStdString();
        EXPECT_EQ(qApp->styleSheet(), ui::skinStyleSheet(name));
        EXPECT_EQ(ui::currentSkin(), name);
    }
    EXPECT_NE(ui::skinStyleSheet("Snow Leopard (internal)"), ui::skinStyleSheet("Notes Leather (internal)"));
    EXPECT_FALSE(ui::applySkin("Snow Leopard"));
    EXPECT_EQ(ui::currentSkin(), "Notes Leather (internal)");

    // A marked field is yellow under either skin, a disabled box too (the
    // login prompt's password box); the mark taken off gives the skin back.
    const auto middle = [](QWidget* w) {
        // Pending paint events run first so the grab shows the latest style. The centre pixel is
        // taken as the box's face, away from its border.
        QApplication::processEvents();
        const QImage img = w->grab().toImage();
        return QColor(img.pixel(img.width() / 2, img.height() / 2));
    };
    const QColor yellow(0xFF, 0xFF, 0x00);
    for (const QString& name : ui::skinNames()) {
        ui::applySkin(name);
        // A fresh form is built for each skin, so no mark or notice from the previous pass carries
        // over.
        ui::DetailForm form;
        auto* lay = new QVBoxLayout(&form);
        auto* edit = new QLineEdit(&form);
        auto* off = new QLineEdit(&form);
        // The disabled box is never registered with `addField`. It is coloured only through
        // `paintFieldMark` further down.
        off->setEnabled(false);
        lay->addWidget(edit);
        lay->addWidget(off);
        form.addField(edit);
        form.show();
        // The unmarked face is recorded first, so clearing the mark can be checked against the
        // skin's own colour rather than a fixed one.
        const QColor plain = middle(edit);
        form.markField(edit, false, "Code is not valid");
        EXPECT_EQ(middle(edit), yellow) << name.toStdString();
        // Why Save waits is written under the fields, no hovering needed.
        auto* notice = form.findChild<QLabel*>("lblSaveNotice");
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->text(), "Save is unavailable: Code is not valid");
        // The notice must lie wholly below the last box in the layout, the disabled one, so it
        // sits under every field.
        EXPECT_GT(notice->geometry().top(), off->geometry().bottom());
        form.markField(edit, true);
        EXPECT_EQ(middle(edit), plain) << name.toStdString();
        EXPECT_FALSE(notice->isVisible());
        // A reason worded for another field names the box it is about.
        auto* caption = new QLabel("&GL Code (F2):", &form);
        // The caption becomes the box's buddy. Stripped of its ampersand and bracketed key, it
        // reads GL Code. The reason begins with Code rather than GL Code, so the caption is
        // appended in brackets.
        caption->setBuddy(edit);
        form.markField(edit, false, "Code cannot be blank");
        EXPECT_EQ(notice->text(), "Save is unavailable: Code cannot be blank (GL Code)");
        // With the caption reduced to Code, a reason that begins with that word gets no suffix.
        caption->setText("&Code:");
        form.markField(edit, false, "Code is not valid");
        EXPECT_EQ(notice->text(), "Save is unavailable: Code is not valid");
        form.markField(edit, true);
        // A drop-down list opens below its box, not over it on the current item.
        QComboBox combo(&form);
        QStyleOptionComboBox option;
        option.initFrom(&combo);
        EXPECT_EQ(combo.style()->styleHint(QStyle::SH_ComboBox_Popup, &option, &combo), 0) << name.toStdString();
        // The box is painted as marked twice but cleared once. The expectation is that a single
        // clear removes the mark however often it was painted.
        ui::paintFieldMark(off, true);
        ui::paintFieldMark(off, true);
        EXPECT_EQ(middle(off), yellow) << name.toStdString();
        ui::paintFieldMark(off, false);
        EXPECT_NE(middle(off), yellow) << name.toStdString() << ": marked twice, cleared once";
    }
    // The application style sheet is cleared so the last skin does not leak into later tests.
    qApp->setStyleSheet(QString());
}

TEST(WindowGeometry, KeptInTheIniFileAndRestored)
{
    testsupport::TempFolder tmp;
    const QString ini = QDir(tmp.path()).filePath("tavin.ini");
    EXPECT_EQ(ui::mainWindowSection(), "frmMain");
    // Only the file name is fixed here. The folder it sits in is not checked.
    EXPECT_TRUE(ui::mainWindowSettingsFile().endsWith("/tavin.ini"));

    QWidget window;
    // Restoring from a file or section with nothing kept returns false and leaves the widget
    // alone.
    EXPECT_FALSE(ui::restoreWindowGeometry(&window, ini, "frmMain")) << "nothing kept yet";
    window.setGeometry(40, 30, 700, 500);
    ui::saveWindowGeometry(&window, ini, "frmMain");
    {
        QSettings s(ini, QSettings::IniFormat);
        // Geometry is stored under the section name with keys such as Left and Width, so the file
        // can be read with `QSettings` directly.
        EXPECT_EQ(s.value("frmMain/Width").toInt(), 700);
        EXPECT_EQ(s.value("frmMain/Left").toInt(), 40);
    }
    QWidget again;
    ASSERT_TRUE(ui::restoreWindowGeometry(&again, ini, "frmMain"));
    EXPECT_EQ(again.geometry(), QRect(40, 30, 700, 500));

    // `writeWindowPlacement` takes a rectangle and a maximised flag. A rectangle far off every
    // screen, and smaller than the widget's minimum, should come back enlarged to the minimum,
    // moved onto the screen, and maximised.
    ui::writeWindowPlacement(ini, "frmMain", {QRect(-5000, -5000, 300, 200), true});
    QWidget lost;
    lost.setMinimumSize(400, 250);
    ASSERT_TRUE(ui::restoreWindowGeometry(&lost, ini, "frmMain"));
    EXPECT_EQ(lost.geometry().size(), QSize(400, 250)) << "no smaller than the window's minimum";
    EXPECT_TRUE(lost.screen()->availableGeometry().contains(lost.geometry())) << "a window off every screen comes back";
    EXPECT_TRUE(lost.windowState() & Qt::WindowMaximized);
    // A section never written reads as an empty optional, not as a default rectangle.
    EXPECT_FALSE(ui::readWindowPlacement(ini, "frmOther").has_value());
}

// The kept geometry is the client area's; the window comes back with its
// whole frame, title bar included, on the screen, moved only as far as that
// takes.
TEST(WindowGeometry, RestoredWithItsWholeFrameOnTheScreen)
{
    testsupport::TempFolder tmp;
    const QString ini = QDir(tmp.path()).filePath("tavin.ini");
    QWidget window;
    window.show();
    QApplication::processEvents();
    // The top margin covers the title bar. If it were zero, every expected rectangle below would
    // equal the kept one and the cases would prove nothing.
    const QMargins m = ui::windowFrameMargins(&window);
    ASSERT_GT(m.top(), 0) << "a framed window";
    const QRect a = window.screen()->availableGeometry();
    const int w = 400, h = 300;
    struct Case {
        const char* name;
        QRect kept, expected;
    };
    // Each case pairs a kept client rectangle with where it should land. For example, with
    // `m.top()` 30 and the available area starting at y 0, a window kept at y 0 moves to y 30 so
    // its title bar fits. A window off the right edge gets its client right at
    // `a.right()+1-m.right()`.
    const Case cases[] = {
        {"kept with its top at the screen's", QRect(a.left() + 100, a.top(), w, h),
         QRect(a.left() + 100, a.top() + m.top(), w, h)},
        {"kept in the top left corner", QRect(a.topLeft(), QSize(w, h)),
         QRect(a.left() + m.left(), a.top() + m.top(), w, h)},
        {"kept off the right edge", QRect(a.right() - 200, a.top() + 100, w, h),
         QRect(a.right() + 1 - m.right() - w, a.top() + 100, w, h)},
        {"kept off the bottom edge", QRect(a.left() + 100, a.bottom() - 100, w, h),
         QRect(a.left() + 100, a.bottom() + 1 - m.bottom() - h, w, h)},
        {"kept on the screen", QRect(a.left() + m.left() + 10, a.top() + m.top() + 10, w, h),
         QRect(a.left() + m.left() + 10, a.top() + m.top() + 10, w, h)},
        {"taller than the screen: the title bar on it", QRect(a.left() + 100, a.top() + 20, w, a.height() + 100),
         QRect(a.left() + 100, a.top() + m.top(), w, a.height() + 100)},
    };
    for (const Case& k : cases) {
        // The trace names the case in any failure reported inside the loop.
        SCOPED_TRACE(k.name);
        // The same shown window is restored over and over, so each case moves an existing window
        // rather than placing a new one.
        ui::writeWindowPlacement(ini, "frmSample", {k.kept, false});
        ASSERT_TRUE(ui::restoreWindowGeometry(&window, ini, "frmSample"));
        QApplication::processEvents();
        EXPECT_EQ(window.geometry(), k.expected);
        EXPECT_GE(window.frameGeometry().top(), a.top()) << "the title bar on the screen";
        // A window taller than the available area cannot fit whole. Containment is therefore
        // checked only for the cases that fit, and the tall one is held just to the title-bar
        // check.
        if (k.expected.height() < a.height()) {
            EXPECT_TRUE(a.contains(window.frameGeometry()));
        }
    }

    // Restored before it or any other window is framed (as at the start):
    // the frame is estimated, a title bar over a border.
    window.hide();
    QWidget unframed;
    const QMargins estimate = ui::windowFrameMargins(&unframed);
    // The estimate must give a deeper top than bottom, that is, a title bar over a border. The
    // corner case then lands offset by exactly the estimated left and top.
    EXPECT_GT(estimate.top(), estimate.bottom());
    ui::writeWindowPlacement(ini, "frmSample", {QRect(a.topLeft(), QSize(w, h)), false});
    ASSERT_TRUE(ui::restoreWindowGeometry(&unframed, ini, "frmSample"));
    EXPECT_EQ(unframed.geometry(), QRect(a.left() + estimate.left(), a.top() + estimate.top(), w, h));
}

// ---------------------------------------------------------------- pictures

class Pictures : public uitest::LinesFixture {};

void savePicture(QWidget& w, const QString& file)
{
    // Shows the widget and lets layout and painting finish before grabbing. An empty grab fails
    // the test before anything is written. The PNG goes into the current working directory under
    // the given name.
    w.show();
    QApplication::processEvents();
    const QPixmap pm = w.grab();
    ASSERT_FALSE(pm.isNull());
    EXPECT_TRUE(pm.save(QDir::current().filePath(file))) << file.toStdString();
}

TEST_F(Pictures, DetailBrowseAndMainWindowPieces)
{
    // Every picture starts under one skin. The main window and the detail form are taken again
    // under the other skin at the end.
    ui::applySkin(ui::snowLeopardSkin());

    // A detail form.
    ui::DetailForm detail;
    auto* lay = new QVBoxLayout(&detail);
    auto* box = new QGroupBox("Details", &detail);
    auto* form = new QFormLayout(box);
    auto* code = new ui::CodeEdit(box);
    code->setText("C4");
    auto* name = new QLineEdit("Cahaya Printing Sdn Bhd", box);
    auto* limit = new ui::MoneyEdit(box);
    limit->setValue(25000);
    auto* since = new ui::DateEdit(box);
    since->setDate(QDate(2024, 3, 5));
    auto* terms = new ui::SpinEdit(box);
    terms->setRange(0, 365);
    terms->setValue(30);
    auto* stmt = new QCheckBox("Print &statement", box);
    stmt->setChecked(true);
    form->addRow("&Code:", code);
    form->addRow("&Name:", name);
    form->addRow("Credit &Limit:", limit);
    form->addRow("&Since:", since);
    form->addRow("&Terms (days):", terms);
    form->addRow(QString(), stmt);
    lay->addWidget(box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton("Sa&ve", &detail);
    auto* cancel = new QPushButton("Cancel", &detail);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    // The casts let one braced list hold boxes of different widget types, all registered as fields
    // once the layout is built.
    for (QWidget* w : {static_cast<QWidget*>(code), static_cast<QWidget*>(name), static_cast<QWidget*>(limit),
                       static_cast<QWidget*>(since), static_cast<QWidget*>(terms), static_cast<QWidget*>(stmt)}) {
        detail.addField(w);
    }
    detail.setSaveButton(ok);
    detail.setCancelButton(cancel);
    detail.setTitle("Debtor Data");
    // Adding mode and one marked field make the picture show the count in the title, the yellow
    // mark and the notice under the fields.
    detail.setMode(ui::FormMode::Adding);
    detail.markField(name, false, "Duplicate company name found");
    detail.resize(420, 280);
    savePicture(detail, "ui_detailform.png");

    // A browse form over the lines.
    ui::BrowseForm browse;
    browse.setWindowTitle("Manage Debtors");
    // Column names and headers pair up by position. Column indexes below follow the same order, so
    // 2 is area, 3 date and 4 amount.
    browse.setDataSet(query.get(), {"code", "name", "area", "date", "amount", "hide"},
                      {"Code", "Name", "Area", "Date", "Amount", "Hide"});
    browse.grid()->setColumnWidth(0, 60);
    browse.grid()->setColumnWidth(1, 170);
    browse.grid()->setColumnWidth(2, 50);
    browse.grid()->setColumnWidth(3, 80);
    browse.grid()->setColumnWidth(4, 90);
    browse.grid()->setColumnAlignment(3, Qt::AlignHCenter);
    browse.grid()->setColumnAlignment(4, Qt::AlignRight);
    // The amount column gets a summed footer and the code column a count.
    browse.grid()->setFooter(4, ui::Grid::Summary::Sum);
    browse.grid()->setFooter(0, ui::Grid::Summary::Count);
    // The row style returns a style name for each row. Row 1 gets one and every other row an empty
    // name.
    browse.grid()->setRowStyle([this](int row) { return row == 1 ? QStringLiteral("YellowOnBlack") : QString(); });
    using Op = ui::BrowseForm::Operation;
    // Every operation is given a handler that ignores its argument, so all of them are set for the
    // picture.
    for (Op op : {Op::Add, Op::AddFrom, Op::Change, Op::Display, Op::Print, Op::List, Op::Delete}) {
        browse.setOperation(op, 1, [](int) {});
    }
    browse.resize(640, 330);
    browse.show();
    browse.activateWindow();
    // The form must be the active window before focus and keys are sent to the grid's view.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browse, testsupport::kNoLimit));
    browse.grid()->view()->setFocus();
    browse.grid()->setCurrentRow(3);
    // The letters go to the grid view after row 3 is made current, and the picture shows their
    // effect.
    QTest::keyClicks(browse.grid()->view(), "ca");
    savePicture(browse, "ui_browseform.png");
    // Grouping by column 2, area, is taken as a second picture of the same form.
    browse.grid()->setGroupColumn(2);
    savePicture(browse, "ui_browseform_grouped.png");

    // The main window's ribbon, side bar and status bars.
    QMainWindow main;
    main.setWindowTitle("Main window");
    main.menuBar()->addMenu("&File");
    main.menuBar()->addMenu("&GLedger");
    main.menuBar()->addMenu("&DLedger");
    auto* central = new QWidget(&main);
    auto* col = new QVBoxLayout(central);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* ribbon = new ui::Ribbon(central);
    const struct {
        const char* bar;
        QList<QPair<QString, QString>> buttons;
    } bars[] = {
        {"General", {{"spdGlcode", "Code"}, {"spdGltran", "Tran"}, {"spdDrill", "Audit"}}},
        {"Debtors", {{"spdArdata", "Code"}, {"spdQuote", "QT"}, {"spdArinv", "Inv"}, {"spdArcn", "CN"}}},
        {"Creditors", {{"spdApdata", "Code"}, {"spdPorder", "PO"}, {"spdApinv", "Inv"}}},
        {"Stocks", {{"spdStock", "Code"}, {"spdStkadj", "Adj"}}},
        {"Miscellaneous", {{"spdPrefer", "Pref"}, {"spdBackup", "Back"}, {"spdExit", "Exit"}}},
    };
    // Each button's caption is also passed as its tooltip. With tab headers hidden, all five bars
    // share one tab, as the first test shows.
    for (const auto& b : bars) {
        ui::RibbonBar* bar = ribbon->addBar(b.bar);
        for (const auto& [n, c] : b.buttons) bar->addButton(n, c, c);
    }
    ribbon->setTabHeadersVisible(false);
    col->addWidget(ribbon);
    auto* body = new QHBoxLayout;
    auto* side = new ui::SideBar(central);
    side->addGroup("Reminders");
    for (auto [c, t] : {std::pair{"Add", 2009205}, {"Change", 2009210}, {"Display", 2009215}, {"Delete", 2009220},
                        {"Refresh", 2009225}, {"Categories", 2009100}}) {
        side->addItem(c, t);
    }
    body->addWidget(side);
    auto* grid = new ui::Grid(central);
    grid->setDataSet(query.get(), {"area", "name", "amount", "date"}, {"Category", "Description", "Amount", "Due Date"});
    grid->setColumnWidth(1, 260);
    body->addWidget(grid, 1);
    col->addLayout(body, 1);
    // Two bars are stacked under the body. The first has a single centred bold panel with colours
    // of its own. The second has a text panel followed by lock, insert and clock panels.
    auto* backup = new ui::StatusBar(central);
    const int b0 = backup->addPanel(ui::StatusBar::Panel::Text, 0, "LAST BACKUP DONE: TODAY AT 4:05PM");
    backup->setPanelAlignment(b0, Qt::AlignCenter);
    backup->setPanelBold(b0, true);
    backup->setPanelColors(b0, QColor(0x00, 0x80, 0x00), Qt::white);
    col->addWidget(backup);
    auto* status = new ui::StatusBar(central);
    status->addPanel(ui::StatusBar::Panel::Text, 0, "/data/acme - ADMIN");
    status->addPanel(ui::StatusBar::Panel::Text, 130, "05/03/2024");
    status->addPanel(ui::StatusBar::Panel::Text, 90);
    status->addPanel(ui::StatusBar::Panel::CapsLock, 45);
    status->addPanel(ui::StatusBar::Panel::NumLock, 45);
    status->addPanel(ui::StatusBar::Panel::Insert, 40);
    status->addPanel(ui::StatusBar::Panel::Clock, 120);
    col->addWidget(status);
    main.setCentralWidget(central);
    main.resize(1100, 520);
    savePicture(main, "ui_mainwindow.png");

    // Changing the skin restyles widgets that are already built, so both pictures are taken again
    // without rebuilding anything.
    ui::applySkin(ui::notesLeatherSkin());
    savePicture(main, "ui_mainwindow_leather.png");
    savePicture(detail, "ui_detailform_leather.png");
    // The style sheet is cleared so the skin does not reach later tests.
    qApp->setStyleSheet(QString());
}

}  // namespace
