#pragma once
// TfrmCategory ("Manage Reminder Categories"): the reminder categories with
// Add, Change and Delete, each behind its own right.

#include "platform/ui/widgets/dialog.h"

#include <memory>

class QPushButton;

namespace db {
class Query;
}
namespace ui {
class Grid;
}

class TfrmCategory : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmCategory(QWidget* Parent = nullptr);
    ~TfrmCategory() override;

    enum Column { ColName, ColRecord };
    ui::Grid* grdCategory = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdChange = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdCancel = nullptr;

    int currentRecord() const;
    void reload(int Locate = 0);
    void cmdAddClick(bool Adding);
    void cmdDeleteClick();

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    std::unique_ptr<db::Query> categories_;
};
