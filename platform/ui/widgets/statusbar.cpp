/*
 * Builds a row of sunken QLabel panels in a QHBoxLayout and keeps each label's Panel kind in
 * kinds_ at the same index as in panels_; the index that addPanel returns is a position in both
 * lists. A one-second timer, started when the first non-Text panel is added, calls refresh.
 * refresh rewrites the lock, insert and clock panels from capsLock(), numLock(), insertToggle()
 * and the current time. Setters that take an index do nothing when it is out of range, because
 * panel() returns null through QList::value.
 */
#include "platform/ui/widgets/statusbar.h"

#include "platform/ui/keyboardstate.h"
#include "platform/ui/widgets/keyboard.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace ui {

namespace {

// Dynamic property set by setPanelColors. While it is true, showLock still updates the text but
// leaves the style sheet alone, so refresh never overwrites colours the caller chose.
const char* const kOwnColors = "ui_ownColors";

// Panel colours are the panel's own style sheet, so that they hold under
// any skin.
void showLock(QLabel* panel, const QString& word, bool on)
{
    panel->setText(word);
    if (panel->property(kOwnColors).toBool()) return;
    // With the lock off the word turns grey; with it on, the panel's own sheet is cleared so the
    // skin's text colour shows.
    panel->setStyleSheet(on ? QString() : QStringLiteral("color: #A0A0A0;"));
}

}  // namespace

StatusBar::StatusBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("staBar"));
    installKeyboardWatcher();
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(2, 2, 2, 2);
    row_->setSpacing(2);
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &StatusBar::refresh);
}

int StatusBar::addPanel(Panel kind, int width, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("statusPanel"));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setContentsMargins(4, 0, 4, 0);
    label->setAutoFillBackground(true);
    if (kind != Panel::Text) label->setAlignment(Qt::AlignCenter);
    // A positive width fixes the panel's width. Zero or less gives the panel stretch 1 with a
    // 20-pixel minimum, so several such panels share the leftover room equally.
    if (width > 0) {
        label->setFixedWidth(width);
        row_->addWidget(label);
    } else {
        label->setMinimumWidth(20);
        row_->addWidget(label, 1);
    }
    panels_.append(label);
    kinds_.append(kind);
    // A bar with only Text panels never starts the timer. The immediate refresh fills a new live
    // panel without waiting up to a second.
    if (kind != Panel::Text) {
        timer_->start();
        refresh();
    }
    // This is the new panel's position, e.g. 2 for the third panel added.
    return static_cast<int>(panels_.size()) - 1;
}

void StatusBar::setPanelText(int index, const QString& text)
{
    if (QLabel* p = panel(index)) p->setText(text);
}

QString StatusBar::panelText(int index) const
{
    QLabel* p = panel(index);
    return p ? p->text() : QString();
}

void StatusBar::setPanelColors(int index, const QColor& background, const QColor& text)
{
    QLabel* p = panel(index);
    if (!p) return;
    QString sheet;
    // An invalid colour is left out of the sheet. When both are invalid the sheet is empty, yet
    // the property is still set, so a lock panel stops dimming.
    if (background.isValid()) sheet += QStringLiteral("background-color: %1;").arg(background.name());
    if (text.isValid()) sheet += QStringLiteral("color: %1;").arg(text.name());
    p->setStyleSheet(sheet);
    p->setProperty(kOwnColors, true);
}

void StatusBar::setPanelAlignment(int index, Qt::Alignment alignment)
{
    if (QLabel* p = panel(index)) p->setAlignment(alignment);
}

void StatusBar::setPanelBold(int index, bool bold)
{
    QLabel* p = panel(index);
    if (!p) return;
    QFont f = p->font();
    f.setBold(bold);
    p->setFont(f);
}

void StatusBar::refresh()
{
    for (int i = 0; i < panels_.size(); ++i) {
        QLabel* p = panels_[i];
        switch (kinds_[i]) {
        case Panel::CapsLock:
            showLock(p, QStringLiteral("CAPS"), capsLock());
            break;
        case Panel::NumLock:
            showLock(p, QStringLiteral("NUM"), numLock());
            break;
        case Panel::Insert:
            // The insert panel always passes true, so INS and OVR are never dimmed; only the word
            // changes.
            showLock(p, insertToggle() ? QStringLiteral("INS") : QStringLiteral("OVR"), true);
            break;
        case Panel::Clock:
            // "hh" without an AM/PM marker gives 24-hour hours; seconds are not shown even though
            // refresh runs every second.
            p->setText(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
            break;
        case Panel::Text:
            break;
        }
    }
}

}  // namespace ui
