// Every registered window, opened offscreen in each of its modes as the
// program opens it, is readable at the size it opens at: its caption, labels,
// button texts, drop-downs, group titles, column headers and the texts of the
// rows its grids show stand whole, its grids show every column without
// scrolling (unless the window already fills the screen's width), and its
// number columns stand to the right.
//
// LEDGRO_WINDOW_PICTURES=folder writes a picture of every window and page
// checked into the folder, to be looked at.

#include "app/companies.h"
#include "app/forms/frmmyprevue.h"
#include "app/forms/registerappforms.h"
#include "app/remindersedit.h"
#include "app/users.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "database/companytabledefs.h"
#include "database/referencetables.h"
#include "masters/forms/frmshipdet.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/dataset.h"
#include "platform/db/values.h"
#include "platform/ui/access.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/fieldlimits.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/savenotice.h"
#include "platform/ui/widgets/windowfit.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/tableupgrade.h"
#include "tests/support/companyfixture.h"
#include "tests/support/settle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QAbstractSpinBox>
#include <QMap>
#include <QLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

// Room a title bar takes beside the caption's text (icon, buttons, margins).
constexpr int kTitleBarRoom = 100;

// One mode a window opens in: its Tag, and what has to stand before it opens.
struct Mode {
    std::optional<int> tag;
    std::function<void()> before = {};
};

std::vector<Mode> tags(std::initializer_list<int> list)
{
    std::vector<Mode> out;
    for (int t : list) out.push_back({t});
    return out;
}

// A code-table detail window learns its table from the browser that opens it.
Mode areaMode(int Tag, int Table)
{
    return {Tag, [Table] { CodeTableModule = Table; }};
}

// The Tags that open each window in its modes (or with each of its lists).
// A registered window not named here opens once without a Tag, as the menus
// open it, so that every window registered later is checked as it is.
const std::map<QString, std::vector<Mode>>& windowModes()
{
    static const std::map<QString, std::vector<Mode>> modes = [] {
        std::map<QString, std::vector<Mode>> m;
        m["TfrmSpbrow"] = tags({mod::ManageSalesmenData, mod::ManageBusinessTypes, mod::ManagePaymentTypes, mod::ManageIndustryCodes, mod::ManageLocations, mod::ManageDebtors, mod::ManageCreditors, mod::ManageStockCategories, mod::ManageStockData,
                                mod::ManageGLTransactionTypes, mod::ManageTaxCodes});
        m["TfrmSpdet"] = tags({mod::AddSalesmenData, mod::ChangeSalesmenData, mod::DisplaySalesmenData, mod::AddStockCategories, mod::ChangeStockCategories});
        m["TfrmAreadet"] = {areaMode(mod::AddBusinessTypes, mod::ManageBusinessTypes), areaMode(mod::ChangePaymentTypes, mod::ManagePaymentTypes), areaMode(mod::AddIndustryCodes, mod::ManageIndustryCodes),
                            areaMode(mod::DisplayLocations, mod::ManageLocations)};
        m["TfrmArpcode"] = tags({mod::AddDebtors, mod::ChangeDebtors, mod::DisplayDebtors, mod::AddCreditors, mod::ChangeCreditors, mod::DisplayCreditors});
        m["TfrmStockdet"] = tags({mod::AddStockData, mod::AddFromStockData, mod::ChangeStockData, mod::DisplayStockData});
        // The document manager opens only for a kind of document it manages.
        m["TfrmRctbrow"] = tags({mod::ManageInvoiceData});
        m["TfrmMaingl"] = tags({0, mod::ManageBanksForChequeWriting});
        m["TfrmGlcode"] = tags({mod::AddGLCodes, mod::ChangeGLCodes, mod::DisplayGLCodes});
        m["TfrmCwbank"] = tags({mod::AddBanksForChequeWriting, mod::ChangeBanksForChequeWriting, mod::DisplayBanksForChequeWriting});
        m["TfrmGltypedet"] = tags({mod::AddGLTransactionTypes, mod::ChangeGLTransactionTypes});
        m["TfrmTaxdet"] = tags({mod::AddTaxCodes, mod::ChangeTaxCodes, mod::DisplayTaxCodes});
        m["TfrmGstsubdet"] = tags({mod::AddGSTSubmissionData, mod::ChangeGSTSubmissionData, mod::DisplayGSTSubmissionData});
        m["TfrmGlobdet"] = tags({mod::AddGLOpeningBalances, mod::ChangeGLOpeningBalances, mod::DisplayGLOpeningBalances});
        m["TfrmArpob"] = tags({mod::ManageDebtorsOpeningBalances, mod::ManageCreditorsOpeningBalances});
        m["TfrmArpobdet"] = tags({mod::AddDebtorsOpeningBalances, mod::ChangeDebtorsOpeningBalances, mod::DisplayDebtorsOpeningBalances, mod::AddCreditorsOpeningBalances, 2001125, 2001130});
        m["TfrmStkobdet"] = tags({mod::AddOpeningStockBalances, mod::ChangeOpeningStockBalances, mod::DisplayOpeningStockBalances});
        m["TfrmPricedet"] = tags({mod::AddPriceTableData, mod::ChangePriceTableData, mod::DisplayPriceTableData});
        m["TfrmUserdet"] = tags({UserAddCode, UserChangeCode});
        m["TfrmCatdet"] = tags({mod::AddReminderCategories, CategoryChangeCode});
        m["TfrmRemind"] = tags({mod::AddReminders, mod::ChangeReminders, mod::DisplayReminders});
        m["TfrmMaincomp"] = tags({CompanyListSelectCode, CompanyManageCode});
        m["TfrmMaincompdet"] = tags({CompanyAddCode, CompanyChangeCode, CompanyDisplayCode});
        m["TfrmCoseled"] = tags({CompanyNameAddCode, CompanyNameChangeCode});
        m["TfrmHelpform"] = tags({9000120, 9000125, 9000130, 9000135, 9000150, 9000155, 9000165, 9000170, 9000175,
                                  9000180, 9000185, 9000190, 9000195, 9000200, 9000205, 9000210, 9000215, 9000220,
                                  9000225, 9000230, 9000235, 9000240, 9000245, 9000250, 9000255, 9000260, 9000265,
                                  9000270, 9000275, 9000280, 9000285, 9000290, 9000295, 9000300, 9000310, 9000315,
                                  9000320, 9000330, 9000335, 9000340, 9000345, 9000350, 9000355, 9000360,
                                  9000365, 9000370, 9000375, 9000380, 9000385, 9000390, 9000395, 9000400, 9000405,
                                  9000410, 9000415, 9000420, 9800000, 9800050, 9800105, 9800110, 9800115});
        // The list of transaction numbers of the table the asking form names.
        m["TfrmHelpform"].push_back({9000325, [] { Settings[73] = QStringLiteral("expay"); }});
        return m;
    }();
    return modes;
}

// The modes, besides those above, in which a record form opens to be typed
// into: opened without a Tag, these forms only display.
const std::map<QString, std::vector<Mode>>& typingModes()
{
    static const std::map<QString, std::vector<Mode>> modes = [] {
        std::map<QString, std::vector<Mode>> m;
        m["TfrmBatchdet"] = tags({mod::AddBatches});
        m["TfrmGltrand"] = tags({mod::AddGLTransactions});
        m["TfrmGltrand2"] = tags({2008105});
        m["TfrmArpgldet"] = tags({2008075});
        m["TfrmSalesdet"] = tags({1000905, 1002205, 1003005, 2001005, 2002005});
        m["TfrmSalesd2"] = tags({1000950, 1002255, 1003050, 2001040, 2002040});
        m["TfrmForex"] = tags({1000950, 1002255, 2001040});
        m["TfrmCsndet"] = tags({1002305, 1002405, 2000105, 2000305});
        m["TfrmCsndet2"] = tags({1002345, 1002440, 2000140});
        m["TfrmRctdet"] = tags({1001805});
        m["TfrmRctdet2"] = tags({1001840});
        m["TfrmFormdet"] = tags({2008505});
        m["TfrmWdet"] = tags({2010005});
        m["TfrmWcdet"] = tags({2011005});
        m["TfrmExlimitdet"] = tags({2020005});
        m["TfrmExcdet"] = tags({2021005});
        m["TfrmExcdet2"] = tags({2021050});
        m["TfrmPaymapdet"] = tags({2007105});
        return m;
    }();
    return modes;
}

// Windows (or modes of them, "class:Tag") the test cannot open, and why.
const QString kFromItsList = QStringLiteral(
    "changes or shows the current row of the list its browse window holds open; its adding mode has the same layout");
// A form's modes with those it is typed in: a form laid out for showing a
// record can still clip or cut what it takes while one is entered.
std::vector<Mode> modesWithTyping(const QString& formClass)
{
    const auto it = windowModes().find(formClass);
    std::vector<Mode> modes = it != windowModes().end() ? it->second : std::vector<Mode>{Mode{}};
    if (const auto typing = typingModes().find(formClass); typing != typingModes().end())
        modes.insert(modes.end(), typing->second.begin(), typing->second.end());
    return modes;
}

const std::map<QString, QString> kNotOpened = {
    {QStringLiteral("TfrmArpobdet:1009025"), kFromItsList}, {QStringLiteral("TfrmArpobdet:1009030"), kFromItsList},
    {QStringLiteral("TfrmArpobdet:2001125"), kFromItsList}, {QStringLiteral("TfrmArpobdet:2001130"), kFromItsList},
    {QStringLiteral("TfrmPricedet:1000810"), kFromItsList}, {QStringLiteral("TfrmPricedet:1000815"), kFromItsList},
};

QString withoutMnemonics(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

int textWidth(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

QString name(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QHeaderView* columnHeader(QAbstractItemView* view)
{
    if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->isHeaderHidden() ? nullptr : tree->header();
    if (auto* table = qobject_cast<QTableView*>(view)) {
        return table->horizontalHeader()->isHidden() ? nullptr : table->horizontalHeader();
    }
    return nullptr;
}

// A column of numbers: a number field, or rows that all hold a number (not
// a code of digits: its caption names no code, its values have no leading
// zeros).
bool isNumberColumn(const ui::Grid& grid, int column)
{
    if (db::DatasetModel* dm = grid.datasetModel(); dm && dm->dataSet()) {
        if (db::Field* f = dm->dataSet()->findField(dm->columnFields().value(column))) {
            if (db::isNumberType(f->dataType())) return true;
        }
    }
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9,]*)(\\.[0-9]+)?$"));
    const QAbstractItemModel* m = grid.model();
    if (!m || m->rowCount() == 0) return false;
    if (m->headerData(column, Qt::Horizontal).toString().contains(QStringLiteral("Code"), Qt::CaseInsensitive))
        return false;
    for (int r = 0; r < m->rowCount(); ++r) {
        const QString text = m->index(r, column).data().toString().trimmed();
        if (!number.match(text).hasMatch()) return false;
    }
    return true;
}

// What does not show whole on the page of the window as it stands.
void checkWidgets(QWidget* window, QStringList& problems)
{
    auto report = [&](const QWidget* w, const QString& what, const QString& text, int need, int has) {
        const QString line = QStringLiteral("%1 %2 \"%3\" needs %4 px, has %5").arg(name(w), what, text).arg(need).arg(has);
        if (!problems.contains(line)) problems << line;
    };
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (l->text().isEmpty()) continue;
        const bool plain =
            l->textFormat() == Qt::PlainText || (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(l->text()));
        // A hot key on a label without a buddy shows as a literal "&". Labels
        // the window shows only in other modes or kinds (a clickable label of
        // one document kind) are checked too.
        static const QRegularExpression hotKey(QStringLiteral("(^|[^&])&[^&\\s]"));
        if (plain && !l->buddy() && hotKey.match(l->text()).hasMatch()) {
            const QString line =
                QStringLiteral("%1 label \"%2\" shows its hot-key mark: it has no buddy").arg(name(l), l->text());
            if (!problems.contains(line)) problems << line;
        }
        if (!l->isVisibleTo(window)) continue;
        if (const auto* notice = qobject_cast<const ui::SaveNoticeLine*>(l)) {
            // Its room is kept at a few lines and a longer reason is cut,
            // whole in its hint; what is cut may only be advice after the
            // reason and the field it names (its first sentence).
            const QString first = l->text().section(QStringLiteral(". "), 0, 0);
            if (!notice->shownText().startsWith(first))
                report(l, QStringLiteral("save notice's reason"), first, l->heightForWidth(l->width()), l->height());
            continue;
        }
        if (l->wordWrap()) {
            const int need = l->heightForWidth(l->width());
            if (need > l->height()) report(l, QStringLiteral("wrapped label's height for"), l->text(), need, l->height());
            continue;
        }
        if (!plain) continue;
        const QString text = l->buddy() ? withoutMnemonics(l->text()) : l->text();
        const QFontMetrics fm = l->fontMetrics();
        const int indent = l->indent() >= 0 ? l->indent() : (l->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0);
        const int room = l->contentsRect().width() - 2 * l->margin() - indent;
        if (textWidth(fm, text) > room) report(l, QStringLiteral("label"), text, textWidth(fm, text), room);
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty()) continue;
        const QString text = withoutMnemonics(b->text());
        int need = textWidth(b->fontMetrics(), text);
        int room = b->width() - 4;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        if (!b->icon().isNull()) need += b->iconSize().width() + 4;
        if (qobject_cast<QCheckBox*>(b)) {
            room = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b).width();
        } else if (qobject_cast<QRadioButton*>(b)) {
            room = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b).width();
        } else if (auto* p = qobject_cast<QPushButton*>(b)) {
            room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
            if (p->menu()) need += b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, b);
        } else if (auto* t = qobject_cast<QToolButton*>(b)) {
            if (t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull()) continue;
            if (t->toolButtonStyle() != Qt::ToolButtonTextBesideIcon && !t->icon().isNull())
                need -= b->iconSize().width() + 4;
        }
        if (need > room) report(b, QStringLiteral("button"), text, need, room);
    }
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!e->isVisibleTo(window) || e->text().isEmpty() || e->echoMode() != QLineEdit::Normal) continue;
        if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || qobject_cast<QComboBox*>(e->parentWidget())) continue;
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        int room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).width() - 4 -
                   e->textMargins().left() - e->textMargins().right();
        for (QWidget* inside : e->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (inside->isVisibleTo(e)) room -= inside->width();
        }
        const int need = e->fontMetrics().horizontalAdvance(e->text());
        if (need > room) report(e, QStringLiteral("box"), e->text(), need, room);
    }
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        if (!c->isVisibleTo(window) || c->currentText().isEmpty() || c->isEditable()) continue;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.currentText = c->currentText();
        opt.frame = c->hasFrame();
        const int room =
            c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width() - 4;
        const int need = c->fontMetrics().horizontalAdvance(c->currentText());
        if (need > room) report(c, QStringLiteral("drop-down"), c->currentText(), need, room);
    }
    for (QGroupBox* g : window->findChildren<QGroupBox*>()) {
        if (!g->isVisibleTo(window) || g->title().isEmpty()) continue;
        const QString text = withoutMnemonics(g->title());
        int need = textWidth(g->fontMetrics(), text);
        if (g->isCheckable()) need += g->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
        if (need > g->width() - 16) report(g, QStringLiteral("group"), text, need, g->width() - 16);
    }
    const QRect avail = window->screen()->availableGeometry();
    const bool fillsScreen = window->frameGeometry().width() >= avail.width();
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(window)) continue;
        QHeaderView* h = columnHeader(view);
        if (!h) continue;
        int last = -1;
        for (int v = 0; v < h->count(); ++v) {
            if (!h->isSectionHidden(h->logicalIndex(v))) last = h->logicalIndex(v);
        }
        int columns = 0;
        for (int v = 0; v < h->count(); ++v) {
            const int l = h->logicalIndex(v);
            if (h->isSectionHidden(l)) continue;
            const QString text = h->model()->headerData(l, Qt::Horizontal).toString();
            if (h->sectionSize(l) < h->sectionSizeHint(l))
                report(view, QStringLiteral("column header"), text, h->sectionSizeHint(l), h->sectionSize(l));
            columns += l == last && h->stretchLastSection() ? h->sectionSizeHint(l) : h->sectionSize(l);
        }
        columns = std::max(columns, h->length());
        if (!fillsScreen && (columns > view->viewport()->width() || view->horizontalScrollBar()->maximum() > 0))
            report(view, QStringLiteral("columns"), QString(), columns, view->viewport()->width());
        // The rows it shows: each text whole in its cell, the first letter
        // too (a grid scrolled sideways cuts the start of its first column).
        if (view->horizontalScrollBar()->value() > 0) {
            report(view, QStringLiteral("scrolled sideways by"), QString(), view->horizontalScrollBar()->value(), 0);
        }
        const QAbstractItemModel* shown = view->model();
        auto* tree = qobject_cast<QTreeView*>(view);
        for (int r = 0; shown && r < std::min(shown->rowCount(), 20); ++r) {
            // A group's caption row spans the whole width.
            if ((tree && tree->isFirstColumnSpanned(r, QModelIndex())) || shown->hasChildren(shown->index(r, 0)))
                continue;
            for (int v = 0; v < h->count(); ++v) {
                const int l = h->logicalIndex(v);
                if (h->isSectionHidden(l) || (l == last && h->stretchLastSection())) continue;
                const QModelIndex index = shown->index(r, l);
                const QString text = index.data().toString();
                if (text.isEmpty() || text.contains(QLatin1Char('\n'))) continue;
                QFont font = view->font();
                if (const QVariant f = index.data(Qt::FontRole); f.isValid()) font = f.value<QFont>();
                const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
                int need = QFontMetrics(font).horizontalAdvance(text) + 2 * margin;
                if (l == 0 && tree && tree->rootIsDecorated()) need += tree->indentation();
                if (!index.data(Qt::DecorationRole).isNull() || index.data(Qt::CheckStateRole).isValid()) continue;
                if (need > h->sectionSize(l)) report(view, QStringLiteral("cell"), text, need, h->sectionSize(l));
            }
        }
        auto* grid = qobject_cast<ui::Grid*>(view->parentWidget());
        if (!grid || !grid->model()) continue;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (h->isSectionHidden(c) || !isNumberColumn(*grid, c)) continue;
            if (!(grid->columnAlignment(c) & Qt::AlignRight)) {
                problems << QStringLiteral("%1 number column \"%2\" is not right-aligned")
                                .arg(name(grid), h->model()->headerData(c, Qt::Horizontal).toString());
            }
        }
    }
}

// What of the window does not show whole, page by page; each page is shown
// to Look as it is checked.
QStringList unreadable(QWidget* window, const std::function<void(const QString& page)>& Look)
{
    QStringList problems;
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int title = QFontMetrics(titleFont).horizontalAdvance(window->windowTitle()) + kTitleBarRoom;
    if (title > window->width()) {
        problems << QStringLiteral("caption \"%1\" needs %2 px, the window is %3")
                        .arg(window->windowTitle())
                        .arg(title)
                        .arg(window->width());
    }
    checkWidgets(window, problems);
    Look(QString());
    // Every page of every tab or stack, the pages holding it turned to first.
    for (QStackedWidget* stack : window->findChildren<QStackedWidget*>()) {
        QList<QPair<QStackedWidget*, int>> turned;
        for (QWidget* w = stack; w && w != window; w = w->parentWidget()) {
            auto* outer = qobject_cast<QStackedWidget*>(w->parentWidget());
            if (outer && outer->currentWidget() != w) {
                turned.prepend({outer, outer->currentIndex()});
                outer->setCurrentWidget(w);
            }
        }
        auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
        const int was = stack->currentIndex();
        for (int i = 0; i < stack->count() && stack->isVisibleTo(window); ++i) {
            if ((turned.isEmpty() && i == was) || (tabs && !tabs->isTabVisible(i))) continue;
            stack->setCurrentIndex(i);
            EXPECT_TRUE(testsupport::settle(window));
            checkWidgets(window, problems);
            Look(QStringLiteral("_") + (tabs ? tabs->tabText(i).remove(QLatin1Char('&')).remove(QLatin1Char(' '))
                                             : QString::number(i)));
        }
        stack->setCurrentIndex(was);
        for (const auto& [outer, index] : turned) outer->setCurrentIndex(index);
    }
    problems.removeDuplicates();
    return problems;
}

class ReadableWindowsTest : public CompanyFixture {
protected:
    void SetUp() override
    {
        CompanyFixture::SetUp();
        startDir_ = QDir::currentPath();
        QDir::setCurrent(folder_);  // "tavin.ini" goes here
        CurrentUserRecNo = 1;
        Settings[slot::LogUser] = true;
        RunStructureUpgrade(QStringLiteral("MyData"));  // the columns later versions added
        OpenQueries(QStringLiteral("prefer"), true);    // as the login leaves it
        // A row or two in the lists, so that their columns show what they hold.
        for (const char* statement :
             {"insert into gltype (typeno, \"desc\", srcdoc, shortcode) values ('1', 'Sales', 'INV', 'SL')",
              "insert into gltype (typeno, \"desc\", srcdoc, shortcode) values ('2', 'Purchases', 'PUR', 'PU')",
              "insert into sp (code, name) values ('S1', 'Sam')", "insert into area (code, name) values ('KL', 'Kuala Lumpur')",
              "insert into stokcat (code, name) values ('GEN', 'General Stock')",
              "insert into ardata (arpcode, arpname) values ('D1', 'KEDAI RUNCIT SERI PULAU PINANG')",
              "insert into apdata (arpcode, arpname) values ('C1', 'Creditor One')",
              "insert into stokdat (code, name) values ('A', 'Apples')",
              "insert into glac (glcode, glname, gltype) values ('500-000', 'SALES', 'GL')"})
            sql(QString::fromLatin1(statement));
        // The preferences of a new company.
        if (count(QStringLiteral("prefer")) == 0) sql(QStringLiteral("insert into prefer (currentyear) values (2026)"));
        sql(QStringLiteral("update prefer set emailsvr='mail.example.com', emailname='username', "
                           "emailfrom='Sender Name <sender@example.com>'"));
        ui::windowRegistry().clear();
        RegisterProgramForms(ui::windowRegistry());
        InstallAppFormHooks();
        ui::setAccessCheck([](int) { return true; });
        ui::installWindowFitting();
        ui::installTextBoxLimits(CompanyTableDefs() + ReferenceTableDefs());
    }
    void TearDown() override
    {
        ui::removeWindowFitting();
        ui::removeTextBoxLimits();
        OpenQueries(QStringLiteral("prefer"), false);
        ui::setAccessCheck({});
        AccessDialogHook = nullptr;
        LookupDialogHook = nullptr;
        UnregisterPreviewer();
        ui::windowRegistry().clear();
        QDir::setCurrent(startDir_);
        CompanyFixture::TearDown();
    }

    // Opens the registered window as the program does and checks it as it
    // first shows; false when it did not show.
    bool openAndCheck(const QString& formClass, const Mode& mode, QStringList& problems)
    {
        if (mode.before) mode.before();
        const QString label = formClass + (mode.tag ? QStringLiteral("_%1").arg(*mode.tag) : QString());
        return runAndCheck(label, formClass, [&] { ui::windowRegistry().open({formClass, mode.tag, QString()}); },
                           problems);
    }

    // Runs Open, which shows the window of the form class, checks the window
    // as it first shows and closes it; false when it did not show.
    bool runAndCheck(const QString& label, const QString& formClass, const std::function<void()>& Open,
                     QStringList& problems)
    {
        const QString picture = qEnvironmentVariable("LEDGRO_WINDOW_PICTURES");
        return runAndInspect(formClass, Open, [&](QDialog* d) {
            problems = unreadable(d, [&, d](const QString& page) {
                if (!picture.isEmpty()) d->grab().save(QDir(picture).filePath(label + page + QStringLiteral(".png")));
            });
        });
    }

    // Runs Open, which shows the window of the form class, hands the window
    // as it first shows to Inspect and closes it; false when it did not show.
    bool runAndInspect(const QString& formClass, const std::function<void()>& Open,
                       const std::function<void(QDialog*)>& Inspect)
    {
        QPointer<QDialog> shown;
        ShowWatch watch([&](QDialog* d) {
            if (shown) return;
            shown = d;
            QTimer::singleShot(0, d, [&, d] {
                // The grids lay their rows and scroll bars out on timers.
                EXPECT_TRUE(testsupport::settle(d));
                Inspect(d);
                d->done(QDialog::Rejected);
            });
        });
        bool first = true;
        ui::WindowHookScope hook([&](const ui::WindowRequest& r) -> std::optional<int> {
            if (first && r.formClass == formClass) {
                first = false;
                return std::nullopt;
            }
            return ui::ModalCancel;
        });
        qApp->installEventFilter(&watch);
        Open();
        qApp->removeEventFilter(&watch);
        return !shown.isNull() || watch.seen;
    }

    // Calls back on the first show of a dialog of the program.
    class ShowWatch : public QObject {
    public:
        explicit ShowWatch(std::function<void(QDialog*)> onShow) : onShow_(std::move(onShow)) {}
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && o->isWidgetType()) {
                auto* d = qobject_cast<QDialog*>(o);
                if (d && d->isWindow()) {
                    seen = true;
                    onShow_(d);
                }
            }
            return false;
        }
        bool seen = false;

    private:
        std::function<void(QDialog*)> onShow_;
    };

    QString startDir_;
};

TEST_F(ReadableWindowsTest, EveryWindowShowsItsTextsWholeAndItsNumbersRight)
{
    const QStringList classes = ui::windowRegistry().formClasses();
    ASSERT_FALSE(classes.isEmpty());
    QStringList failures;
    for (const auto& [who, why] : kNotOpened) {
        if (!classes.contains(who.section(QLatin1Char(':'), 0, 0))) failures << who + QStringLiteral(" is listed but not registered");
    }
    for (const QString& formClass : classes) {
        for (const Mode& mode : modesWithTyping(formClass)) {
            const QString who = formClass + (mode.tag ? QStringLiteral(":%1").arg(*mode.tag) : QString());
            if (kNotOpened.count(formClass) || kNotOpened.count(who)) continue;
            prompter_.clear();
            QStringList problems;
            bool opened = false;
            try {
                opened = openAndCheck(formClass, mode, problems);
            } catch (const std::exception& e) {
                failures << who + QStringLiteral(" failed to open: ") + QString::fromUtf8(e.what());
                continue;
            }
            if (!opened) {
                failures << who + QStringLiteral(" did not open; messages: ") + prompter_.messages().join(QStringLiteral(" | "));
                continue;
            }
            for (const QString& p : problems) failures << who + QStringLiteral(": ") + p;
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// Every detail and document form, in its adding and changing modes, and every
// list window whose Save waits on checks of its own: each
// field a blank refuses is marked, and the line under the form then says
// "Save is unavailable: " with the reason and names the field (by the reason
// or by its caption), while no field or button of the form moves. The table
// of forms, fields and lines is printed, to be read.
TEST_F(ReadableWindowsTest, EveryDetailFormSaysWhichFieldAndWhySaveWaitsWithoutMoving)
{
    struct Row {
        QString form, field, notice;
    };
    QVector<Row> table;
    QStringList failures;
    int forms = 0;
    const auto inspect = [&](const QString& who, QDialog* d) {
        auto* form = qobject_cast<ui::DetailForm*>(d);
        if (form && form->mode() == ui::FormMode::Displaying) return;
        auto* notice = d->findChild<QLabel*>(QStringLiteral("lblSaveNotice"));
        // A list window whose Save waits on checks of its own keeps the line
        // too; other windows have no Save that waits.
        if (!form && !notice) return;
        ++forms;
        if (!notice) {
            failures << who + QStringLiteral(": no line for why Save is unavailable");
            return;
        }
        // The fields: a detail form's own, or the boxes a list window's
        // labels name, checked as they are left.
        QList<QWidget*> fields;
        if (form) {
            fields = form->fields();
        } else {
            for (const QLabel* label : d->findChildren<QLabel*>())
                if (qobject_cast<QLineEdit*>(label->buddy())) fields << label->buddy();
        }
        const auto isMarked = [form](QWidget* f) { return form ? form->isMarked(f) : ui::isFieldMarked(f); };
        const auto check = [form](QWidget* f) {
            if (form) form->checkField(f);
            else emit static_cast<QLineEdit*>(f)->editingFinished();
        };
        // Where each control stands in the window.
        const auto places = [d, notice] {
            QMap<QString, QRect> out;
            int i = 0;
            for (QWidget* w : d->findChildren<QWidget*>()) {
                ++i;
                if (w == notice || !w->isVisible() || w->window() != d) continue;
                if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) &&
                    !qobject_cast<QAbstractSpinBox*>(w) && !qobject_cast<QAbstractItemView*>(w))
                    continue;
                out.insert(name(w) + QLatin1Char('#') + QString::number(i), QRect(w->mapTo(d, QPoint()), w->size()));
            }
            return out;
        };
        const QMap<QString, QRect> before = places();
        const QRect noticePlace = notice->geometry();
        bool anyMarked = false;
        for (QWidget* field : fields) {
            auto* edit = qobject_cast<QLineEdit*>(field);
            if (!edit || edit->isReadOnly() || !edit->isEnabled() || isMarked(field)) continue;
            const QString was = edit->text();
            edit->setText(QString());
            check(field);
            if (isMarked(field)) {
                anyMarked = true;
                if (d->layout()) d->layout()->activate();
                QApplication::processEvents();
                const QString shown = notice->toolTip();
                const QString reason = field->toolTip();
                table.push_back({who, name(field), shown});
                if (!notice->isVisible()) failures << who + QLatin1Char('/') + name(field) + QStringLiteral(": marked, no line shows");
                // The line gives the first marked field's reason: this one's
                // unless its check marked another field too.
                if (!shown.startsWith(QStringLiteral("Save is unavailable: ") + reason) && (!form || form->invalidFieldCount() == 1))
                    failures << who + QLatin1Char('/') + name(field) + QStringLiteral(": the line does not give the reason: ") + shown;
                // A reason that names no field gets the field's caption.
                if (reason.startsWith(QStringLiteral("Field ")) && !shown.contains(QStringLiteral(" (")))
                    failures << who + QLatin1Char('/') + name(field) + QStringLiteral(": the line names no field: ") + shown;
                if (places() != before || notice->geometry() != noticePlace)
                    failures << who + QLatin1Char('/') + name(field) + QStringLiteral(": the form moved when the line showed");
            }
            edit->setText(was);
            if (form) form->markField(field, true);
            else check(field);
        }
        if (!anyMarked) table.push_back({who, QStringLiteral("-"), QStringLiteral("(no field refuses a blank)")});
    };
    for (const QString& formClass : ui::windowRegistry().formClasses()) {
        const auto it = windowModes().find(formClass);
        const std::vector<Mode> modes = it != windowModes().end() ? it->second : std::vector<Mode>{Mode{}};
        for (const Mode& mode : modes) {
            const QString who = formClass + (mode.tag ? QStringLiteral(":%1").arg(*mode.tag) : QString());
            if (kNotOpened.count(formClass) || kNotOpened.count(who)) continue;
            if (mode.before) mode.before();
            try {
                runAndInspect(formClass, [&] { ui::windowRegistry().open({formClass, mode.tag, QString()}); },
                              [&](QDialog* d) { inspect(who, d); });
            } catch (const std::exception& e) {
                failures << who + QStringLiteral(" failed to open: ") + QString::fromUtf8(e.what());
            }
        }
    }
    QString printed;
    for (const Row& r : table) printed += r.form + QStringLiteral(" | ") + r.field + QStringLiteral(" | ") + r.notice + QLatin1Char('\n');
    std::printf("%s", printed.toUtf8().constData());
    EXPECT_GT(forms, 20);
    // The opening-balance lists save from a list window, not a detail form.
    for (const char* list : {"TfrmGlob", "TfrmStkob"})
        EXPECT_TRUE(std::any_of(table.cbegin(), table.cend(), [list](const Row& r) { return r.form == QLatin1String(list); }))
            << list;
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// Windows that a window opens itself rather than through the registry, in
// their modes, with what they are given to show.
TEST_F(ReadableWindowsTest, WindowsOpenedByOtherWindowsAlike)
{
    QVector<ShipAddress> addresses(1);
    addresses[0].shipcode = QStringLiteral("HQ");
    addresses[0].shipdesc = QStringLiteral("Head Office");
    const QString debtor = QStringLiteral("KEDAI RUNCIT SERI PULAU PINANG");
    const struct {
        int tag;
        int current;
    } shipModes[] = {{mod::AddShippingAddresses, -1}, {mod::ChangeShippingAddresses, 0}, {mod::DisplayShippingAddresses, 0}};
    QStringList failures;
    for (const auto& m : shipModes) {
        QStringList problems;
        const QString who = QStringLiteral("TfrmShipdet:%1").arg(m.tag);
        const bool opened = runAndCheck(QStringLiteral("TfrmShipdet_%1").arg(m.tag), QStringLiteral("TfrmShipdet"), [&] {
            TfrmShipdet form(m.tag, addresses, m.current, debtor);
            form.exec();
        }, problems);
        if (!opened) failures << who + QStringLiteral(" did not open");
        for (const QString& p : problems) failures << who + QStringLiteral(": ") + p;
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// The text boxes of record forms saved into no field of the form's tables:
// form class and box, and what the box holds instead.
const std::map<std::pair<QString, QString>, QString> kBoxesSavedNowhere = {
    {{"TfrmAcatdet", "edtAssetcode"}, "a GL code, saved as its record"},
    {{"TfrmAcatdet", "edtDepncode"}, "a GL code, saved as its record"},
    {{"TfrmAcatdet", "edtProvcode"}, "a GL code, saved as its record"},
    {{"TfrmAllochq", "edtStart"}, "the first cheque number to allocate"},
    {{"TfrmAllochq", "edtEnd"}, "the last cheque number to allocate"},
    {{"TfrmArpobdet", "edtArpcode"}, "a party's code, saved as its record"},
    {{"TfrmCwbank", "edtGlcode"}, "a GL code, saved as its record"},
    {{"TfrmCwbank", "edtRange1"}, "the first cheque number to allocate"},
    {{"TfrmCwbank", "edtRange2"}, "the last cheque number to allocate"},
    {{"TfrmGlobdet", "edtAmt"}, "an amount, saved as the debit or the credit"},
    {{"TfrmGlobdet", "edtGlcode"}, "a GL code, saved as its record"},
    {{"TfrmPrefer", "edtEmailsmtpport"}, "the mail server's port, a number"},
    {{"TfrmPricedet", "edtArpcode"}, "a party's code, saved as its record"},
    {{"TfrmPricedet", "edtArpspcode"}, "a party's code, saved as its record"},
    {{"TfrmPricedet", "edtCode"}, "a stock item's code, saved as its record"},
    {{"TfrmStkobdet", "edtCode"}, "a stock item's code, saved as its record"},
    {{"TfrmStockdet", "edtGstcode"}, "a tax code, saved as its record"},
    {{"TfrmStockdet", "edtPurtaxcode"}, "a tax code, saved as its record"},
    {{"TfrmStockdet", "edtSalecode"}, "a GL code, saved as its record"},
    {{"TfrmStockdet", "edtPurcode"}, "a GL code, saved as its record"},
    {{"TfrmTaxdet", "edtGlcode"}, "a GL code, saved as its record"},
    {{"TfrmUserdet", "edtNewpass"}, "a new password, kept as its hash"},
    {{"TfrmUserdet", "edtVerifypass"}, "the new password again, to compare"},
    {{"TfrmArpgldet", "edtArpcode"}, "a party's code, saved as its record"},
    {{"TfrmCsndet", "edtArpcode"}, "a party's code, saved as its record"},
    {{"TfrmCsndet2", "edtCode"}, "a stock item's code, saved as its record"},
    {{"TfrmCsndet2", "edtCsnno"}, "a consignment's number, saved as its record"},
    {{"TfrmExcdet", "edtEmpcode"}, "an employee's code, saved as its record"},
    {{"TfrmExcdet", "edtPayglcode"}, "a GL code, saved as its record"},
    {{"TfrmExcdet2", "edtGlcode"}, "a GL code, saved as its record"},
    {{"TfrmExcdet2", "edtTaxcode"}, "a tax code, saved as its record"},
    {{"TfrmExlimitdet", "edtEmpcode"}, "an employee's code, saved as its record"},
    {{"TfrmExlimitdet", "edtGlcode"}, "a GL code, saved as its record"},
    {{"TfrmForex", "edtCntrycode"}, "a country's code, saved as its record"},
    {{"TfrmForex", "edtCurcode"}, "a currency's code, saved as its record"},
    {{"TfrmGltrand", "edtGlcode"}, "a GL code, saved as its record"},
    {{"TfrmGltrand2", "edtGlcode"}, "a GL code, saved as its record"},
    {{"TfrmGltrand2", "edtTaxcode"}, "a tax code, saved as its record"},
    {{"TfrmPaymapdet", "edtEmpcode"}, "an employee's code, saved as its record"},
    {{"TfrmPaymapdet", "edtIdcode"}, "an ID code, saved as its record"},
    {{"TfrmRctdet", "edtArpcode"}, "a party's code, saved as its record"},
    {{"TfrmRctdet2", "edtInvno"}, "a stock item's code, saved as its record"},
    {{"TfrmRctdet2", "edtInvamt"}, "a quantity, saved as qty"},
    {{"TfrmRctdet2", "edtDiscamt"}, "an amount, saved as unitamt"},
    {{"TfrmSalesd2", "edtArpcode"}, "a party's code, saved as its record"},
    {{"TfrmSalesd2", "edtCode"}, "a stock item's code, saved as its record"},
    {{"TfrmSalesd2", "edtGlcode"}, "a GL code, saved as its record"},
    {{"TfrmSalesd2", "edtTaxcode"}, "a tax code, saved as its record"},
    {{"TfrmSalesd2", "edtGross"}, "an amount, saved as grossamt"},
    {{"TfrmSalesdet", "edtArpcode"}, "a party's code, saved as its record"},
    {{"TfrmWcdet", "edtStkcode"}, "a stock item's code, saved as its record"},
    {{"TfrmWcdet", "edtWno"}, "a warranty's number, saved as its record"},
    {{"TfrmWdet", "edtArpcode"}, "a party's code, saved as its record"},
    {{"TfrmWdet", "edtStkcode"}, "a stock item's code, saved as its record"},
    {{"TfrmWdet", "edtStkcode2"}, "a stock item's code, saved as its record"},
};

// Every registered record form in each of its modes, under the program's
// rule for text boxes: a box named after a text field ("edt" and the field's
// name) takes no more characters than its field in one of the tables its own
// form saves into keeps, so that a save never has to cut what was typed. A
// box tied to no table of its form fails, unless kBoxesSavedNowhere says
// what it holds instead. The table of boxes, fields and limits is printed,
// to be read.
TEST_F(ReadableWindowsTest, EveryTextBoxTakesNoMoreThanItsOwnFormsTableKeeps)
{
    std::map<QString, db::TableDef> defs;
    for (const db::TableDef& def : CompanyTableDefs() + ReferenceTableDefs()) defs[def.name.toLower()] = def;
    // Whether a box is named after a number or a date of the form's tables:
    // a number is never cut.
    const auto savedAsNoText = [&](const QStringList& own, const QString& boxName) {
        for (const QString& t : own) {
            const auto def = defs.find(t);
            const db::FieldDef* f = def == defs.end() ? nullptr : def->second.findField(boxName.mid(3));
            if (f && f->type != db::FieldType::String) return true;
        }
        return false;
    };
    QStringList table, failures;
    int boxes = 0;
    int forms = 0;
    const auto inspect = [&](const QString& who, const QString& formClass, QDialog* d) {
        // Record forms; a dialog's boxes (a file's path, a range of codes)
        // are saved into no field.
        auto* form = qobject_cast<ui::DetailForm*>(d);
        if (!form) return;
        ++forms;
        QStringList own;
        for (const QString& t : form->recordTables()) own << t.toLower();
        for (QLineEdit* box : d->findChildren<QLineEdit*>()) {
            const QString boxName = box->objectName();
            // A box hidden (not merely on another page) or read-only takes
            // nothing from the user.
            bool hidden = false;
            for (QWidget* w = box; w && w != d && !hidden; w = w->parentWidget())
                hidden = w->isHidden() && !qobject_cast<QStackedWidget*>(w->parentWidget());
            if (!boxName.startsWith(QLatin1String("edt")) || box->isReadOnly() || hidden) continue;
            const QString field = ui::boxField(box);
            const int size = ui::boxFieldSize(box);
            if (field.isEmpty()) {
                if (savedAsNoText(own, boxName)) continue;
                const auto nowhere = kBoxesSavedNowhere.find({formClass, boxName});
                if (nowhere != kBoxesSavedNowhere.end()) {
                    table << QStringLiteral("%1 | %2 | saved nowhere: %3 | %4").arg(who, boxName, nowhere->second).arg(box->maxLength());
                } else {
                    failures << QStringLiteral("%1/%2 is tied to no field of its form's tables (%3)")
                                    .arg(who, boxName, own.join(QStringLiteral(", ")));
                }
                continue;
            }
            ++boxes;
            table << QStringLiteral("%1 | %2 | %3(%4) | %5").arg(who, boxName, field).arg(size).arg(box->maxLength());
            if (!own.contains(field.section(QLatin1Char('.'), 0, 0).toLower()))
                failures << QStringLiteral("%1/%2 is tied to %3, not a table of its form (%4)")
                                .arg(who, boxName, field, own.join(QStringLiteral(", ")));
            if (box->maxLength() > size)
                failures << QStringLiteral("%1/%2 takes %3 characters; %4 keeps %5").arg(who, boxName).arg(box->maxLength()).arg(field).arg(size);
        }
    };
    for (const QString& formClass : ui::windowRegistry().formClasses()) {
        for (const Mode& mode : modesWithTyping(formClass)) {
            const QString who = formClass + (mode.tag ? QStringLiteral(":%1").arg(*mode.tag) : QString());
            if (kNotOpened.count(formClass) || kNotOpened.count(who)) continue;
            if (mode.before) mode.before();
            try {
                runAndInspect(formClass, [&] { ui::windowRegistry().open({formClass, mode.tag, QString()}); },
                              [&](QDialog* d) { inspect(who, formClass, d); });
            } catch (const std::exception& e) {
                failures << who + QStringLiteral(" failed to open: ") + QString::fromUtf8(e.what());
            }
        }
    }
    std::printf("%s\n", table.join(QLatin1Char('\n')).toUtf8().constData());
    EXPECT_GT(forms, 20);
    EXPECT_GT(boxes, 50);
    EXPECT_TRUE(table.contains(QStringLiteral("TfrmPrefer | edtCoadd1 | prefer.coadd1(50) | 50"))) << table.join('\n').toStdString();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
