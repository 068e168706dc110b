#pragma once
// TfrmStockdet ("Stock Data"): adds (Tag 1000705), adds from a copy of the
// browser's current item (1000707), changes (1000710) and displays a stock
// item. Linked codes (tax codes, suppliers, GL codes) are typed and turned
// into record numbers by the save.

#include "masters/stockitems.h"
#include "platform/ui/widgets/detailform.h"

#include <QHash>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace ui {
class RecordNavigator;
}

namespace db {
class DataSet;
class Query;
}
namespace ui {
class CodeEdit;
class LookupCombo;
}

class TfrmStockdet : public ui::DetailForm {
    Q_OBJECT
public:
    explicit TfrmStockdet(int Tag, QWidget* parent = nullptr);
    ~TfrmStockdet() override;

    QLineEdit* edit(const QString& field) const { return edits_.value(field); }
    ui::CodeEdit* link(const QString& name) const { return links_.value(name); }
    QLabel* linkName(const QString& name) const { return linkNames_.value(name); }
    QCheckBox* check(const QString& field) const { return checks_.value(field); }
    ui::LookupCombo* cboCategory() const { return cboCategory_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPlainTextEdit* memFulldesc() const { return memFulldesc_; }
    QCheckBox* chkFulldesc() const { return chkFulldesc_; }
    QLabel* lblTabToExit() const { return lblTabToExit_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startItem(const QVariantMap& item);
    void showLinks(const StockLinks& links);
    StockLinks typedLinks() const;
    bool saveItem();
    void loadCurrent();
    // The number fields' values now are what the changes are measured from.
    void rememberNumbers();
    // The category check: empty takes the first category, a name not in the
    // list is not taken (the category stays what it was).
    QString checkCategory();

    int tag_;
    StockSaveMode saveMode_ = StockSaveMode::Add;
    QVariantMap item_;
    QHash<QString, double> values_;      // the number fields' amounts
    QHash<QString, double> remembered_;  // ... as the record started
    bool formatting_ = false;            // the form itself is reformatting a number
    bool changedBefore_ = false;
    QVariant acceptedCategory_;
    // The rows the navigator pages: the browse window's list when one is
    // open, else the table's shared query.
    db::DataSet* query_ = nullptr;
    db::Query* catQuery_ = nullptr;
    QList<db::Query*> opened_;
    bool started_ = false;
    QHash<QString, QLineEdit*> edits_;
    QHash<QString, ui::CodeEdit*> links_;
    QHash<QString, QLabel*> linkNames_;
    QHash<QString, QCheckBox*> checks_;
    ui::LookupCombo* cboCategory_;
    QPlainTextEdit* memFulldesc_;
    QCheckBox* chkFulldesc_ = nullptr;
    QLabel* lblTabToExit_ = nullptr;
    QLabel* lblQtyonhand_;
    QPushButton* cmdOK_;
    ui::RecordNavigator* navigator_;
};
