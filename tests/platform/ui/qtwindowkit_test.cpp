// The window kit that shows real windows, offscreen: the wait window, the
// hourglass, keys sent and dropped, text widths, forms opened by class name
// and the error box kept on top.

#include "platform/ui/widgets/qtwindowkit.h"
#include "tests/support/nolimit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

TEST(QtWindowKit, WaitWindowIsCentredPaintedAndDestroyed)
{
    QMainWindow main;
    main.setWindowTitle("Accounts");
    main.show();
    ui::QtWindowKit kit(&main);

    // The handle returned here is what later calls use to find and close this wait window.
    const ui::WindowHandle h = kit.showWaitMessage("Removing Excess Logs...Please Wait");
    QPointer<QLabel> w = kit.waitWindow(h);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), &main);
    EXPECT_EQ(w->text(), "Removing Excess Logs...Please Wait");
    EXPECT_EQ(w->size(), QSize(400, 164));
    const QRect screen = main.screen()->geometry();
    // The window is centred on the screen that holds the main window, not on the main window
    // itself. For example, on a 1024 by 768 screen at the origin it sits at (312, 302).
    EXPECT_EQ(w->pos(), QPoint(screen.x() + (screen.width() - 400) / 2, screen.y() + (screen.height() - 164) / 2));
    EXPECT_TRUE(w->alignment().testFlag(Qt::AlignHCenter));
    EXPECT_TRUE(w->alignment().testFlag(Qt::AlignVCenter));

    bool listed = false;
    for (const ui::TopLevelWindow& t : kit.topLevelWindows()) {
        listed = listed || (t.handle == h && t.title == "Removing Excess Logs...Please Wait");
    }
    EXPECT_TRUE(listed);

    // Closing a handle the kit never gave out leaves the window alone. The QPointer turns null
    // only once the label is destroyed.
    kit.closeWaitMessage(h + 1);  // not one of its windows
    EXPECT_TRUE(w);
    kit.closeWaitMessage(h);
    EXPECT_FALSE(w);
    EXPECT_EQ(kit.waitWindow(h), nullptr);
}

TEST(QtWindowKit, BusyCursorIsOneOverridePutBackOnce)
{
    ui::QtWindowKit kit;
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    // Two busy calls in a row push only one override. One setBusyCursor(false) therefore clears
    // it, and a second call changes nothing.
    kit.setBusyCursor(true);
    kit.setBusyCursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_TRUE(kit.busyCursor());
    kit.setBusyCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    kit.setBusyCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtWindowKit, KeysReachTheFocusedControlUnlessDiscarded)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testsupport::kNoLimit));
    edit->setFocus();
    ui::QtWindowKit kit;

    // The keys arrive only after processEvents, so the edit's text is read after events are
    // processed.
    kit.simulateKeyPress(Qt::Key_A);
    kit.simulateKeyPress(Qt::Key_5);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), "a5");

    kit.simulateKeyPress(Qt::Key_B);
    kit.simulateKeyPress(Qt::Key_Return);
    // Keys sent but not yet delivered are dropped here, so neither B nor Return reaches the edit.
    kit.discardKeyMessages();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), "a5");

    // Typing works again afterwards.
    kit.simulateKeyPress(Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), "a");
}

TEST(QtWindowKit, TextWidthIsTheFontsAdvance)
{
    ui::QtWindowKit kit;
    const QFont font("DejaVu Sans", 10);
    const QString text = "Re&build Followed By Validation ";
    // The ampersand is measured as an ordinary character, as QFontMetrics does, rather than being
    // stripped as a mnemonic.
    EXPECT_EQ(kit.textWidth(text, font), QFontMetrics(font).horizontalAdvance(text));
    EXPECT_GT(kit.textWidth(text, font), kit.textWidth("Rebuild", font));
}

TEST(QtWindowKit, ModalFormsAreMadeByClassNameWithTheCaption)
{
    ui::QtWindowKit kit;
    QString title;
    QPointer<QDialog> made;
    kit.registerForm("TfrmFormat", [&](QWidget* parent) {
        auto* d = new QDialog(parent);
        made = d;
        QTimer::singleShot(0, d, [d, &title] {
            title = d->windowTitle();
            d->accept();
        });
        return d;
    });
    // The lookup ignores case: the form was registered as TfrmFormat and is found by its
    // lower-case name.
    kit.showModalForm("tfrmformat", "Report Format Access Control");
    EXPECT_EQ(title, "Report Format Access Control");
    // The QPointer is null, so the kit deleted the dialog after exec returned.
    EXPECT_FALSE(made);  // freed after showing
    // An unregistered class name throws std::logic_error rather than showing nothing.
    EXPECT_THROW(kit.showModalForm("TfrmNothing", "x"), std::logic_error);
}

TEST(QtWindowKit, ErrorBoxIsMadeTopmost)
{
    ui::QtWindowKit kit;
    QMessageBox box(QMessageBox::Critical, "Error", "Access violation");
    bool onTop = false;
    bool stillShown = false;
    // This runs inside box.exec(), so the kit finds an error box that is already shown. Changing
    // window flags on a shown widget hides it in Qt, so the box must still be visible after the
    // stay-on-top hint is set.
    QTimer::singleShot(0, &box, [&] {
        kit.keepErrorBoxOnTop();
        onTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        stillShown = box.isVisible();
        box.accept();
    });
    box.exec();
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(stillShown);
}

}  // namespace
