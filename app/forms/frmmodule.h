#pragma once
// TfrmModule ("Manage Module Access"): the module rights of one user
// (UserBeingEdited) as Allow boxes grouped by module type, with Allow All,
// Allow None, Clone from another user and Save.

#include "app/rights.h"
#include "platform/ui/widgets/dialog.h"

class QComboBox;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QStatusBar;

namespace ui {
class Grid;
}

class TfrmModule : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmModule(QWidget* Parent = nullptr);

    // The offered modules grouped by category; columns as below.
    enum Column { ColCategory, ColModdesc, ColAllow, ColModule };
    ui::Grid* grdModule = nullptr;
    QPushButton* cmdAll = nullptr;
    QPushButton* cmdNone = nullptr;
    QPushButton* cmdClone = nullptr;
    QComboBox* cboUsername = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QStatusBar* staBar = nullptr;

    bool fieldsChanged() const { return changed_; }
    // The ticks as they stand.
    QVector<OfferedModule> rows() const;
    // Ticks or clears the Allow box of a module (as a click would).
    void setAllow(const QString& Module, bool Allow);

    // Ticks or clears the Allow box of a grid row (as a click would).
    void toggleAllow(int Row);

    void cmdAllClick(bool Allow);
    void cmdCloneClick();
    bool cmdOKClick();
    void reject() override;

private:
    void fill(const QVector<OfferedModule>& Rows);
    void setTicks(const QVector<OfferedModule>& Rows);
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    QVector<OfferedModule> rows_;
    QStandardItemModel* model_ = nullptr;
    int record_ = 0;
    QString name_;
    QString realName_;
    QString oldRights_;
    bool changed_ = false;
    bool filling_ = false;
};
