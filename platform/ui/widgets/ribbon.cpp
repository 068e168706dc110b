/*
 * Builds the ribbon's tabs, each a row of captioned RibbonBar groups, and paints letter tiles for
 * buttons that have no icon. Ribbon::addBar finds or makes the tab page, inserts the bar before
 * the page's trailing stretch with a separator line after any earlier bar, tints it from kTints by
 * bar count, and forwards its buttonClicked signal. Ribbon::button looks buttons up by object name
 * across all pages.
 */
#include "platform/ui/widgets/ribbon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The tints of the bars, in order.
const QColor kTints[] = {QColor(0x2E, 0x6D, 0xB4), QColor(0x3A, 0x8F, 0x4B), QColor(0xB2, 0x5B, 0x1E),
                         QColor(0x7B, 0x4F, 0xA6), QColor(0x5C, 0x6B, 0x7A), QColor(0x1F, 0x8A, 0x8A)};

}  // namespace

QIcon ribbonTile(const QString& caption, const QColor& tint, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, tint.lighter(135));
    g.setColorAt(1, tint.darker(115));
    QPainterPath path;
    // The inset of 1.5 keeps the 1-pixel outline, which is drawn centred on the path's edge,
    // inside the pixmap; the corner radius is a sixth of the side, about 5.3 at size 32.
    path.addRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), size / 6.0, size / 6.0);
    p.fillPath(path, g);
    p.setPen(QPen(tint.darker(140), 1));
    p.drawPath(path);
    QFont f(QStringLiteral("Verdana"));
    f.setBold(true);
    // At size 32 the letter is 32 * 9 / 16 = 18 pixels high.
    f.setPixelSize(size * 9 / 16);
    p.setFont(f);
    p.setPen(Qt::white);
    // A blank caption gives an empty string, and the tile is drawn with no letter.
    const QString letter = caption.trimmed().left(1).toUpper();
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, letter);
    return QIcon(pm);
}

RibbonBar::RibbonBar(const QString& caption, const QColor& tint, QWidget* parent)
    : QWidget(parent), caption_(caption), tint_(tint)
{
    setObjectName(QStringLiteral("ribbonBar"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(4, 2, 4, 0);
    col->setSpacing(0);
    row_ = new QHBoxLayout;
    row_->setSpacing(1);
    col->addLayout(row_, 1);
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("ribbonBarCaption"));
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSize(8);
    label->setFont(f);
    col->addWidget(label);
}

QToolButton* RibbonBar::addButton(const QString& name, const QString& caption, const QString& hint, const QIcon& icon)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setIcon(icon.isNull() ? ribbonTile(caption, tint_) : icon);
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(52);
    b->setFocusPolicy(Qt::NoFocus);
    row_->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, b] {
        // A button with a menu emits nothing on click; its menu handles the press.
        if (!b->menu()) emit buttonClicked(b->objectName());
    });
    return b;
}

QList<QToolButton*> RibbonBar::buttons() const
{
    // Only direct children of the bar, which is where addButton puts every button.
    return findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
}

Ribbon::Ribbon(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("ribbon"));
    setDocumentMode(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QWidget* Ribbon::tabPage(const QString& tab)
{
    // An empty tab name means the first tab when there is one; on an empty ribbon it makes a tab
    // with empty text.
    if (tab.isEmpty() && count() > 0) return widget(0);
    for (int i = 0; i < count(); ++i) {
        if (tabText(i) == tab) return widget(i);
    }
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("ribbonPage"));
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    // The stretch keeps the bars left-aligned; addBar relies on it staying the page's last item.
    row->addStretch(1);
    addTab(page, tab);
    return page;
}

RibbonBar* Ribbon::addBar(const QString& caption, const QString& tab)
{
    QWidget* page = tabPage(tab);
    // The cast assumes the page came from tabPage, whose layout is always a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(page->layout());
    // The tints cycle over every bar on every tab: with six tints, the seventh bar (size 6) gets 6
    // % 6 = 0, the first tint again.
    const QColor tint = kTints[bars_.size() % std::size(kTints)];
    auto* bar = new RibbonBar(caption, tint, page);
    // Bars stand before the closing stretch, a line between two bars.
    int at = row->count() - 1;
    if (at > 0) {
        auto* line = new QFrame(page);
        line->setObjectName(QStringLiteral("ribbonSeparator"));
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        row->insertWidget(at++, line);
    }
    row->insertWidget(at, bar);
    bars_.append(bar);
    connect(bar, &RibbonBar::buttonClicked, this, &Ribbon::buttonClicked);
    return bar;
}

RibbonBar* Ribbon::bar(const QString& caption) const
{
    for (const auto& b : bars_) {
        // The null check covers bars that were deleted, whose QPointer has cleared.
        if (b && b->caption() == caption) return b;
    }
    return nullptr;
}

QToolButton* Ribbon::button(const QString& name) const
{
    // The search runs through every page, and only one match is returned, so button names need to
    // be unique.
    return findChild<QToolButton*>(name);
}

void Ribbon::setTabHeadersVisible(bool visible)
{
    tabBar()->setVisible(visible);
}

}  // namespace ui
