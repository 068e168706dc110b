// The prompter that shows Qt dialogs, driven offscreen: each box is found
// while it is open, looked at and answered.

#include "platform/ui/widgets/qtprompter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs `look` on the modal dialog of type T once it is open.
template <typename T>
void whenOpen(std::function<void(T*)> look)
{
    // The timer is started before the dialog exists because the prompter's call blocks inside the
    // dialog's own event loop. Polling every 10 ms from that loop finds the box once it is the
    // active modal widget. The timer has no parent, so it deletes itself with deleteLater after
    // the first match, and look runs only once.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, look] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            look(d);
        }
    });
    timer->start();
}

QStringList buttonTexts(QMessageBox* box)
{
    QStringList out;
    // Mnemonic ampersands are stripped and the list is sorted, so the check does not depend on
    // shortcut marks or on the platform's button order.
    for (QAbstractButton* b : box->buttons()) out << b->text().remove(QLatin1Char('&'));
    out.sort();
    return out;
}

TEST(QtPrompter, MessageBoxesHaveTheIconButtonsDefaultAndCaptionAskedFor)
{
    ui::QtPrompter prompter;
    // Each case pairs the message asked for with what the box must show. A given caption becomes
    // the title, while an empty caption gets the kind's own title, as in the Warning, Error and
    // second Confirmation rows.
    const struct {
        ui::MessageKind kind;
        ui::Buttons buttons;
        ui::Button defaultButton;
        QString caption;
        QMessageBox::Icon icon;
        QString title;
        QStringList texts;
        QString defaultText;
    } cases[] = {
        {ui::MessageKind::Confirmation, ui::Button::Yes | ui::Button::No, ui::Button::No, "Confirm", QMessageBox::Question,
         "Confirm", {"No", "Yes"}, "No"},
        {ui::MessageKind::Warning, static_cast<unsigned>(ui::Button::Ok), ui::Button::Ok, QString(), QMessageBox::Warning,
         "Warning", {"OK"}, "OK"},
        {ui::MessageKind::Error, static_cast<unsigned>(ui::Button::Ok), ui::Button::Ok, QString(), QMessageBox::Critical, "Error",
         {"OK"}, "OK"},
        {ui::MessageKind::Information, ui::Button::Ok | ui::Button::Cancel, ui::Button::Cancel, "Please insert a diskette",
         QMessageBox::Information, "Please insert a diskette", {"Cancel", "OK"}, "Cancel"},
        {ui::MessageKind::Confirmation, ui::Button::Yes | ui::Button::No | ui::Button::Cancel, ui::Button::Yes, QString(),
         QMessageBox::Question, "Confirm", {"Cancel", "No", "Yes"}, "Yes"},
    };
    for (const auto& c : cases) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title, defaultText;
        QStringList texts;
        // whenOpen is armed before message() because message() does not return until the box is
        // closed. The lambda fills these locals by reference while the box is still open.
        whenOpen<QMessageBox>([&](QMessageBox* box) {
            icon = box->icon();
            title = box->windowTitle();
            texts = buttonTexts(box);
            defaultText = box->defaultButton() ? box->defaultButton()->text().remove(QLatin1Char('&')) : QString();
            // Enter answers with the default button.
            QTest::keyClick(box, Qt::Key_Return);
        });
        const ui::Button answer = prompter.message({c.kind, "Text", c.caption, c.buttons, c.defaultButton});
        EXPECT_EQ(icon, c.icon) << c.title.toStdString();
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(texts, c.texts) << c.title.toStdString();
        EXPECT_EQ(defaultText, c.defaultText) << c.title.toStdString();
        // The answer equals the default button in every row because the box was closed with Enter.
        EXPECT_EQ(answer, c.defaultButton) << c.title.toStdString();
    }
}

// A notice shown before any window of the program (the start-up notice of
// templates kept) has the keyboard on its button: Enter, sent where the
// keyboard goes, answers it.
TEST(QtPrompter, ANoticeWithNoWindowUnderItTakesTheKeyboard)
{
    // No modal widget may be open here, so the notice opens with no program window under it.
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    ui::QtPrompter prompter;
    QString focused;
    whenOpen<QMessageBox>([&focused](QMessageBox* box) {
        // Focus may reach the box some time after it opens. Events are pumped until a widget
        // inside the box holds the focus, bounded by a 60-second deadline. If nothing gets focus,
        // the box is rejected so that message() still returns.
        QDeadlineTimer hang(60000);
        while (!(QApplication::focusWidget() && QApplication::focusWidget()->window() == box) && !hang.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        QWidget* keyboard = QApplication::focusWidget();
        focused = keyboard ? keyboard->metaObject()->className() : QString();
        if (keyboard) QTest::keyClick(keyboard, Qt::Key_Return);
        else box->reject();
    });
    EXPECT_EQ(prompter.message({ui::MessageKind::Information, "Templates kept", QString(),
                                static_cast<unsigned>(ui::Button::Ok), ui::Button::Ok}),
              ui::Button::Ok);
    // The class name shows that the keyboard went to the button itself, not merely to the box.
    EXPECT_EQ(focused, "QPushButton");
}

TEST(QtPrompter, EscapeAnswersNoOrCancel)
{
    ui::QtPrompter prompter;
    // Escape on a Yes/No box answers No even though Yes is the default. With Cancel also present,
    // Escape answers Cancel instead.
    whenOpen<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(prompter.message({ui::MessageKind::Confirmation, "Discard?", "Confirm", ui::Button::Yes | ui::Button::No, ui::Button::Yes}),
              ui::Button::No);
    whenOpen<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(prompter.message({ui::MessageKind::Confirmation, "Save?", "Confirm",
                                ui::Button::Yes | ui::Button::No | ui::Button::Cancel, ui::Button::Yes}),
              ui::Button::Cancel);
}

TEST(QtPrompter, InputBoxesTypedConfirmationAndPassword)
{
    ui::QtPrompter prompter;
    // The scope routes the free function ui::confirmTyped through this Qt prompter.
    ui::PrompterScope scope(&prompter);

    whenOpen<QInputDialog>([](QInputDialog* d) {
        auto* edit = d->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(d->labelText(), "Type YES to proceed");
        QTest::keyClicks(edit, "YES");
        d->accept();
    });
    EXPECT_TRUE(ui::confirmTyped("Type YES to proceed", "YES", "Confirmation"));

    whenOpen<QInputDialog>([](QInputDialog* d) {
        QTest::keyClicks(d->findChild<QLineEdit*>(), "yes");
        d->accept();
    });
    EXPECT_FALSE(ui::confirmTyped("Type YES to proceed", "YES", "Confirmation")) << "the word must be typed exactly";

    QLineEdit::EchoMode echo = QLineEdit::Normal;
    whenOpen<QInputDialog>([&echo](QInputDialog* d) {
        auto* edit = d->findChild<QLineEdit*>();
        echo = edit->echoMode();
        QTest::keyClicks(edit, "s3cret");
        d->accept();
    });
    QString value;
    // The last argument asks for a password box, which the echo mode read while the box was open
    // confirms. The typed text comes back through value.
    EXPECT_TRUE(prompter.input("Password", "Enter the password:", value, true));
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(value, "s3cret");

    whenOpen<QInputDialog>([](QInputDialog* d) { d->reject(); });
    value = "kept";
    EXPECT_FALSE(prompter.input("Name", "Enter a name:", value));
    EXPECT_EQ(value, "kept") << "a cancelled box leaves the value";
}

TEST(QtPrompter, ABoxFromAModalFormIsShownOverThatFormAndLeavesItActive)
{
    // The main window may hold the activation when the form asks (a window
    // manager hands it there after an earlier box): the box still belongs
    // to the form, and the form is the active window afterwards.
    QWidget main;
    main.setWindowTitle("Main");
    main.show();
    QDialog form;
    form.setWindowTitle("Form");
    ui::QtPrompter prompter(&main);
    QWidget* boxParent = nullptr;
    QWidget* activeAfter = nullptr;
    // A zero-delay single shot on the form runs inside form.exec(), so the form is the open modal
    // dialog when the prompter asks. Activation is then moved to main, as a window manager might
    // do.
    QTimer::singleShot(0, &form, [&] {
        QApplication::setActiveWindow(&main);
        whenOpen<QMessageBox>([&](QMessageBox* box) {
            boxParent = box->parentWidget();
            QTest::keyClick(box, Qt::Key_Return);
        });
        prompter.message({ui::MessageKind::Warning, "Field cannot be blank", QString(),
                          static_cast<unsigned>(ui::Button::Ok), ui::Button::Ok});
        QApplication::processEvents();
        // Pending events are processed so activation settles after the box closes, before the
        // active window is read.
        activeAfter = QApplication::activeWindow();
        // Accepting ends form.exec(), so the checks below run with both values filled.
        form.accept();
    });
    form.exec();
    EXPECT_EQ(boxParent, &form);
    EXPECT_EQ(activeAfter, &form);
}

TEST(QtPrompter, FileFiltersOfferBothCases)
{
    // Each pattern is offered in its given case and in the other case: upper-case patterns gain a
    // lower-case twin and lower-case ones an upper-case twin. A filter already written in Qt's
    // form passes through unchanged.
    EXPECT_EQ(ui::qtFileFilter("JPEG files|*.JPG|PNG files|*.PNG"), "JPEG files (*.JPG *.jpg);;PNG files (*.PNG *.png)");
    EXPECT_EQ(ui::qtFileFilter("Excel files|*.xlsx"), "Excel files (*.xlsx *.XLSX)");
    EXPECT_EQ(ui::qtFileFilter("Text (*.txt)"), "Text (*.txt)");
}

}  // namespace
