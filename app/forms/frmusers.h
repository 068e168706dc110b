#pragma once
// TfrmUsers ("Manage Users And Module Access"): the users of the company
// with Add, Change, Delete and Modules; TfrmUserdet ("User's Data"): one
// user's names, password, signature file and override flag.

#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/dialog.h"

#include <QVariantMap>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Query;
}
namespace ui {
class Grid;
}

class TfrmUsers : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmUsers(QWidget* Parent = nullptr);
    ~TfrmUsers() override;

    // Columns of the grid.
    enum Column { ColName, ColRealname, ColOverride, ColModules, ColRecord };
    ui::Grid* grdUsers = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdChange = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdModules = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The `record` of the grid's current row; 0 when the list is empty.
    int currentRecord() const;
    void reload(int Locate = 0);
    void cmdAddClick(bool Adding);
    void cmdDeleteClick();
    void cmdModulesClick();

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    std::unique_ptr<db::Query> users_;
};

class TfrmUserdet : public ui::DetailForm {
    Q_OBJECT
public:
    // Tag 6000002 adds users, 6000004 changes UserBeingEdited.
    explicit TfrmUserdet(int Tag, QWidget* Parent = nullptr);

    QLineEdit* edtName = nullptr;
    QLineEdit* edtRealname = nullptr;
    QGroupBox* grpPassword = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtNewpass = nullptr;
    QLineEdit* edtVerifypass = nullptr;
    QPushButton* cmdReset = nullptr;
    QLineEdit* edtSigfile = nullptr;
    QCheckBox* chkOverride = nullptr;
    QCheckBox* chkChgpass = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdResetClick();

private:
    void startRecord();
    void chkChgpassClick();
    bool saveUser();

    bool adding_;
    int record_ = 0;
    QString storedHash_;
    // The user's row as read when the window opened it for a change.
    QVariantMap asRead_;
    bool reset_ = false;
};
