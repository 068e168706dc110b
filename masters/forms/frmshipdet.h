#pragma once
// TfrmShipdet: adds (Tag 1000630), changes (1000635) and displays one
// shipping address of the debtor open in the debtor form. It edits only the
// debtor form's list; the debtor's save writes the list to `arship`.

#include "masters/parties.h"
#include "platform/ui/widgets/linedetailform.h"
#include "platform/ui/widgets/recordnavigator.h"

class QLineEdit;
class QPushButton;

class TfrmShipdet : public ui::LineDetailForm {
    Q_OBJECT
public:
    // List: the debtor's addresses; Current: the one to change or show.
    TfrmShipdet(int Tag, QVector<ShipAddress>& List, int Current, const QString& DebtorName, QWidget* parent = nullptr);

    QLineEdit* edit(const QString& field) const { return edits_.value(field); }
    QPushButton* cmdOK() const { return cmdOK_; }
    // The address last saved (its index in the list).
    int savedIndex() const { return saved_; }
    // The address shown (its index in the list; -1 while adding).
    int currentIndex() const { return editedLine(); }
    QWidget* navigator() const { return ui::LineDetailForm::navigator(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void startLine() override;
    void showLine() override;
    bool storeLine() override;

private:
    void showAddress(const ShipAddress& a);

    QVector<ShipAddress>& list_;
    int saved_ = -1;
    QHash<QString, QLineEdit*> edits_;
    QPushButton* cmdOK_;
};
