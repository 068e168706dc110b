#pragma once
// TfrmShipdet: adds (Tag 1000630), changes (1000635) and displays one
// shipping address of the debtor open in the debtor form. It edits only the
// debtor form's list; the debtor's save writes the list to `arship`.

#include "masters/forms/recordnavigator.h"
#include "masters/parties.h"
#include "platform/ui/widgets/detailform.h"

class QLineEdit;
class QPushButton;

class TfrmShipdet : public ui::DetailForm {
    Q_OBJECT
public:
    // List: the debtor's addresses; Current: the one to change or show.
    TfrmShipdet(int Tag, QVector<ShipAddress>& List, int Current, const QString& DebtorName, QWidget* parent = nullptr);

    QLineEdit* edit(const QString& field) const { return edits_.value(field); }
    QPushButton* cmdOK() const { return cmdOK_; }
    // The address last saved (its index in the list).
    int savedIndex() const { return saved_; }
    // The address shown (its index in the list; -1 while adding).
    int currentIndex() const { return current_; }
    QWidget* navigator() const { return navigator_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void navigate(RecordNavigator::Move step);
    void startNew();
    void showAddress(const ShipAddress& a);
    bool saveAddress();

    QVector<ShipAddress>& list_;
    int current_;
    int saved_ = -1;
    QHash<QString, QLineEdit*> edits_;
    QPushButton* cmdOK_;
    RecordNavigator* navigator_;
};
