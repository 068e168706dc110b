/*
 * Builds a fixed-size about and splash dialog in code: a gradient banner with the program name, a
 * version line, a read-only centred text panel, a sunken status label and a progress gauge that
 * starts hidden. Loading code reports progress through setStatus, showGauge and setGauge, each of
 * which repaints at once so the change shows while other work runs. Each show and each activation
 * runs FormActivate, which fills in the version and, with tag 1, puts the company name on a green
 * status label. The global frmAbout is cleared by the destructor of the instance it points to.
 */
#include "app/forms/frmabout.h"

#include "core/globals.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TfrmAbout* frmAbout = nullptr;

namespace {

// Height of the gauge. showGauge grows or shrinks the fixed-height dialog by this amount, so the
// other widgets keep their size.
constexpr int GaugeHeight = 17;

}  // namespace

TfrmAbout::TfrmAbout(int Tag, QWidget* Parent) : ui::Dialog(Parent), tag_(Tag)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About This Program"));
    // A single border with only the system menu.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The picture: the program's name on a band of colour, the logo.
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("fcImager1"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumHeight(150);
    picture->setStyleSheet(QStringLiteral(
        "QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #0b3d91, stop:1 #3f8fd8);"
        " color: white; font-size: 30pt; font-weight: bold; }"));
    picture->setText(QStringLiteral("VELTA Ledgro+"));
    layout->addWidget(picture);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignCenter);
    lblVersion->setText(QStringLiteral("Version"));
    lblVersion->setStyleSheet(QStringLiteral("QLabel { color: green; font-size: 14pt; font-weight: bold; }"));
    lblVersion->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(lblVersion);

    // The bottom panel: the maker and support lines, the status line.
    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    memo_->setFrameShape(QFrame::NoFrame);
    memo_->setFixedHeight(64);
    memo_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: navy; color: white; }"));
    memo_->setPlainText(QStringLiteral("Accounting for small businesses in Malaysia.\n"
                                       "Made and supported by Quorlen.\n"
                                       "For help, contact your dealer or Quorlen's support desk."));
    {
        QTextCursor c = memo_->textCursor();
        c.select(QTextCursor::Document);
        QTextBlockFormat f;
        f.setAlignment(Qt::AlignCenter);
        c.mergeBlockFormat(f);
    }
    layout->addWidget(memo_);

    auto* statusPanel = new QFrame(this);
    statusPanel->setFrameShape(QFrame::Panel);
    statusPanel->setFrameShadow(QFrame::Sunken);
    auto* statusLayout = new QVBoxLayout(statusPanel);
    statusLayout->setContentsMargins(2, 2, 2, 2);
    lblCompanyName = new QLabel(QStringLiteral("Loading Files..."), statusPanel);
    lblCompanyName->setObjectName(QStringLiteral("lblCompanyName"));
    lblCompanyName->setAlignment(Qt::AlignCenter);
    lblCompanyName->setAutoFillBackground(true);
    lblCompanyName->setMinimumHeight(22);
    statusLayout->addWidget(lblCompanyName);
    layout->addWidget(statusPanel);

    gauPrg = new QProgressBar(this);
    gauPrg->setObjectName(QStringLiteral("gauPrg"));
    gauPrg->setRange(0, 100);
    gauPrg->setValue(0);
    gauPrg->setFixedHeight(GaugeHeight);
    gauPrg->setVisible(false);
    layout->addWidget(gauPrg);

    // Starts at 480 by 320 with the gauge hidden; showGauge(true) makes it 337 high.
    setFixedSize(480, 320);
}

TfrmAbout::~TfrmAbout()
{
    if (frmAbout == this) frmAbout = nullptr;
}

void TfrmAbout::setStatus(const QString& Text)
{
    lblCompanyName->setText(Text);
    // repaint, unlike update, draws the text at once instead of waiting for the event loop.
    lblCompanyName->repaint();
}

void TfrmAbout::showGauge(bool Visible)
{
    // Returns when the gauge is already in the requested state, so repeated calls do not keep
    // changing the height.
    if (gauPrg->isHidden() == !Visible) return;
    setFixedHeight(height() + (Visible ? GaugeHeight : -GaugeHeight));
    gauPrg->setVisible(Visible);
    repaint();
}

void TfrmAbout::setGauge(int Percent)
{
    gauPrg->setValue(Percent);
    gauPrg->repaint();
}

void TfrmAbout::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Centres the dialog on the available area of its screen after the base class has shown it.
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    FormActivate();
}

void TfrmAbout::changeEvent(QEvent* Event)
{
    QDialog::changeEvent(Event);
    // Runs FormActivate only when the dialog gains activation, not when it loses it.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TfrmAbout::FormActivate()
{
    // Tag 1 replaces the status text with the company name from ReportParams slot 1 on a green
    // background; other tags keep whatever setStatus last wrote.
    if (tag_ == 1) {
        lblCompanyName->setText(ReportParams[1].toString());
        QPalette p = lblCompanyName->palette();
        p.setColor(QPalette::Window, QColor(0x00, 0xFF, 0x00));
        lblCompanyName->setPalette(p);
    }
    lblVersion->setText(ProgramVersion.trimmed());
    repaint();
}
