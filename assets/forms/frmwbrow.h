#pragma once
// TfrmWbrow: the list of warranties (Tag 2010000), warranty claims (2011000)
// or expense claims (2021000) with Add, Change, Display, Delete and Lock, and
// for expense claims List, Verify, Approve, Post and Clear.

#include "assets/claimsbrowser.h"
#include "platform/ui/widgets/browseform.h"

#include <QList>

class QPushButton;
namespace db {
class Table;
}

class TfrmWbrow : public ui::BrowseForm {
public:
    explicit TfrmWbrow(int Tag, QWidget* parent = nullptr);
    ~TfrmWbrow() override;

    QPushButton* cmdLock;
    QPushButton* cmdVerify;
    QPushButton* cmdApprove;
    QPushButton* cmdPost;
    QPushButton* cmdClear;

    const ClaimsModeInfo& info() const { return info_; }
    ClaimsRow currentRow() const;
    void changeClick(int Code);
    void deleteClick(int Code);
    void lockClick();
    void verifyClick(bool Verify);
    void postClick();
    void clearClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setUp();
    QStringList tables() const;
    const ClaimsModeInfo& info_;
    db::Table* table_ = nullptr;
    bool shown_ = false;
    QList<db::Table*> opened_;
};
