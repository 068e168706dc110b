/*
 * Builds a fixed-width side panel of flat push buttons in captioned groups. Each group is a
 * coloured header label plus a vertical layout, inserted before the column's trailing stretch.
 * addItem appends to the most recent group and reports the item's integer tag through itemClicked.
 */
#include "platform/ui/widgets/sidebar.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {
// The dynamic property name under which each item keeps its tag.
const char* const kTag = "Tag";
}

SideBar::SideBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("sideBar"));
    setFixedWidth(145);
    setFrameShape(QFrame::StyledPanel);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(4, 4, 4, 4);
    column_->setSpacing(2);
    // The stretch stays last so that groups pack at the top; addGroup inserts in front of it.
    column_->addStretch(1);
}

void SideBar::addGroup(const QString& caption)
{
    auto* header = new QLabel(caption, this);
    header->setObjectName(QStringLiteral("sideBarGroup"));
    QFont f = header->font();
    f.setBold(true);
    header->setFont(f);
    header->setContentsMargins(6, 4, 6, 4);
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, QColor(0x31, 0x6A, 0xC5));
    pal.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(pal);
    group_ = new QVBoxLayout;
    group_->setSpacing(0);
    group_->setContentsMargins(0, 0, 0, 6);
    // count - 1 is the stretch's index: the header takes it, the group's layout goes right after,
    // and the stretch moves down.
    const int at = column_->count() - 1;
    column_->insertWidget(at, header);
    column_->insertLayout(at + 1, group_);
}

QPushButton* SideBar::addItem(const QString& caption, int tag, const QIcon& icon)
{
    // Items added before any group go into a default group captioned "Items".
    if (!group_) addGroup(QStringLiteral("Items"));
    auto* b = new QPushButton(icon, caption, this);
    b->setObjectName(QStringLiteral("sideBarItem"));
    b->setProperty(kTag, tag);
    b->setFlat(true);
    b->setAutoDefault(false);
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 4px 10px; border: 1px solid transparent;"
                                    " border-radius: 3px; background: transparent; }"
                                    " QPushButton:hover { border-color: #8FB1E3; background: rgba(255, 255, 255, 110); }"
                                    " QPushButton:pressed { background: rgba(49, 106, 197, 70); }"));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    group_->addWidget(b);
    items_.append(b);
    // The click reports the captured tag, not the stored property.
    connect(b, &QPushButton::clicked, this, [this, tag] { emit itemClicked(tag); });
    return b;
}

QPushButton* SideBar::item(const QString& caption) const
{
    // The caption must match the button text exactly, including any & mnemonic; no match gives
    // nullptr.
    for (QPushButton* b : items_) {
        if (b->text() == caption) return b;
    }
    return nullptr;
}

}  // namespace ui
