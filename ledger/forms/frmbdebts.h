/*
 * Declares the two dialogs for GST bad-debt claims: a browser that shows the rows in a table and
 * offers add, change, display and delete, and a detail dialog whose mode is fixed by the Tag it is
 * built with. The browser's commands reach the detail dialog through openDetail, which passes that
 * Tag on, and reload takes the record to show, with 0 as the default. The detail dialog keeps the
 * row it works on in a BadDebt and reaches its inputs by field name through one hash of line edits
 * and one of date edits. Its exit and click handlers are public, next to accessors for its
 * widgets.
 */
#pragma once
// TfrmBdebts lists the GST bad-debt claims and recoveries; TfrmBdebtsdet
// adds (Tag 4000705), changes (4000710) or displays (4000715) one of them.

#include "ledger/gstbaddebts.h"
#include "platform/ui/widgets/dialog.h"

#include <QHash>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ui {
class DateEdit;
class RecordNavigator;
}

class TfrmBdebtsdet : public ui::Dialog {
    Q_OBJECT
public:
    // Record: the row to change or display (Settings' saved-record slot).
    explicit TfrmBdebtsdet(int Tag, QWidget* parent = nullptr);

    QCheckBox* chkClaim() const { return chkClaim_; }
    // Looks the name up in the hash; a name that is not there gives nullptr, so a caller must
    // check the result before using it. date() behaves the same way.
    QLineEdit* edit(const QString& Field) const { return edits_.value(Field); }
    ui::DateEdit* date(const QString& Field) const { return dates_.value(Field); }
    QLabel* maxClaimable() const { return staMax_; }
    QLabel* lblGstclaimed() const { return lblGstclaimed_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    ui::RecordNavigator* navigator() const { return navigator_; }
    // Read-only view of the row the form holds; it stays with the dialog and lasts only as long as
    // the dialog does.
    const BadDebt& row() const { return row_; }

    // The checks and actions of leaving each field.
    void edtArpcodeExit();
    void edtTaxcodeExit();
    void edtInvrefExit();
    void amountExit(const QString& Field);
    void dateExit(const QString& Field);
    void chkClaimClick();
    void cmdOKClick();

protected:
    void reject() override;

private:
    void showRow();
    void applyLayout();
    void markField(QWidget* Field, const QString& Message);
    void refreshMax();
    void startAdd();

    int tag_;
    bool adding_, displaying_;
    int count_ = 1;
    bool changed_ = false;
    bool filling_ = false;
    BadDebt row_;
    QString arpcode_;
    QCheckBox* chkClaim_;
    QHash<QString, QLineEdit*> edits_;
    QHash<QString, ui::DateEdit*> dates_;
    QLabel* staArpname_;
    QLabel* staTaxdesc_;
    QLabel* lblMax_;
    QLabel* staMax_;
    QLabel* lblGstclaimed_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    QList<QWidget*> invalid_;
    ui::RecordNavigator* navigator_;
    QList<int> records_;  // the browser's rows, while displaying
    int line_ = -1;
};

class TfrmBdebts : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmBdebts(QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    void reload(int Record = 0);
    void cmdAddClick();
    void cmdChangeClick();
    void cmdDisplayClick();
    void cmdDeleteClick();

private:
    void openDetail(int Tag);
    int currentRecord() const;

    QTableWidget* grid_;
};
