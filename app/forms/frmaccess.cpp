#include "app/forms/frmaccess.h"

#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/keyboard.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TfrmAccess::TfrmAccess(int Tag, QWidget* Parent) : ui::Dialog(Parent), tag_(Tag), prompt_(Tag)
{
    setObjectName(QStringLiteral("frmAccess"));
    ui::installKeyboardWatcher();  // the Insert key flips overwrite typing
    setWindowTitle(QStringLiteral("Module Access Verification"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);

    grpAccess = new QGroupBox(this);
    grpAccess->setObjectName(QStringLiteral("grpAccess"));
    auto* grid = new QGridLayout(grpAccess);
    edtName = new QLineEdit(grpAccess);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(10);
    edtPassword = new QLineEdit(grpAccess);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    auto* nameLabel = new QLabel(QStringLiteral("User &Name:"), grpAccess);
    nameLabel->setBuddy(edtName);
    auto* passwordLabel = new QLabel(QStringLiteral("User &Password:"), grpAccess);
    passwordLabel->setBuddy(edtPassword);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(edtName, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    layout->addWidget(grpAccess);

    auto* moduleBox = new QGroupBox(QStringLiteral(" Module Name "), this);
    QFont bold = moduleBox->font();
    bold.setBold(true);
    moduleBox->setFont(bold);
    auto* moduleLayout = new QVBoxLayout(moduleBox);
    staModule = new QLabel(moduleBox);
    staModule->setObjectName(QStringLiteral("staModule"));
    staModule->setAlignment(Qt::AlignCenter);
    staModule->setFrameShape(QFrame::Panel);
    staModule->setFrameShadow(QFrame::Sunken);
    staModule->setAutoFillBackground(true);
    QPalette lime = staModule->palette();
    lime.setColor(QPalette::Window, QColor(0x00, 0xFF, 0x00));
    staModule->setPalette(lime);
    staModule->setMinimumHeight(24);
    moduleLayout->addWidget(staModule);
    layout->addWidget(moduleBox);

    auto* buttons = new QHBoxLayout();
    cmdHint = new QPushButton(QStringLiteral("&Hint"), this);
    cmdHint->setObjectName(QStringLiteral("cmdHint"));
    cmdHint->setFocusPolicy(Qt::ClickFocus);
    cmdHint->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setFocusPolicy(Qt::ClickFocus);
    cmdCancel->setAutoDefault(false);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    buttons->addWidget(cmdHint);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdHint, &QPushButton::clicked, this, [this] { cmdHintClick(); });
    // The marks follow the typing, so that OK is offered as soon as both
    // boxes hold text; OK then checks what has not been checked yet.
    connect(edtName, &QLineEdit::textEdited, this, [this](const QString& t) {
        prompt_.markField(QStringLiteral("edtName"), !t.isEmpty());
        showMarks();
    });
    connect(edtPassword, &QLineEdit::textEdited, this, [this](const QString& t) {
        prompt_.markField(QStringLiteral("edtPassword"), !t.isEmpty());
        showMarks();
    });
    edtName->installEventFilter(this);
    edtPassword->installEventFilter(this);
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
}

TfrmAccess::~TfrmAccess() = default;

void TfrmAccess::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (shown_) return;
    shown_ = true;
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    FormShow();
}

void TfrmAccess::FormShow()
{
    prompt_.show();
    staModule->setText(prompt_.statusText());
    edtName->clear();
    edtPassword->clear();
    edtPassword->setEnabled(false);
    nameChecked_ = false;
    showMarks();
    edtName->setFocus();
}

void TfrmAccess::showMarks()
{
    ui::paintFieldMark(edtName, prompt_.nameMarked());
    ui::paintFieldMark(edtPassword, prompt_.passwordMarked());
    cmdOK->setEnabled(prompt_.okEnabled());
    edtPassword->setEnabled(prompt_.passwordEnabled());
}

void TfrmAccess::follow(AccessPrompt::Next Next)
{
    showMarks();
    switch (Next) {
    case AccessPrompt::Next::NameBox:
        edtName->setFocus();
        break;
    case AccessPrompt::Next::PasswordBox:
        edtPassword->setFocus();
        break;
    case AccessPrompt::Next::OkButton:
        cmdOK->setFocus();
        break;
    case AccessPrompt::Next::Close:
        reject();
        break;
    }
}

void TfrmAccess::edtNameExit()
{
    // A name already checked is not checked (nor counted) again.
    if (nameChecked_ && checkedName_ == edtName->text()) return;
    checkedName_ = edtName->text();
    nameChecked_ = !checkedName_.isEmpty();
    const AccessPrompt::Next next = prompt_.nameExit(edtName->text());
    if (next != AccessPrompt::Next::PasswordBox) nameChecked_ = false;
    edtPassword->clear();
    follow(next);
}

void TfrmAccess::edtPasswordExit()
{
    if (prompt_.passwordAccepted() || !edtPassword->isEnabled()) return;
    const AccessPrompt::Next next = prompt_.passwordExit(edtPassword->text());
    if (prompt_.passwordCleared()) edtPassword->clear();
    follow(next);
}

void TfrmAccess::cmdOKClick()
{
    // The boxes are checked again here: a click may come before the focus
    // has left the box being typed in.
    if (!nameChecked_ || checkedName_ != edtName->text()) {
        edtNameExit();
        if (!isVisible() || !prompt_.passwordEnabled()) return;
    }
    if (!prompt_.passwordAccepted()) {
        edtPasswordExit();
        if (!isVisible() || !prompt_.passwordAccepted()) return;
    }
    if (prompt_.ok(edtName->text())) accept();
}

void TfrmAccess::cmdHintClick()
{
    prompt_.hint();
    edtName->setFocus();
}

bool TfrmAccess::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress && Watched == edtName && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Tab &&
        static_cast<QKeyEvent*>(Event)->modifiers() == Qt::NoModifier) {
        // Tab leaves the name as Enter does: the password box opens only
        // once the name is checked, so the focus could not reach it.
        checking_ = true;
        edtNameExit();
        checking_ = false;
        return true;
    }
    if (Event->type() == QEvent::KeyPress && (Watched == edtName || Watched == edtPassword)) {
        // Typing overwrites the character after the caret unless Insert is
        // on, as in every entry box of the program.
        auto* box = static_cast<QLineEdit*>(Watched);
        if (ui::DetailForm::overwrites(*box, static_cast<QKeyEvent*>(Event)->text())) {
            box->setSelection(box->cursorPosition(), 1);
        }
    }
    if (Event->type() == QEvent::FocusOut && !checking_ && isVisible()) {
        const auto* focus = static_cast<QFocusEvent*>(Event);
        // Leaving for Cancel or Hint, or losing the focus to a message box
        // or another window, is not leaving the box.
        if (focus->reason() != Qt::ActiveWindowFocusReason && focus->reason() != Qt::PopupFocusReason) {
            QWidget* next = QApplication::focusWidget();
            if (next != cmdCancel && next != cmdHint) {
                checking_ = true;
                if (Watched == edtName) {
                    edtNameExit();
                } else if (Watched == edtPassword) {
                    edtPasswordExit();
                }
                checking_ = false;
            }
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmAccess::mousePressEvent(QMouseEvent* Event)
{
    // A click on the password box while it waits for the name (a disabled
    // box passes its clicks to the window) checks the name, as leaving it does.
    const QPoint at = edtPassword->parentWidget()->mapFrom(this, Event->position().toPoint());
    if (!edtPassword->isEnabled() && edtPassword->geometry().contains(at)) {
        checking_ = true;
        edtNameExit();
        checking_ = false;
        return;
    }
    QDialog::mousePressEvent(Event);
}

void TfrmAccess::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        // Enter leaves the box: it is checked at once, and the check
        // decides where the focus goes.
        checking_ = true;
        if (focusWidget() == edtName) {
            edtNameExit();
        } else if (focusWidget() == edtPassword) {
            edtPasswordExit();
            // A password that passes logs in at once: Enter after the
            // password is how a user ends the login.
            if (isVisible() && prompt_.passwordAccepted() && cmdOK->isEnabled()) cmdOKClick();
        } else if (focusWidget() == cmdOK) {
            cmdOKClick();
        } else {
            focusNextChild();
        }
        checking_ = false;
        return;
    }
    QDialog::keyPressEvent(Event);  // Esc rejects
}

void TfrmAccess::done(int Result)
{
    prompt_.close();
    QDialog::done(Result);
}
