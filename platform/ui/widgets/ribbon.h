#pragma once
// The main window's ribbon: tabs (their headers may be hidden when there is
// one), each a row of bars, each bar a captioned group of large tool buttons
// (an icon over a short caption, the hint as tooltip; a button may drop
// down a menu). Buttons are found by name ("spdArinv"). A button given no
// icon gets a tile with its caption's first letter in the colour of its bar.

#include <QIcon>
#include <QPointer>
#include <QTabWidget>

class QHBoxLayout;
class QToolButton;

namespace ui {

class RibbonBar : public QWidget {
    Q_OBJECT
public:
    RibbonBar(const QString& caption, const QColor& tint, QWidget* parent = nullptr);
    const QString& caption() const { return caption_; }
    QToolButton* addButton(const QString& name, const QString& caption, const QString& hint, const QIcon& icon = QIcon());
    QList<QToolButton*> buttons() const;

signals:
    void buttonClicked(const QString& name);

private:
    QString caption_;
    QColor tint_;
    QHBoxLayout* row_;
};

class Ribbon : public QTabWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget* parent = nullptr);

    // A bar at the end of a tab (made when new; the first tab when empty).
    RibbonBar* addBar(const QString& caption, const QString& tab = QString());
    RibbonBar* bar(const QString& caption) const;
    QToolButton* button(const QString& name) const;
    void setTabHeadersVisible(bool visible);

signals:
    // A button without a menu was pressed.
    void buttonClicked(const QString& name);

private:
    QWidget* tabPage(const QString& tab);
    QList<QPointer<RibbonBar>> bars_;
};

// The tile a button gets when it has no icon of its own.
QIcon ribbonTile(const QString& caption, const QColor& tint, int size = 32);

}  // namespace ui
