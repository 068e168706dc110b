#pragma once
// A status bar of panels side by side, as the main window and most forms
// have: text panels written by the program, and panels that show the
// keyboard's Caps Lock ("CAPS"), Num Lock ("NUM") and Insert toggle ("INS",
// or "OVR" while typing overwrites), and the date and time
// ("dd/mm/yyyy hh:mm"). A lock panel shows its word dimmed while the lock is
// off. The kept panels refresh every second.

#include <QColor>
#include <QFrame>

class QHBoxLayout;
class QLabel;
class QTimer;

namespace ui {

class StatusBar : public QFrame {
    Q_OBJECT
public:
    enum class Panel { Text, CapsLock, NumLock, Insert, Clock };

    explicit StatusBar(QWidget* parent = nullptr);

    // Adds a panel; width 0 lets it take the room left. Returns its index.
    int addPanel(Panel kind = Panel::Text, int width = 0, const QString& text = QString());
    int panelCount() const { return static_cast<int>(panels_.size()); }
    Panel panelKind(int index) const { return kinds_.value(index); }
    QLabel* panel(int index) const { return panels_.value(index); }

    void setPanelText(int index, const QString& text);
    QString panelText(int index) const;
    void setPanelColors(int index, const QColor& background, const QColor& text = QColor());
    void setPanelAlignment(int index, Qt::Alignment alignment);
    void setPanelBold(int index, bool bold);

    // Shows the keyboard toggles and the time as they are now.
    void refresh();

private:
    QHBoxLayout* row_;
    QList<QLabel*> panels_;
    QList<Panel> kinds_;
    QTimer* timer_;
};

}  // namespace ui
