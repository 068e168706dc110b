/*
 * Dialog that extracts GL transactions with asset lines for one asset transaction type and asset,
 * and changes, displays, deletes or lists them. The accessors expose its widgets, and the exit and
 * click handlers are public.
 */
#pragma once
// TfrmAsstranb: the GL transactions with asset lines, by asset transaction
// type and asset; change and display them in the GL transaction form,
// delete them, or list them.

#include "assets/assettransactions.h"
#include "platform/ui/widgets/dialog.h"

#include <QVariant>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmAsstranb : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmAsstranb(QWidget* parent = nullptr);
    ~TfrmAsstranb() override;

    QComboBox* cboType() const { return cboType_; }
    QLineEdit* edtAsset() const { return edtAsset_; }
    QTableWidget* grid() const { return grid_; }
    QPushButton* cmdChange() const { return cmdChange_; }

    void edtAssetExit();
    void cmdExtractClick();
    void cmdChangeClick();
    void cmdDisplayClick();
    void cmdDeleteClick();
    void cmdListClick();

protected:
    void done(int Result) override;

private:
    void openEntry(bool Change);
    void showList(int Record = 0);
    void updateButtons();
    int currentRecord() const;
    QString refusal(bool Change, const AssetTransaction& t) const;

    QComboBox* cboType_;
    QLineEdit* edtAsset_;
    QLabel* staAsset_;
    QTableWidget* grid_;
    QPushButton* cmdExtract_;
    QPushButton* cmdChange_;
    QPushButton* cmdDisplay_;
    QPushButton* cmdDelete_;
    QPushButton* cmdList_;
    // Rows in grid order; grid row i shows list_[i].
    QList<AssetTransaction> list_;
    int assetRecord_ = 0;
    // Starts true, so a blank code counts as valid.
    bool assetValid_ = true;
    // The ModeWord setting as it was at construction; restored_ marks that it has been written
    // back.
    QVariant modeWord_;
    bool restored_ = false;
};
