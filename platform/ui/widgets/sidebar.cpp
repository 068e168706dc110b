#include "platform/ui/widgets/sidebar.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {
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
    const int at = column_->count() - 1;
    column_->insertWidget(at, header);
    column_->insertLayout(at + 1, group_);
}

QToolButton* SideBar::addItem(const QString& caption, int tag, const QIcon& icon)
{
    if (!group_) addGroup(QStringLiteral("Items"));
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("sideBarItem"));
    b->setText(caption);
    b->setIcon(icon);
    b->setProperty(kTag, tag);
    b->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    group_->addWidget(b);
    items_.append(b);
    connect(b, &QToolButton::clicked, this, [this, tag] { emit itemClicked(tag); });
    return b;
}

QToolButton* SideBar::item(const QString& caption) const
{
    for (QToolButton* b : items_) {
        if (b->text() == caption) return b;
    }
    return nullptr;
}

}  // namespace ui
