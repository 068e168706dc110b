#pragma once
// TfrmArpcode ("Debtor's Data"): adds, changes and displays a debtor (Tags
// 1000605, 1000610, 1000615) or a creditor (2000010, 2000015, 2000020), with
// a debtor's shipping addresses, saved together in one transaction.

#include "masters/parties.h"
#include "platform/ui/widgets/detailform.h"

#include <QHash>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QStandardItemModel;
namespace ui {
class RecordNavigator;
}

namespace db {
class DataSet;
class Query;
}
namespace ui {
class DateEdit;
class Grid;
class LineListEditor;
class LookupCombo;
class SpinEdit;
}

class TfrmArpcode : public ui::DetailForm {
    Q_OBJECT
public:
    explicit TfrmArpcode(int Tag, QWidget* parent = nullptr);
    ~TfrmArpcode() override;

    bool debtor() const { return debtor_; }
    QLineEdit* edit(const QString& field) const { return edits_.value(field); }
    QCheckBox* check(const QString& field) const { return checks_.value(field); }
    ui::LookupCombo* combo(const QString& field) const { return combos_.value(field); }
    QTabWidget* pgcMain() const { return tabs_; }
    ui::Grid* grdShip() const;
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* shipButton(int i) const;  // 0 add, 1 change, 2 display, 3 delete
    QPlainTextEdit* memRemarks() const { return memRemarks_; }
    QPushButton* cmdRemarksChange() const { return cmdRemarksChange_; }
    QLabel* lblRemarksHint() const { return lblRemarksHint_; }
    QPushButton* cmdNext() const { return cmdNext_; }
    // Whether the tab is drawn highlighted (the current one).
    bool tabHighlighted(int index) const;
    const QVector<ShipAddress>& addresses() const { return ships_; }

    // The shipping tab's buttons.
    void cmdShipAdd();
    void cmdShipChange();
    void cmdShipDisplay();
    void cmdShipDelete();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startNew();
    void loadCurrent();
    void showRow();
    void readRow();
    void fillShipGrid();
    bool saveParty();
    void notInList(const QString& field, const QString& text);
    void openShipForm(int Tag);
    void deleteShipAddress();
    // The row of the grid whose code is not blank; -1 when there is none.
    int currentShipRow() const;
    void tabChanged(int index);
    void setRemarksEditable(bool editable);

    int tag_;
    bool debtor_;
    QVariantMap row_;
    // The party as read when the window opened it for a change.
    PartyAsRead asRead_;
    QVector<ShipAddress> ships_;
    // The rows the navigator pages: the browse window's list when one is
    // open, else the table's shared query.
    db::DataSet* query_ = nullptr;
    bool openedQuery_ = false;
    QList<db::Query*> openedLists_;
    bool started_ = false;
    QTabWidget* tabs_;
    QHash<QString, QLineEdit*> edits_;
    QHash<QString, QCheckBox*> checks_;
    QHash<QString, ui::LookupCombo*> combos_;
    QHash<QString, ui::DateEdit*> dates_;
    ui::SpinEdit* spnPriceno_ = nullptr;
    QPlainTextEdit* memRemarks_;
    ui::LineListEditor* shipList_ = nullptr;
    QStandardItemModel* shipModel_ = nullptr;
    QList<QLineEdit*> nameShows_;
    QList<QLineEdit*> selectOnEntry_;
    QPushButton* cmdRemarksChange_ = nullptr;
    QLabel* lblRemarksHint_ = nullptr;
    QPushButton* cmdOK_;
    QPushButton* cmdNext_;
    ui::RecordNavigator* navigator_;
};
