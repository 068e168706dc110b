#pragma once
// The page viewer of the preview: shows the laid-out pages of a report one
// at a time, zoomed to the whole page, the page width, 100 % or a typed
// percentage, and prints them. It reports page changes, status texts and
// whether it is busy printing, so the preview window around it can follow.

#include "platform/report/page.h"

#include <QAbstractScrollArea>
#include <QString>

namespace report {

class Report;

enum class ZoomSetting { WholePage, PageWidth, Percent100, Percentage };

class Viewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    // Lays the report's pages out and shows the first.
    void setReport(Report* report);
    // Shows pages laid out elsewhere (the designer's first page).
    void setPages(const PageList& pages);
    Report* report() const { return report_; }
    const PageList& pages() const { return pages_; }

    // Pages count from 1; moves outside the report stop at its ends.
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int number);
    int currentPage() const { return pages_.pageCount() ? current_ + 1 : 0; }
    int pageCount() const { return pages_.pageCount(); }

    void setZoomSetting(ZoomSetting setting);
    ZoomSetting zoomSetting() const { return zoom_; }
    // A typed zoom: the setting becomes Percentage. Limited to 10 to 999.
    void setZoomPercentage(int percent);
    // The zoom in effect, whatever the setting.
    int calculatedZoom() const;

    // Prints the kept pages on the report's printer (with the print dialog);
    // the report's printer hooks answer the dialogs when set. False when
    // nothing was sent to the printer (the print dialog was cancelled).
    bool print();
    // Asks a print in progress to stop after the page it is on.
    void cancel() { cancelRequested_ = true; }
    bool busy() const { return busy_; }
    // Lays the pages out again after the report's search criteria changed.
    void refresh();

    QString statusText() const { return status_; }

    // Scroll positions, for the window's keys and wheel.
    int verticalPosition() const;
    void setVerticalPosition(int position);
    int horizontalPosition() const;
    void setHorizontalPosition(int position);
    QSize scrollBoxSize() const;

    // The current page drawn as the viewer shows it, for a picture.
    QImage renderCurrentPage() const;

signals:
    void pageChanged();
    void statusChanged();
    void printStateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double pixelsPerMm() const;  // at the zoom in effect
    QSizeF pageSizePx() const;
    void updateScrollBars();
    void setStatus(const QString& text);
    void pageMoved();

    Report* report_ = nullptr;
    PageList pages_;
    int current_ = 0;
    ZoomSetting zoom_ = ZoomSetting::PageWidth;
    int percent_ = 100;
    bool busy_ = false;
    bool cancelRequested_ = false;
    QString status_;
};

}  // namespace report
