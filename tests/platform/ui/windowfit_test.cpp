// Windows of the program open wide enough for their caption and their grids'
// columns, up to the screen, and where the user last left them.

#include "platform/ui/windowplacement.h"
#include "platform/ui/widgets/skins.h"
#include "platform/ui/widgets/windowfit.h"
#include "tests/support/tempfolder.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A dialog of the program's own (Qt's standard dialogs are left alone).
class TfrmSample : public QDialog {
public:
    // The object name is the key the placement is stored under; the tests read it back as
    // "frmSample". Every sample starts at 300x200.
    explicit TfrmSample(const QString& name, const QString& caption, const QList<int>& columns = {})
    {
        setObjectName(name);
        setWindowTitle(caption);
        auto* lay = new QVBoxLayout(this);
        if (!columns.isEmpty()) {
            model_.setColumnCount(static_cast<int>(columns.size()));
            view_ = new QTreeView;
            view_->setModel(&model_);
            // With stretching off, the header's length is exactly the sum of the widths, for
            // example 120+240+80+80 = 520.
            view_->header()->setStretchLastSection(false);
            for (int c = 0; c < columns.size(); ++c) view_->setColumnWidth(c, columns[c]);
            lay->addWidget(view_);
        }
        resize(300, 200);
    }
    QTreeView* view_ = nullptr;
    QStandardItemModel model_;
};

class WindowFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startDir_ = QDir::currentPath();
        // The ini file is looked for in the current folder, which here is the temporary one, so
        // TearDown must restore the starting folder.
        QDir::setCurrent(temp_.path());
        // Fitting is removed again in TearDown, so it does not reach other tests.
        ui::installWindowFitting();
    }
    void TearDown() override
    {
        ui::removeWindowFitting();
        QDir::setCurrent(startDir_);
    }
    // Shows the dialog modally, gives its geometry as it opened, runs what the
    // user does with it and closes it.
    QRect open(QDialog& d, const std::function<void(QDialog&)>& user = {})
    {
        QRect opened;
        // A zero-delay timer fires only once exec() is running its loop, so geometry() is read
        // after the dialog was shown and fitted, and before the user callback moves it. reject()
        // then ends exec().
        QTimer::singleShot(0, &d, [&] {
            opened = d.geometry();
            if (user) user(d);
            d.reject();
        });
        d.exec();
        return opened;
    }
    QRect screen() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    QString ini() const { return QDir(temp_.path()).filePath(QStringLiteral("tavin.ini")); }

    testsupport::TempFolder temp_;
    QString startDir_;
};

TEST_F(WindowFitTest, OpensWideEnoughForItsCaptionAndItsColumns)
{
    const QString caption = QStringLiteral("Adding Shipping Addresses For [KEDAI RUNCIT SERI PULAU PINANG] (Count: 1)");
    TfrmSample titled("frmTitled", caption);
    const QRect t = open(titled);
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The window must fit the caption's width in the bold application font plus the kit's
    // allowance.
    EXPECT_GE(t.width(), QFontMetrics(bold).horizontalAdvance(caption) + ui::CaptionAllowance);
    EXPECT_TRUE(screen().contains(t)) << "grown about its centre, still on the screen";

    TfrmSample grid("frmGrid", QStringLiteral("Stock"), {120, 240, 80, 80});
    int shown = 0, columns = 0;
    open(grid, [&](QDialog&) {
        shown = grid.view_->viewport()->width();
        columns = grid.view_->header()->length();
    });
    // The expected 520 is 120+240+80+80.
    EXPECT_EQ(columns, 520);
    EXPECT_GE(shown, columns) << "every column shows without scrolling";

    TfrmSample wide("frmWide", QStringLiteral("Stock"), {900, 900});
    QRect frame;
    open(wide, [&](QDialog& d) { frame = d.frameGeometry(); });
    // The columns total 1800, which is more than the screen, so the frame is capped at the
    // screen's width.
    EXPECT_EQ(frame.width(), screen().width()) << "no wider than the screen";
    EXPECT_TRUE(screen().contains(frame));

    TfrmSample small("frmSmall", QStringLiteral("Stock"), {50});
    // The one 50-pixel column fits inside 300, so nothing grows.
    EXPECT_EQ(open(small).size(), QSize(300, 200)) << "a window that is wide enough keeps its size";
}

TEST_F(WindowFitTest, AGroupBoxShowsItsWholeTitle)
{
    // A print dialog sized by its layout: a narrow field under a long group
    // title, with the skin's indented group titles.
    QDialog d;
    d.setObjectName(QStringLiteral("frmGroups"));
    d.setWindowTitle(QStringLiteral("Print"));
    d.setStyleSheet(ui::skinStyleSheet(QStringLiteral("Snow Leopard (internal)")));
    auto* lay = new QVBoxLayout(&d);
    // With a fixed-size constraint the dialog takes its layout's size hint, which a narrow line
    // edit would keep smaller than the group titles.
    lay->setSizeConstraint(QLayout::SetFixedSize);
    auto* box = new QGroupBox(QStringLiteral("Selection Range (Cancelled Transactions Will Be Skipped)"), &d);
    (new QVBoxLayout(box))->addWidget(new QLineEdit(box));
    lay->addWidget(box);
    // "&&" shows a single ampersand and "&O" is a mnemonic, so the drawn title differs from the
    // raw string.
    auto* mnemonic = new QGroupBox(QStringLiteral("&Output Options && Their Files (Screen, Printer Or PDF)"), &d);
    (new QVBoxLayout(mnemonic))->addWidget(new QLineEdit(mnemonic));
    lay->addWidget(mnemonic);

    open(d, [&](QDialog&) {
        for (QGroupBox* b : {box, mnemonic}) {
            QStyleOptionGroupBox opt;
            opt.initFrom(b);
            opt.text = b->title();
            // The option is filled as a group box fills it for painting, so the label rectangle is
            // the one the style actually draws.
            opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            opt.lineWidth = 1;
            opt.textAlignment = b->alignment();
            const QRect label = b->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, b);
            // QRect::right() is left + width - 1, so the label ends inside the box.
            EXPECT_LE(label.right(), b->width() - 1) << b->title().toStdString();
            EXPECT_LE(b->geometry().right(), d.width() - 1) << "the window grew around it";
        }
    });
}

TEST_F(WindowFitTest, OpensWhereTheUserLeftIt)
{
    TfrmSample first("frmSample", QStringLiteral("Stock"));
    // The geometry is changed during exec, and the reject that follows stores it under the object
    // name.
    open(first, [](QDialog& d) { d.setGeometry(40, 50, 420, 330); });
    const auto kept = ui::readWindowPlacement(ini(), QStringLiteral("frmSample"));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->geometry, QRect(40, 50, 420, 330));

    TfrmSample again("frmSample", QStringLiteral("Stock"));
    EXPECT_EQ(open(again), QRect(40, 50, 420, 330));

    // Kept narrower than another caption of the same window needs: it still shows whole.
    TfrmSample longer("frmSample", QStringLiteral("Changing A Much Longer Caption Of The Same Window Than Before"));
    // The stored 420 is narrower than this caption needs, so the window is widened beyond the kept
    // width.
    EXPECT_GE(open(longer).width(), ui::captionWidth(&longer));
}

// A dialog that adds to itself as it is shown opens at the size that leaves
// it, its whole frame on the screen where it was kept in the bottom right
// corner at a smaller size.
TEST_F(WindowFitTest, SetUpAsItIsShownAndKeptInTheCornerOpensWholeOnTheScreen)
{
    class TfrmSetUpOnShow : public TfrmSample {
    public:
        TfrmSetUpOnShow() : TfrmSample(QStringLiteral("frmSetUpOnShow"), QStringLiteral("Stock"))
        {
            layout()->addWidget(extra_);
        }

    protected:
        void showEvent(QShowEvent* event) override
        {
            // The minimum is only set in showEvent, so anything that sizes the window before it is
            // shown still sees 300x200.
            extra_->setMinimumSize(500, 400);
            TfrmSample::showEvent(event);
        }
        QWidget* extra_ = new QWidget;
    };
    const QRect a = screen();
    // The placement is kept flush with the screen's bottom-right corner, so growing to 500x400 in
    // place would push the frame off the screen.
    ui::writeWindowPlacement(ini(), QStringLiteral("frmSetUpOnShow"),
                             {QRect(a.right() - 300, a.bottom() - 200, 300, 200), false});
    TfrmSetUpOnShow d;
    QRect frame;
    QSize size;
    open(d, [&](QDialog& w) {
        // Lets the pending resizes and moves from showEvent settle before the frame is read.
        QApplication::processEvents();
        frame = w.frameGeometry();
        size = w.size();
    });
    EXPECT_GE(size.width(), 500);
    EXPECT_GE(size.height(), 400);
    EXPECT_TRUE(a.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

TEST_F(WindowFitTest, LeavesQtDialogsAndModelessWindowsAlone)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("A rather long caption for such a small box of text"),
                    QStringLiteral("x"));
    open(box);
    TfrmSample modeless("frmModeless", QStringLiteral("A rather long caption for such a small window of the program"));
    // This is shown with show() and not exec(), so it is modeless and keeps 300.
    modeless.show();
    EXPECT_EQ(modeless.width(), 300);
    modeless.hide();
    EXPECT_FALSE(QFile::exists(ini())) << "nothing kept for either";
}

}  // namespace
