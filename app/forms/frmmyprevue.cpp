/*
 * Print preview dialog around report::Viewer, with a toolbar of print, search, zoom and page
 * buttons, two masked boxes for the page number and the zoom percent, and a status bar. Keyboard
 * focus is parked on edtKeys, a zero-sized edit, and eventFilter passes its keys to FormKeyDown,
 * which pages, scrolls or closes. Wheel turns over that edit or over the viewer's viewport scroll
 * the page. The viewer's page, status and print-state signals keep the boxes, the status bar and
 * the Close/Cancel button current. RegisterPreviewer installs the callback that opens this dialog
 * modal and maximised for each report previewed, calling setReport before it is shown.
 */
#include "app/forms/frmmyprevue.h"

#include "core/globals.h"
#include "platform/report/report.h"
#include "platform/report/widgets/viewer.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

QToolButton* speedButton(QWidget* Parent, const QString& Name, const QString& Hint, QStyle::StandardPixmap Icon)
{
    // Buttons take no focus, so clicking one leaves the keyboard on edtKeys. The hint also serves
    // as the accessible name, and icons are 20 by 20, the size printerIcon() draws.
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setToolTip(Hint);
    b->setAccessibleName(Hint);
    b->setIcon(Parent->style()->standardIcon(Icon));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIconSize(QSize(20, 20));
    return b;
}

// A printer: the desktop theme's, else a drawn one (paper in, tray, body).
QIcon printerIcon()
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("document-print"));
    if (!themed.isNull()) return themed;
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Antialiasing is off so the one-pixel outlines stay sharp at 20 by 20.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    p.drawRect(5, 1, 9, 6);  // the sheet going in
    p.setBrush(QColor(0x90, 0x90, 0x90));
    p.drawRect(1, 7, 17, 8);  // the body
    p.setBrush(Qt::white);
    p.drawRect(5, 12, 9, 6);  // the sheet coming out
    p.setPen(QColor(0x00, 0xA0, 0x00));
    p.drawPoint(15, 9);  // the power light
    p.end();
    return QIcon(pixmap);
}

QToolButton* textButton(QWidget* Parent, const QString& Name, const QString& Hint, const QString& Text)
{
    // Works like speedButton but is labelled with text instead of an icon, with a minimum height
    // of 26.
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setToolTip(Hint);
    b->setAccessibleName(Hint);
    b->setText(Text);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(26);
    return b;
}

// The number typed in a masked box ("250 %" or "250"); -1 when none.
int typedNumber(const QString& Text)
{
    // Keeps only the digits, so "250 %" gives 250 and "0" gives 0. A blank mask of spaces leaves
    // nothing, toInt fails, and the result is -1.
    QString digits;
    for (QChar c : Text) {
        if (c.isDigit()) digits += c;
    }
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : -1;
}

}  // namespace

TfrmMyprevue::TfrmMyprevue(QWidget* Parent) : ui::Dialog(Parent)
{
    setObjectName(QStringLiteral("frmMyprevue"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // RegisterPreviewer's callback creates the form on the stack, so closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlPreviewBar = new QWidget(this);
    pnlPreviewBar->setObjectName(QStringLiteral("pnlPreviewBar"));
    auto* bar = new QHBoxLayout(pnlPreviewBar);
    bar->setContentsMargins(4, 3, 4, 3);
    bar->setSpacing(2);
    // The style icon given here is replaced by printerIcon() on the next line.
    spbPreviewPrint = speedButton(pnlPreviewBar, QStringLiteral("spbPreviewPrint"), QStringLiteral("Print"),
                                  QStyle::SP_DialogSaveButton);
    spbPreviewPrint->setIcon(printerIcon());
    spbAutoSearch = speedButton(pnlPreviewBar, QStringLiteral("spbAutoSearch"), QStringLiteral("Search Data"),
                                QStyle::SP_FileDialogContentsView);
    // It is checkable only so it looks pressed while the search dialog runs; spbAutoSearchClick
    // unchecks it afterwards.
    spbAutoSearch->setCheckable(true);
    bar->addWidget(spbPreviewPrint);
    bar->addWidget(spbAutoSearch);

    // When the Search Data button is hidden the layout closes the gap: the
    // inner panel moves left to where it was.
    pnlStandardButtons = new QWidget(pnlPreviewBar);
    pnlStandardButtons->setObjectName(QStringLiteral("pnlStandardButtons"));
    auto* inner = new QHBoxLayout(pnlStandardButtons);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(2);
    spbPreviewWhole = textButton(pnlStandardButtons, QStringLiteral("spbPreviewWhole"), QStringLiteral("Whole Page"),
                                 QStringLiteral("Whole Page"));
    spbPreviewWidth = textButton(pnlStandardButtons, QStringLiteral("spbPreviewWidth"), QStringLiteral("Page Width"),
                                 QStringLiteral("Page Width"));
    spbPreview100Percent = textButton(pnlStandardButtons, QStringLiteral("spbPreview100Percent"), QStringLiteral("100 %"),
                                      QStringLiteral("100 %"));
    for (QToolButton* b : {spbPreviewWhole, spbPreviewWidth, spbPreview100Percent}) {
        b->setCheckable(true);
        inner->addWidget(b);
    }
    // Whole Page starts ticked although the viewer is set to Page Width below; showZoomButtons()
    // in FormShow brings the ticks in line with the viewer on first show.
    spbPreviewWhole->setChecked(true);
    inner->addSpacing(8);
    spbPreviewFirst = speedButton(pnlStandardButtons, QStringLiteral("spbPreviewFirst"), QStringLiteral("First Page"),
                                  QStyle::SP_MediaSkipBackward);
    spbPreviewPrior = speedButton(pnlStandardButtons, QStringLiteral("spbPreviewPrior"), QStringLiteral("Prior Page"),
                                  QStyle::SP_MediaSeekBackward);
    mskPreviewPage = new QLineEdit(pnlStandardButtons);
    mskPreviewPage->setObjectName(QStringLiteral("mskPreviewPage"));
    // Up to five digits, with blanks shown as spaces, so page numbers up to 99999 can be typed.
    mskPreviewPage->setInputMask(QStringLiteral("99999; "));
    mskPreviewPage->setMaxLength(5);
    mskPreviewPage->setFixedWidth(56);
    mskPreviewPage->setAlignment(Qt::AlignCenter);
    spbPreviewNext = speedButton(pnlStandardButtons, QStringLiteral("spbPreviewNext"), QStringLiteral("Next Page"),
                                 QStyle::SP_MediaSeekForward);
    spbPreviewLast = speedButton(pnlStandardButtons, QStringLiteral("spbPreviewLast"), QStringLiteral("Last Page"),
                                 QStyle::SP_MediaSkipForward);
    inner->addWidget(spbPreviewFirst);
    inner->addWidget(spbPreviewPrior);
    inner->addWidget(mskPreviewPage);
    inner->addWidget(spbPreviewNext);
    inner->addWidget(spbPreviewLast);
    inner->addSpacing(8);
    mskPreviewPercentage = new QLineEdit(pnlStandardButtons);
    mskPreviewPercentage->setObjectName(QStringLiteral("mskPreviewPercentage"));
    // Three digits and the percent sign, which is not part of the value.
    mskPreviewPercentage->setInputMask(QStringLiteral("999 %; "));
    mskPreviewPercentage->setMaxLength(5);
    mskPreviewPercentage->setFixedWidth(64);
    mskPreviewPercentage->setAlignment(Qt::AlignCenter);
    inner->addWidget(mskPreviewPercentage);
    inner->addSpacing(8);
    // Close has no hint. Its width is fixed to the width of "Close" plus 30 pixels and does not
    // change when the button reads Cancel during printing.
    spbPreviewClose = textButton(pnlStandardButtons, QStringLiteral("spbPreviewClose"), QString(), QStringLiteral("Close"));
    spbPreviewClose->setFixedWidth(QFontMetrics(spbPreviewClose->font()).horizontalAdvance(QStringLiteral("Close")) + 30);
    inner->addWidget(spbPreviewClose);
    bar->addWidget(pnlStandardButtons);
    bar->addStretch(1);
    layout->addWidget(pnlPreviewBar);

    ppViewer1 = new report::Viewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setZoomSetting(report::ZoomSetting::PageWidth);
    layout->addWidget(ppViewer1, 1);

    staBar = new QStatusBar(this);
    staBar->setObjectName(QStringLiteral("staBar"));
    staBar->setSizeGripEnabled(false);
    layout->addWidget(staBar);

    // edtKeys is 0 by 0, so it cannot be seen but can still hold focus. Its key presses, wheel
    // turns over it or the viewer, and keys in the two boxes all go through eventFilter.
    edtKeys = new QLineEdit(this);
    edtKeys->setObjectName(QStringLiteral("edtKeys"));
    edtKeys->setFixedSize(0, 0);
    edtKeys->installEventFilter(this);
    ppViewer1->viewport()->installEventFilter(this);
    mskPreviewPage->installEventFilter(this);
    mskPreviewPercentage->installEventFilter(this);

    // PreviewPrintEnabled is read once, when the form is built.
    spbPreviewPrint->setEnabled(PreviewPrintEnabled);

    connect(spbPreviewPrint, &QToolButton::clicked, this, [this] { spbPreviewPrintClick(); });
    connect(spbAutoSearch, &QToolButton::clicked, this, [this] { spbAutoSearchClick(); });
    // The three zoom buttons pass the enum as an int to setZoom, which casts it back.
    connect(spbPreviewWhole, &QToolButton::clicked, this, [this] { setZoom(int(report::ZoomSetting::WholePage)); });
    connect(spbPreviewWidth, &QToolButton::clicked, this, [this] { setZoom(int(report::ZoomSetting::PageWidth)); });
    connect(spbPreview100Percent, &QToolButton::clicked, this, [this] { setZoom(int(report::ZoomSetting::Percent100)); });
    connect(spbPreviewFirst, &QToolButton::clicked, ppViewer1, &report::Viewer::firstPage);
    connect(spbPreviewPrior, &QToolButton::clicked, ppViewer1, &report::Viewer::priorPage);
    connect(spbPreviewNext, &QToolButton::clicked, ppViewer1, &report::Viewer::nextPage);
    connect(spbPreviewLast, &QToolButton::clicked, ppViewer1, &report::Viewer::lastPage);
    connect(spbPreviewClose, &QToolButton::clicked, this, [this] { spbPreviewCloseClick(); });
    connect(ppViewer1, &report::Viewer::pageChanged, this, [this] { ViewerPageChange(); });
    connect(ppViewer1, &report::Viewer::statusChanged, this, [this] { ViewerStatusChange(); });
    connect(ppViewer1, &report::Viewer::printStateChanged, this, [this] { ViewerPrintStateChange(); });

    // The size is capped at 1000 by 760 and at the screen's free area: an area of 1366 by 728
    // gives 1000 by 728.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(std::min(area.width(), 1000), std::min(area.height(), 760));
    } else {
        resize(1000, 760);
    }
}

TfrmMyprevue::~TfrmMyprevue() = default;

void TfrmMyprevue::setReport(report::Report* Report)
{
    // report_ must be set before the first show, because FormShow reads it to decide whether
    // Search Data is visible.
    report_ = Report;
    ppViewer1->setReport(Report);
}

void TfrmMyprevue::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // FormShow runs only on the first show, not when the window is shown again after being hidden.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmMyprevue::FormShow()
{
    // Search Data is hidden when there is no report or the report offers no search dialog. Focus
    // goes to edtKeys so that keys reach FormKeyDown.
    spbAutoSearch->setVisible(report_ && report_->showAutoSearchDialog());
    showZoomButtons();
    showPercentage();
    edtKeys->setFocus();
}

void TfrmMyprevue::showZoomButtons()
{
    // At most one of the three ends up ticked, and any other zoom setting leaves all three clear.
    const report::ZoomSetting z = ppViewer1->zoomSetting();
    spbPreviewWhole->setChecked(z == report::ZoomSetting::WholePage);
    spbPreviewWidth->setChecked(z == report::ZoomSetting::PageWidth);
    spbPreview100Percent->setChecked(z == report::ZoomSetting::Percent100);
}

void TfrmMyprevue::showPercentage()
{
    // Shows the percentage the viewer calculated for its current setting.
    mskPreviewPercentage->setText(QString::number(ppViewer1->calculatedZoom()));
}

void TfrmMyprevue::spbPreviewPrintClick()
{
    // Only pages that went to the printer count as printed from the
    // preview: a cancelled print dialog must not mark the documents.
    if (ppViewer1->print()) Settings[slot::PrintedFromPreview] = true;
}

void TfrmMyprevue::spbAutoSearchClick()
{
    // The viewer is refreshed only when the search dialog returns true; the button is unchecked
    // either way.
    if (report_ && report_->runAutoSearchDialog()) ppViewer1->refresh();
    spbAutoSearch->setChecked(false);
}

void TfrmMyprevue::setZoom(int Setting)
{
    ppViewer1->setZoomSetting(static_cast<report::ZoomSetting>(Setting));
    showZoomButtons();
    showPercentage();
}

void TfrmMyprevue::mskPreviewPageEnter()
{
    // An empty box moves nowhere.
    const int page = typedNumber(mskPreviewPage->text());
    // ViewerPageChange then rewrites the box with the page the viewer is actually on, so an entry
    // it did not move to is replaced.
    if (page >= 0) ppViewer1->gotoPage(page);
    ViewerPageChange();
}

void TfrmMyprevue::mskPreviewPercentageEnter()
{
    const int typed = typedNumber(mskPreviewPercentage->text());
    // A blank box zooms to 100, and "250 %" zooms to 250. A typed percentage matches no preset, so
    // all three zoom buttons are cleared and the box is rewritten with the viewer's calculated
    // value.
    ppViewer1->setZoomPercentage(typed < 0 ? 100 : typed);
    spbPreviewWhole->setChecked(false);
    spbPreviewWidth->setChecked(false);
    spbPreview100Percent->setChecked(false);
    showPercentage();
}

void TfrmMyprevue::ViewerPageChange()
{
    // Keeps the page box in step with the viewer after any page move, whether it came from a
    // button, a key or the box.
    mskPreviewPage->setText(QString::number(ppViewer1->currentPage()));
    showPercentage();
}

void TfrmMyprevue::ViewerStatusChange()
{
    staBar->showMessage(ppViewer1->statusText());
}

void TfrmMyprevue::ViewerPrintStateChange()
{
    // While printing, both boxes are disabled and the bar, viewer and status bar show a wait
    // cursor. Close keeps an arrow and reads Cancel, so the print can still be stopped with it.
    const bool busy = ppViewer1->busy();
    mskPreviewPage->setEnabled(!busy);
    mskPreviewPercentage->setEnabled(!busy);
    if (busy) {
        for (QWidget* w : {pnlPreviewBar, static_cast<QWidget*>(ppViewer1), static_cast<QWidget*>(staBar)}) {
            w->setCursor(Qt::WaitCursor);
        }
        spbPreviewClose->setCursor(Qt::ArrowCursor);
        spbPreviewClose->setText(QStringLiteral("Cancel"));
    } else {
        for (QWidget* w : {pnlPreviewBar, static_cast<QWidget*>(ppViewer1), static_cast<QWidget*>(staBar)}) {
            w->unsetCursor();
        }
        spbPreviewClose->unsetCursor();
        spbPreviewClose->setText(QStringLiteral("Close"));
    }
    // Moving the pointer to where it already is lets the new cursor shapes show without the user
    // moving the mouse.
    QCursor::setPos(QCursor::pos());
}

void TfrmMyprevue::spbPreviewCloseClick()
{
    // While the viewer is busy, the button cancels the print and the dialog stays open; otherwise
    // the dialog ends with Accepted.
    if (ppViewer1->busy()) {
        ppViewer1->cancel();
    } else {
        done(QDialog::Accepted);
    }
}

// QDialog::reject() is never reached, so even Esc ends the dialog with Accepted, and during
// printing it cancels the print instead of closing.
void TfrmMyprevue::reject()
{
    // Esc and the window's close box act as the Close button.
    spbPreviewCloseClick();
}

bool TfrmMyprevue::FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers)
{
    report::Viewer& v = *ppViewer1;
    // Ctrl with PageUp, PageDown, Home or End moves whole pages; Ctrl with any other key falls
    // through to the plain handling below.
    if (Modifiers & Qt::ControlModifier) {
        switch (Key) {
        case Qt::Key_PageUp: v.priorPage(); return true;
        case Qt::Key_PageDown: v.nextPage(); return true;
        case Qt::Key_End: v.lastPage(); return true;
        case Qt::Key_Home: v.firstPage(); return true;
        default: break;
        }
    }
    switch (Key) {
    case Qt::Key_Escape:
        spbPreviewCloseClick();
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_Up:
        // Up and PageUp both scroll by one scroll-box height: at position 1200 with a 500-pixel
        // box, Up goes to 700 and Down goes to 1700.
        v.setVerticalPosition(v.verticalPosition() - v.scrollBoxSize().height());
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_Down:
        v.setVerticalPosition(v.verticalPosition() + v.scrollBoxSize().height());
        return true;
    case Qt::Key_Left:
        v.setHorizontalPosition(v.horizontalPosition() - v.scrollBoxSize().width());
        return true;
    case Qt::Key_Right:
        v.setHorizontalPosition(v.horizontalPosition() + v.scrollBoxSize().width());
        return true;
    default:
        // Keys not handled here return false so that callers can pass them on.
        return false;
    }
}

void TfrmMyprevue::keyPressEvent(QKeyEvent* Event)
{
    // Keys that FormKeyDown leaves alone go on to QDialog's own handling.
    if (!FormKeyDown(Event->key(), Event->modifiers())) QDialog::keyPressEvent(Event);
}

bool TfrmMyprevue::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::Wheel && (Watched == edtKeys || Watched == ppViewer1->viewport())) {
        // Up for a positive distance, a fifth of it in pixels.
        const int delta = static_cast<QWheelEvent*>(Event)->angleDelta().y();
        // One notch up reports 120 and scrolls 24 pixels up. The event is consumed so the viewer
        // does not scroll it a second time.
        ppViewer1->setVerticalPosition(ppViewer1->verticalPosition() - delta / 5);
        return true;
    }
    if (Event->type() != QEvent::KeyPress) return QDialog::eventFilter(Watched, Event);
    auto* key = static_cast<QKeyEvent*>(Event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // After a handled key, the pointer is set to its own position, as in ViewerPrintStateChange,
    // so the cursor updates.
    if (Watched == edtKeys) {
        if (FormKeyDown(key->key(), key->modifiers())) {
            QCursor::setPos(QCursor::pos());
            return true;
        }
        // Enter does nothing here; other keys are not typed into the box.
        return true;
    }
    if (Watched == mskPreviewPage || Watched == mskPreviewPercentage) {
        // Enter in either box commits what was typed.
        if (enter) {
            if (Watched == mskPreviewPage) {
                mskPreviewPageEnter();
            } else {
                mskPreviewPercentageEnter();
            }
            return true;
        }
        // Left and right scroll and still move the caret in the box.
        const bool handled = FormKeyDown(key->key(), key->modifiers());
        // Digits are not handled by FormKeyDown, so they reach the box. Up, Down, the page keys
        // and Esc act on the viewer and are kept from the box.
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) return false;
        return handled;
    }
    return QDialog::eventFilter(Watched, Event);
}

void RegisterPreviewer()
{
    // Each preview builds a new form on the stack with the active window as parent, shows it modal
    // and maximised, and destroys it when exec() returns.
    report::setPreviewer([](report::Report& Report) {
        TfrmMyprevue form(QApplication::activeWindow());
        form.setReport(&Report);
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
        form.exec();
    });
}

void UnregisterPreviewer()
{
    // Passing an empty function clears the previewer set by RegisterPreviewer.
    report::setPreviewer({});
}
