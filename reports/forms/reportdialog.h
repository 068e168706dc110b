#pragma once
// What the print and list dialog and the criteria dialog share: the output
// group, the Print and Close buttons with the hidden "For&mat", the status
// line, and the questions and choices around the output.

#include "platform/ui/widgets/dialog.h"
#include "reports/forms/reportdialogsteps.h"

#include <QList>

class QBoxLayout;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace ui {
class CodeEdit;
class DateEdit;
}  // namespace ui

class ReportDialog : public ui::Dialog {
public:
    QGroupBox* grpOutput = nullptr;
    QRadioButton* rdbScreen = nullptr;
    QRadioButton* rdbPrinter = nullptr;
    QRadioButton* rdbFile = nullptr;
    QLineEdit* edtFilename = nullptr;
    QPushButton* cmdFormat = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLabel* staStatus = nullptr;
    QProgressBar* gauPrg = nullptr;

    // Print: the report run.
    virtual void cmdOKClick() = 0;
    // "For&mat": the designer on the dialog's template.
    virtual void cmdFormatClick() = 0;
    // The template check of every activation: false when the template is
    // missing (the dialog then closes).
    virtual bool checkTemplate() = 0;

protected:
    explicit ReportDialog(QWidget* parent) : ui::Dialog(parent) {}

    // The dialog's set-up at its first show.
    virtual void firstShow() = 0;
    // The first show sets the dialog up; it and every later activation
    // check the template.
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool shown_ = false;
    bool closing_ = false;
    bool placed_ = false;

    // The keys and focus of the dialog's edits (the dialog installs this
    // filter on them): the designer's hot key, Enter moves to the next
    // field, Escape closes from an edit that says so, a printable key types
    // over the character at the cursor in a type-over edit; focus coming in
    // and, while the dialog stays open, going out are the dialog's.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The designer's hot key anywhere else in the dialog.
    void keyPressEvent(QKeyEvent* event) override;
    // The designer's hot key (none while 0).
    int hotKey_ = 0;
    // Whether Escape in Edit closes the dialog.
    virtual bool escapeCloses(const QLineEdit* Edit) const = 0;
    // Whether typing in Edit overwrites rather than inserts.
    virtual bool typesOver(const QLineEdit* Edit) const = 0;
    // Edit has got the focus.
    virtual void editEntered(QLineEdit* Edit) { (void)Edit; }
    // Edit has lost the focus and the dialog stays open: its check.
    virtual void editLeft(QLineEdit* Edit) = 0;

    // The "Selection Ranges" group, added to Layout; its groups go side by
    // side in the row returned.
    QHBoxLayout* addRangeGroup(QBoxLayout* Layout, QGroupBox*& Group);
    // Start and End in a grid of Group, each after its label (the label
    // the field's buddy where its caption has a mnemonic); the grid, rows
    // 0 and 1 taken, for the rows a dialog adds below.
    static QGridLayout* startEndGrid(QGroupBox* Group, QLabel* StartLabel, QWidget* Start, QLabel* EndLabel,
                                     QWidget* End);
    // The dates of Group: Start after "St&arting:" and End after
    // "En&ding:", in startEndGrid.
    static QGridLayout* dateGrid(QGroupBox* Group, QLabel*& StartLabel, ui::DateEdit*& Start, QLabel*& EndLabel,
                                 ui::DateEdit*& End);
    // A code edit of up to twenty characters named Name, upper case where
    // UpperCase.
    static ui::CodeEdit* codeEdit(QWidget* Parent, const QString& Name, bool UpperCase = false);

    // The output group, under the dialog's groups in Layout.
    void addOutput(QBoxLayout* Layout, const QString& PrinterCaption);
    // The button row (the dialog's own widgets on the left, then Print and
    // Close, which the dialog has made), the status line, the size fixed;
    // Print, Close and "For&mat" connected.
    void addButtons(QBoxLayout* Layout, const QList<QWidget*>& Leading);
    // Whether the user declines to overwrite the existing file the output
    // goes to; nothing is asked for the screen or the printer.
    bool overwriteDeclined();
    // The output device chosen.
    ReportOutput chosenOutput() const;
};
