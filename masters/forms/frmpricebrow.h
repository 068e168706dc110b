#pragma once
// TfrmPricebrow: the price table, with the detail window and the bulk
// changes behind its buttons.

#include "platform/db/pagedlist.h"
#include "platform/ui/widgets/browseform.h"

class QPushButton;

class TfrmPricebrow : public ui::BrowseForm {
    Q_OBJECT
public:
    explicit TfrmPricebrow(QWidget* parent = nullptr);
    ~TfrmPricebrow() override;

    QPushButton *cmdChgsp, *cmdChgprice, *cmdFastadd, *cmdFastdele, *cmdList;

    // Deletes the current row after the question.
    void deleteRow();

private:
    void detail(int Code);
    void bulk(int Code, const QString& FormClass, bool Refresh);
    void reopenAt(qint64 Record, bool LastWhenGone);

    // The price table can be large: the window reads it a page at a time.
    db::PagedList list_;
};
