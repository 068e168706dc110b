#pragma once
// TfrmHelpform: the lookup dialog behind F2 in the code fields. ShowLookup
// opens it with a lookup code as its Tag; the code chooses the list (rows,
// columns, title, the column handed back, the detail form of Add).
//
// The exchange with the caller: the caller leaves its field's text in
// HelpSelection (the list opens on that row), HelpFilter for the tax codes
// and the Settings slots a list reads. Select leaves the chosen row's value
// in HelpSelection and Settings[slot::DialogResult] at 1 (some lists hand back one more
// value: slot::LookupText, slot::LookupCredit); the Close button leaves HelpSelection as it was
// and slot::DialogResult at 2. Whatever way it closes, HelpLastCode keeps the value of
// the row that was current.
//
// Lists are read with bound parameters; the values of the slots and of
// HelpFilter never become statement text. A table name handed over in a slot
// (the asset transactions' work table) must be a plain name.

#include "platform/ui/widgets/dialog.h"
#include "services/lookups.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QPushButton;

namespace db {
class Query;
}
namespace ui {
class Grid;
class WindowRegistry;
}

class TfrmHelpform : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmHelpform(int Tag, QWidget* Parent = nullptr);
    ~TfrmHelpform() override;

    int tag() const { return tag_; }
    const LookupList& list() const { return list_; }
    db::Query& listQuery() const { return *query_; }

    ui::Grid* grdGrid = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The handlers, for the keys and the tests.
    void cmdOKClick();
    void cmdCancelClick();
    void cmdAddClick();
    // Space: the list sorted ascending by a column.
    void sortByColumn(int Column);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void done(int Result) override;

private:
    void FormShow();
    void FormClose();
    QString currentValue() const;
    void locateValue(const QString& Value);
    void fitColumnsToRows();

    int tag_;
    LookupList list_;
    db::Query* query_ = nullptr;
    std::unique_ptr<db::Query> own_;
    bool openBefore_ = false;
    bool closed_ = false;
};

// Registers TfrmHelpform: its Tag is the lookup code.
void RegisterHelpform(ui::WindowRegistry& Registry);
