/*
 * Declares a dialog that keeps 24 month fields and 24 reference fields in fixed arrays and hands
 * them out through 1-based accessors, along with the code edits, the fill inputs and the buttons.
 * The public exits, save, reset and switchSource are entry points called from outside the class,
 * and reject is overridden. A set of marked widgets records fields flagged with a reason, and
 * isMarked lets callers query it.
 */
#pragma once
// TfrmBudget: the monthly budget of one GL account, filled by hand, with a
// constant, an increment or a growth, or from a second account's figures.

#include "platform/ui/widgets/dialog.h"
#include "reports/budgets.h"

#include <QSet>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace ui {
class CodeEdit;
}

class TfrmBudget : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmBudget(int Tag = 0, QWidget* parent = nullptr);
    ~TfrmBudget() override;

    ui::CodeEdit* edtGlcode() const { return edtGlcode_; }
    ui::CodeEdit* edtRefcode() const { return edtRefcode_; }
    QLabel* lblGlname() const { return lblGlname_; }
    // n runs from 1 to 24 and maps to slot n-1, so month(1) is months_[0] and month(24) is
    // months_[23].
    QLineEdit* month(int n) const { return months_[static_cast<size_t>(n - 1)]; }
    // Uses the same 1-to-24 numbering as month(), applied to the reference fields in refs_.
    QLineEdit* reference(int n) const { return refs_[static_cast<size_t>(n - 1)]; }
    QLineEdit* edtStart() const { return edtStart_; }
    QLineEdit* edtVar() const { return edtVar_; }
    QLineEdit* edtValue() const { return edtValue_; }
    QTabWidget* tabReference() const { return tabRef_; }
    QPushButton* cmdConst() const { return cmdConst_; }
    QPushButton* cmdIncr() const { return cmdIncr_; }
    QPushButton* cmdGrowth() const { return cmdGrowth_; }
    QPushButton* cmdReset() const { return cmdReset_; }
    QPushButton* cmdShown() const { return cmdShown_; }
    QPushButton* cmdRefIncr() const { return cmdRefIncr_; }
    QPushButton* cmdRefGrowth() const { return cmdRefGrowth_; }
    QPushButton* cmdSwitch() const { return cmdSwitch_; }
    QPushButton* cmdSave() const { return cmdSave_; }
    // True only for widgets that mark() has placed in marked_.
    bool isMarked(QWidget* field) const { return marked_.contains(field); }

    // The exits of the fields (the window runs them when a field is left).
    void glcodeExit();
    void refcodeExit();
    void amountExit(QLineEdit* field);
    void save();
    void reset();
    void switchSource();

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mark(QWidget* field, const QString& reason);
    void showMonths(const BudgetMonths& m);
    BudgetMonths readTexts(const std::array<QLineEdit*, 24>& fields) const;
    void loadReference();
    void updateButtons();
    void unload();

    int record_ = 0;
    QString loaded_;
    // Filled from the stored figures when they are read.
    BudgetMonths monthsAsRead_{};  // the budget as read, what its save is held against
    QString source_ = QStringLiteral("cy");
    bool changed_ = false;
    bool open_ = true;
    QSet<QWidget*> marked_;
    ui::CodeEdit* edtGlcode_;
    ui::CodeEdit* edtRefcode_;
    QLabel* lblGlname_;
    QLabel* lblRefname_;
    // Both arrays start as null pointers until the fields are created.
    std::array<QLineEdit*, 24> months_{};
    std::array<QLineEdit*, 24> refs_{};
    QLineEdit* edtStart_;
    QLineEdit* edtVar_;
    QLineEdit* edtValue_;
    QTabWidget* tabWork_;
    QTabWidget* tabRef_;
    QPushButton *cmdConst_, *cmdIncr_, *cmdGrowth_, *cmdReset_, *cmdShown_, *cmdRefIncr_, *cmdRefGrowth_, *cmdSwitch_, *cmdSave_, *cmdClose_;
};
