#pragma once
// TfrmFormdet: adds, changes and displays one financial-statement format,
// the current row of the shared format list. Its Tag gives the mode:
// 2008505 adding, 2008510 changing, anything else displaying.

#include "platform/ui/widgets/detailform.h"

#include <QVariantMap>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace db {
class Query;
}
namespace ui {
class RecordNavigator;
}

class TfrmFormdet : public ui::DetailForm {
    Q_OBJECT
public:
    explicit TfrmFormdet(int Tag, QWidget* parent = nullptr);
    ~TfrmFormdet() override;

    QLineEdit* edtFormname() const { return edtFormname_; }
    QLineEdit* edtGltype() const { return edtGltype_; }
    QPlainTextEdit* memContent() const { return memContent_; }
    QLabel* lblTypesHint() const { return lblTypesHint_; }
    QLabel* lblContentHint() const { return lblContentHint_; }
    QPushButton* cmdSave() const { return cmdSave_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }

    // F2 in the content: the chosen GL code goes in at the cursor.
    void insertGlCode();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void startNew();
    void loadCurrent();
    bool saveRecord();

    int record_ = 0;
    // The format's row as read when the window showed it.
    QVariantMap asRead_;
    bool started_ = false;
    db::Query* query_ = nullptr;
    QLineEdit* edtFormname_;
    QLineEdit* edtGltype_;
    QPlainTextEdit* memContent_;
    QLabel* lblTypesHint_;
    QLabel* lblContentHint_;
    QPushButton* cmdSave_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    ui::RecordNavigator* navigator_ = nullptr;
};
