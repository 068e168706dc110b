#include "platform/ui/widgets/windowfit.h"

#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/windowgeometry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace ui {

namespace {

const char* const kFitted = "ledgroWindowFitted";

QHeaderView* columnHeader(QAbstractItemView* view)
{
    if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->isHeaderHidden() ? nullptr : tree->header();
    if (auto* table = qobject_cast<QTableView*>(view)) {
        return table->horizontalHeader()->isHidden() ? nullptr : table->horizontalHeader();
    }
    return nullptr;
}

// The width the visible columns need: their sizes (in a grid of the kit,
// the ones they ask for: its columns of text may have given way), the
// stretched last one only as wide as its header, or as its figures in a grid
// of the kit.
int columnsWidth(const QHeaderView* header, const Grid* grid)
{
    int last = -1;
    for (int v = header->count() - 1; v >= 0 && last < 0; --v) {
        if (!header->isSectionHidden(header->logicalIndex(v))) last = header->logicalIndex(v);
    }
    int total = 0;
    for (int v = 0; v < header->count(); ++v) {
        const int l = header->logicalIndex(v);
        if (header->isSectionHidden(l)) continue;
        total += l == last && header->stretchLastSection()
                     ? std::max(header->sectionSizeHint(l), grid ? grid->figureColumnWidth(l) : 0)
                 : grid ? grid->wantedColumnWidth(l)
                        : header->sectionSize(l);
    }
    return total;
}

// How much wider the window's grids have to be to show every column.
int columnShortfall(QWidget* window)
{
    int shortfall = 0;
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(window)) continue;
        QHeaderView* header = columnHeader(view);
        if (!header) continue;
        // What the columns need, or what they take where the last one
        // cannot stretch that narrow.
        int need = std::max(columnsWidth(header, qobject_cast<const Grid*>(view->parentWidget())), header->length());
        if (auto* table = qobject_cast<QTableView*>(view); table && !table->verticalHeader()->isHidden()) {
            need += table->verticalHeader()->width();
        }
        shortfall = std::max(shortfall, need - view->viewport()->width());
    }
    return shortfall;
}

QRect availableGeometry(const QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The frame's width beside the window's own.
int frameWidth(const QWidget* window)
{
    return std::max(0, window->frameGeometry().width() - window->width());
}

bool isProgramWindow(const QWidget* w)
{
    const auto* dialog = qobject_cast<const QDialog*>(w);
    if (!dialog || !w->isWindow() || w->windowModality() == Qt::NonModal) return false;
    if (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return false;
    // Qt's standard dialogs size themselves.
    for (const char* standard : {"QMessageBox", "QFileDialog", "QInputDialog", "QProgressDialog", "QColorDialog",
                                 "QFontDialog", "QErrorMessage", "QWizard", "QAbstractPrintDialog", "QPageSetupDialog",
                                 "QPrintPreviewDialog"}) {
        if (w->inherits(standard)) return false;
    }
    return true;
}

class WindowFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShowToParent && event->type() != QEvent::Hide) return false;
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow()) return false;
        if (event->type() == QEvent::ShowToParent) {
            if (w->property(kFitted).toBool() || !isProgramWindow(w)) return false;
            w->setProperty(kFitted, true);
            restoreWindowGeometry(w, mainWindowSettingsFile(), placementSection(w));
            fitWindow(w);
        } else if (!event->spontaneous() && w->property(kFitted).toBool()) {
            saveWindowGeometry(w, mainWindowSettingsFile(), placementSection(w));
        }
        return false;
    }
};

QPointer<WindowFitter> fitter;

}  // namespace

void fitGroupTitles(QWidget* window)
{
    for (QGroupBox* box : window->findChildren<QGroupBox*>()) {
        // A box placed by hand, not by a layout, would cover its neighbours.
        if (box->title().isEmpty() || !box->parentWidget()->layout()) continue;
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.textAlignment = box->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        // As much room after the title as before it.
        box->setMinimumWidth(std::max(box->minimumWidth(), label.left() + label.right() + 1));
    }
}

int captionWidth(const QWidget* window)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + CaptionAllowance;
}

int fittingWidth(QWidget* window)
{
    const QRect avail = availableGeometry(window);
    int need = std::max({window->width(), captionWidth(window), window->width() + columnShortfall(window)});
    if (avail.isValid()) need = std::min(need, avail.width() - frameWidth(window));
    return std::max(need, window->width());
}

void fitWindow(QWidget* window)
{
    fitGroupTitles(window);
    // A grid may take only part of what the window grows by, so grow again
    // while that still helps.
    for (int pass = 0; pass < 4; ++pass) {
        if (window->layout()) window->layout()->activate();
        const int width = window->width();
        const int need = fittingWidth(window);
        if (need <= width) break;
        window->resize(need, window->height());
        if (window->width() == width) break;  // a fixed width
        // pos() and frameGeometry() are the frame's, which move() places.
        int left = window->x() - (window->width() - width) / 2;
        const QRect avail = availableGeometry(window);
        if (avail.isValid()) {
            const int outer = window->frameGeometry().width();
            left = std::max(avail.left(), std::min(left, avail.right() + 1 - outer));
        }
        window->move(left, window->y());
    }
}

QString placementSection(const QWidget* window)
{
    return window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                          : window->objectName();
}

void installWindowFitting()
{
    if (fitter || !qApp) return;
    fitter = new WindowFitter(qApp);
    qApp->installEventFilter(fitter);
}

void removeWindowFitting()
{
    delete fitter.data();
}

}  // namespace ui
