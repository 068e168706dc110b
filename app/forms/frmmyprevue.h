#pragma once
// TfrmMyprevue ("Print Preview"): the program's own preview of a report sent
// to the screen, registered with the report engine in place of its bare
// preview. A button bar over the page viewer (print, search data, the three
// zoom modes, page moves, the page and zoom boxes, Close), keys and wheel,
// and a status bar with the viewer's status. Printing from it sets Settings
// slot PrintedFromPreview, which the report dialogs read to mark what was
// printed.

#include "platform/ui/widgets/dialog.h"

class QLineEdit;
class QStatusBar;
class QToolButton;
class QWidget;

namespace report {
class Report;
class Viewer;
}  // namespace report

class TfrmMyprevue : public ui::Dialog {
    Q_OBJECT
public:
    explicit TfrmMyprevue(QWidget* Parent = nullptr);
    ~TfrmMyprevue() override;

    // The report whose pages are shown (laid out at once).
    void setReport(report::Report* Report);
    report::Viewer* viewer() const { return ppViewer1; }

    QWidget* pnlPreviewBar = nullptr;
    QWidget* pnlStandardButtons = nullptr;
    QToolButton* spbPreviewPrint = nullptr;
    QToolButton* spbAutoSearch = nullptr;
    QToolButton* spbPreviewWhole = nullptr;
    QToolButton* spbPreviewWidth = nullptr;
    QToolButton* spbPreview100Percent = nullptr;
    QToolButton* spbPreviewFirst = nullptr;
    QToolButton* spbPreviewPrior = nullptr;
    QToolButton* spbPreviewNext = nullptr;
    QToolButton* spbPreviewLast = nullptr;
    QLineEdit* mskPreviewPage = nullptr;
    QLineEdit* mskPreviewPercentage = nullptr;
    QToolButton* spbPreviewClose = nullptr;
    report::Viewer* ppViewer1 = nullptr;
    QStatusBar* staBar = nullptr;
    // Holds the focus so that keys and the wheel reach the form's handling.
    QLineEdit* edtKeys = nullptr;

    // The key handling of the form, the page box and the zoom box.
    bool FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers);

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void reject() override;

private:
    void FormShow();
    void spbPreviewPrintClick();
    void spbAutoSearchClick();
    void setZoom(int Setting);
    void mskPreviewPageEnter();
    void mskPreviewPercentageEnter();
    void ViewerPageChange();
    void ViewerStatusChange();
    void ViewerPrintStateChange();
    void spbPreviewCloseClick();
    void showZoomButtons();
    void showPercentage();

    report::Report* report_ = nullptr;
    bool shown_ = false;
};

// Registers TfrmMyprevue as the preview of every report sent to the screen.
void RegisterPreviewer();
// Removes it again (the program's end).
void UnregisterPreviewer();
