#pragma once
// The main window's side bar: a narrow column (145 pixels) of captioned
// groups, each a list of items; an item carries a Tag (the module code of
// its action) and reports it when clicked.

#include <QFrame>
#include <QIcon>

class QPushButton;
class QVBoxLayout;

namespace ui {

class SideBar : public QFrame {
    Q_OBJECT
public:
    explicit SideBar(QWidget* parent = nullptr);

    void addGroup(const QString& caption);
    // An item of the last group (a group "Items" is made when there is none).
    QPushButton* addItem(const QString& caption, int tag, const QIcon& icon = QIcon());
    QPushButton* item(const QString& caption) const;
    QList<QPushButton*> items() const { return items_; }

signals:
    void itemClicked(int tag);

private:
    QVBoxLayout* column_;
    QVBoxLayout* group_ = nullptr;
    QList<QPushButton*> items_;
};

}  // namespace ui
