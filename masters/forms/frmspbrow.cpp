/*
 * Browse window for one code table, chosen by Tag through CodeTableForTag, which supplies the
 * caption, the module code of each button, the detail form, the queries and the grid columns.
 * Set-up waits for the first show. It opens the table's queries, then browses either a PagedList
 * built from the browse statement (debtors, creditors, stock) or the table's shared query. The
 * button handlers open the detail or search window and then reposition the list from values the
 * other window leaves in Settings. tearDown undoes set-up once, from done or from the destructor.
 */
#include "masters/forms/frmspbrow.h"

#include "core/dtaqry3.h"
#include "core/gltypes.h"
#include "core/globals.h"
#include "core/modulecodes.h"
#include "masters/forms/formhelp.h"
#include "platform/db/pagedlist.h"
#include "platform/db/query.h"
#include "platform/ui/prompter.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/grid.h"
#include "services/defaultrows.h"
#include "services/lookups.h"
#include "services/moduleaccess.h"
#include "services/opentables.h"
#include "services/statements.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>

using Op = ui::BrowseForm::Operation;

TfrmSpbrow::TfrmSpbrow(int Tag, QWidget* parent) : ui::BrowseForm(parent), tag_(Tag)
{
    setObjectName(QStringLiteral("frmSpbrow"));
    info_ = CodeTableForTag(Tag);
    resize(560, 420);

    grpNames_ = new QGroupBox(QStringLiteral("Names"), this);
    grpNames_->setObjectName(QStringLiteral("grpNames"));
    auto* names = new QFormLayout(grpNames_);
    auto ro = [this, names](const char* name, const char* label) {
        auto* e = new QLineEdit(grpNames_);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        names->addRow(QString::fromLatin1(label), e);
        return e;
    };
    edtLocname_ = ro("edtLocname", "Location:");
    edtBusiname_ = ro("edtBusiname", "Business:");
    edtSpname_ = ro("edtSpname", "Salesman:");
    edtIndname_ = ro("edtIndname", "Industry:");
    gridColumn()->addWidget(grpNames_);
    grpNames_->hide();

    lblValerror_ = new QLabel(this);
    lblValerror_->setObjectName(QStringLiteral("lblValerror"));
    QFont bold = lblValerror_->font();
    bold.setBold(true);
    lblValerror_->setFont(bold);
    gridColumn()->addWidget(lblValerror_);
    lblValerror_->hide();

    setAccessCheck([this](int code) { return accessFor(code); });
    // With no table info for the Tag, the window has its widgets but no operations, and setUp
    // returns at once.
    if (!info_) return;
    setWindowTitle(info_->caption);

    setOperation(Op::Add, info_->addCode, [this](int c) { cmdAddChangeDisplay(c, Op::Add); });
    setOperation(Op::Change, info_->changeCode, [this](int c) { cmdAddChangeDisplay(c, Op::Change); });
    // Display, add-from and search are offered only when their module code is nonzero.
    if (info_->displayCode != 0)
        setOperation(Op::Display, info_->displayCode, [this](int c) { cmdAddChangeDisplay(c, Op::Display); });
    setOperation(Op::Delete, info_->deleteCode, [this](int) { cmdDeleteClick(); });
    if (info_->addFromCode != 0) setOperation(Op::AddFrom, info_->addFromCode, [this](int) { cmdAddFromClick(); });
    if (info_->searchCode != 0) {
        // Search takes the place of the list button.
        setOperation(Op::List, info_->searchCode, [this](int) { cmdSearchClick(); });
        button(Op::List)->setText(QStringLiteral("Searc&h"));
        button(Op::List)->setObjectName(QStringLiteral("cmdSearch"));
    }
    // Only the debtor table shows the names panel, and at a larger window size.
    if (info_->table == QLatin1String("ardata")) {
        grpNames_->show();
        resize(780, 520);
    }
    if (info_->table == QLatin1String("stokdat") || info_->table == QLatin1String("taxcode")) lblValerror_->show();
}

TfrmSpbrow::~TfrmSpbrow() { tearDown(); }

// Serves as the access check for every button. For delete, it first refuses a row that is in use,
// or whose in-use check threw, before CheckModuleAccess is asked.
bool TfrmSpbrow::accessFor(int ModuleCode)
{
    // An unused row is checked before the right to delete it is asked for.
    if (info_ && ModuleCode == info_->deleteCode) {
        const int record = static_cast<int>(currentRecord());
        bool inUse = false;
        try {
            inUse = IsRecordInUse(record, info_->table);
        } catch (...) {
            ShowSaveFailure(std::current_exception(), QStringLiteral("IsRecordInUse"),
                            QString::fromLatin1(DeleteFailedMessage));
            return false;
        }
        if (inUse) {
            ui::showWarning(InUseMessage(*info_));
            return false;
        }
    }
    return CheckModuleAccess(ModuleCode);
}

void TfrmSpbrow::showEvent(QShowEvent* event)
{
    ui::BrowseForm::showEvent(event);
    // shown_ also tells tearDown whether set-up ever ran.
    if (!shown_) {
        shown_ = true;
        setUp();
    }
}

void TfrmSpbrow::setUp()
{
    if (!info_) return;
    // Debtors, creditors and stock items can be many: their list is read a
    // page at a time, and the detail windows work on it (the shared query
    // of the table is then not read at all).
    const bool paged = info_->table == QLatin1String("ardata") || info_->table == QLatin1String("apdata") ||
                       info_->table == QLatin1String("stokdat");
    openedQueries_ = info_->queries;
    // The paged table is dropped from the queries to open, so its shared query is never opened
    // here.
    if (paged) openedQueries_.removeAll(info_->table);
    OpenQueryList(openedQueries_, true);
    // The shared query's name is "qry" plus the table name with a capital first letter; for
    // example, stokdat gives qryStokdat.
    shared_ = dtaQry3 ? dtaQry3->FindQuery(QStringLiteral("qry") + info_->table.left(1).toUpper() + info_->table.mid(1))
                      : nullptr;
    // Without a shared query nothing is browsed; the queries opened above stay in openedQueries_
    // for tearDown to close.
    if (!shared_) return;
    if (paged) {
        // The browse statement without its order, which the list takes
        // by result column.
        QString select = info_->querySql.trimmed();
        QString order = QStringLiteral("record");
        // Trace: "select s.code, s.name from stokdat s order by s.code, s.name" gives the order
        // "code;name" and the select without its last order-by clause. A column without a dot is
        // kept whole, because indexOf returns -1; with no order by, the list is ordered by record.
        const int at = static_cast<int>(select.lastIndexOf(QLatin1String("order by"), -1, Qt::CaseInsensitive));
        if (at >= 0) {
            QStringList fields;
            for (QString f : select.mid(at + 8).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                f = f.trimmed();
                fields << f.mid(f.indexOf(QLatin1Char('.')) + 1);
            }
            order = fields.join(QLatin1Char(';'));
            select = select.left(at).trimmed();
        }
        paged_ = std::make_unique<db::PagedList>(shared_->databaseName(), select);
        paged_->setOrder(order);
        try {
            // The rows an empty table is given when its list opens (the first
            // debtor or creditor, the non-stock item), asked of one row.
            db::Query probe(shared_->databaseName(), QStringLiteral("select * from ") + info_->table + QStringLiteral(" top 1"));
            probe.open();
            SetQueryDefaults(info_->table, probe);
            paged_->open();
        } catch (const std::exception&) {
            // On failure the paged list is freed and query_ is not set, so the grid stays without
            // data.
            paged_.reset();
            ui::showWarning(QStringLiteral("One or more tables could not opened. Please contact technical support."));
            return;
        }
        query_ = paged_.get();
        // tearDown clears this entry again before the paged list is freed.
        masterforms::setShownList(info_->table, query_);
    } else {
        if (info_->table == QLatin1String("ardata")) {
            savedSql_ = shared_->sqlText();
            shared_->setSqlText(info_->querySql);
        }
        try {
            // A shared query that is already open is used as it stands, not reopened.
            if (!shared_->active()) shared_->open();
        } catch (const std::exception&) {
            ui::showWarning(QStringLiteral("One or more tables could not opened. Please contact technical support."));
            return;
        }
        query_ = shared_;
    }
    setDataSet(query_, info_->columns, info_->headers);
    ui::Grid* g = grid();
    const QString t = info_->table;
    if (t == QLatin1String("gltype")) {
        g->setColumnWidth(0, 70);
        g->setColumnWidth(1, 60);
        g->setColumnWidth(2, 240);
        g->setColumnWidth(3, 70);
        g->setColumnAlignment(0, Qt::AlignRight);  // the type's number, kept as text
    } else if (t == QLatin1String("stokdat")) {
        g->setColumnWidth(0, 120);
        g->setColumnWidth(1, 240);
        g->setColumnWidth(2, 50);
        g->setColumnWidth(3, 50);
    } else if (t == QLatin1String("taxcode")) {
        g->setColumnWidth(0, 50);
        g->setColumnWidth(1, 70);
    } else if (t == QLatin1String("ardata")) {
        g->setColumnWidth(0, 80);
        g->setColumnWidth(1, 230);
        for (int c = 2; c < 6; ++c) g->setColumnWidth(c, 75);
    } else {
        g->setColumnWidth(0, 110);
    }
    if (t == QLatin1String("stokdat") || t == QLatin1String("taxcode")) {
        const bool tax = t == QLatin1String("taxcode");
        // A non-empty valerror paints the row yellow on black. Otherwise, for tax codes, a type
        // starting with 'P' is bold in the even/odd style. The columns are looked up on each call,
        // so a query lacking them simply gets no style.
        g->setRowStyle([this, tax](int row) -> QString {
            const db::Row r = query_->recordAt(row);
            db::Field* ve = query_->findField(QStringLiteral("valerror"));
            if (ve && !r.value(ve->index()).toString().isEmpty()) return QStringLiteral("YellowOnBlack");
            db::Field* type = query_->findField(QStringLiteral("type"));
            if (tax && type && r.value(type->index()).toString().startsWith(QLatin1Char('P')))
                return row % 2 == 0 ? QStringLiteral("cxStyleEvenBold") : QStringLiteral("cxStyleOddBold");
            return {};
        });
    }
    // Any data change other than Destroyed refreshes the names panel and the error label.
    listener_ = query_->addListener([this](db::DataChange change, int) {
        if (change != db::DataChange::Destroyed) showCurrent();
    });
    // DataChanged starts false here and is set by a delete; tearDown reads it for the GL types
    // window.
    Settings[slot::DataChanged] = false;
    query_->first();
    showCurrent();
    grid()->view()->setFocus();
}

void TfrmSpbrow::showCurrent()
{
    if (!query_ || !query_->active()) return;
    auto text = [this](const char* f) {
        db::Field* field = query_->findField(QString::fromLatin1(f));
        return field && !query_->isEmpty() ? field->asString() : QString();
    };
    // Debtor names are filled even while the panel is not yet visible.
    if (grpNames_->isVisible() || (info_ && info_->table == QLatin1String("ardata"))) {
        edtLocname_->setText(text("locname"));
        edtBusiname_->setText(text("businame"));
        edtSpname_->setText(text("spname"));
        edtIndname_->setText(text("indname"));
    }
    if (!lblValerror_->isHidden()) lblValerror_->setText(text("valerror"));
}

void TfrmSpbrow::cmdAddChangeDisplay(int ModuleCode, Op)
{
    const qint64 was = currentRecord();
    // SavedRecNo is zeroed first, so a value above 0 afterwards means the detail window saved a
    // row. The list is then refreshed onto that row; otherwise the cursor returns to the record it
    // was on.
    Settings[slot::SavedRecNo] = 0;
    const bool area = info_->detailForm == QLatin1String("TfrmAreadet");
    // CodeTableModule carries this window's Tag to the area detail form and is reset to 0 once
    // OpenWindow returns.
    if (area) CodeTableModule = tag_;
    ui::OpenWindow(info_->detailForm, ModuleCode);
    if (area) CodeTableModule = 0;
    const qint64 saved = Settings[slot::SavedRecNo].toLongLong();
    if (saved > 0) {
        refreshTo(saved);
    } else if (was > 0 && query_) {
        query_->locate(QStringLiteral("record"), was);
    }
    showCurrent();
}

void TfrmSpbrow::cmdAddFromClick()
{
    const qint64 was = currentRecord();
    Settings[slot::SavedRecNo] = 0;
    ui::OpenWindow(QStringLiteral("TfrmStockdet"), info_->addFromCode);
    const qint64 saved = Settings[slot::SavedRecNo].toLongLong();
    if (saved > 0) refreshTo(saved);
    else if (was > 0) query_->locate(QStringLiteral("record"), was);
    showCurrent();
}

void TfrmSpbrow::cmdSearchClick()
{
    ui::OpenWindow(QStringLiteral("TfrmSrchbcode"), info_->searchCode);
    // The search window leaves the chosen stock code in BarcodeStockCode; an empty code leaves the
    // cursor where it was.
    const QString code = Settings[slot::BarcodeStockCode].toString();
    if (!code.isEmpty() && query_) query_->locate(QStringLiteral("code"), code);
    showCurrent();
}

void TfrmSpbrow::cmdDeleteClick()
{
    const int record = static_cast<int>(currentRecord());
    // An empty list, or one with no current record, has nothing to delete.
    if (record <= 0) return;
    if (!ui::askYesNo(DeleteQuestion(*info_), false, QStringLiteral("Confirm"))) return;
    SaveResult deleted;
    {
        // The busy cursor lives only for the delete itself, so any error below is shown with the
        // normal cursor.
        svc::BusyCursor busy;
        deleted = DeleteCodeTableRow(*info_, record);
    }
    if (!deleted.saved()) {
        ShowSaveResult(deleted, QString::fromLatin1(DeleteFailedMessage));
        return;
    }
    // This flag is what makes tearDown reload GL type codes.
    Settings[slot::DataChanged] = true;
    // The row leaves the list; the cursor goes to the row after it.
    query_->disableControls();
    query_->refresh();
    query_->enableControls();
    showCurrent();
}

void TfrmSpbrow::done(int result)
{
    // done and the destructor both call tearDown; closed_ makes the second call do nothing.
    tearDown();
    ui::BrowseForm::done(result);
}

void TfrmSpbrow::tearDown()
{
    // Nothing is undone when set-up never ran or there is no table info.
    if (closed_ || !shown_ || !info_) return;
    closed_ = true;
    if (tag_ == mod::ManageGLTransactionTypes && Settings[slot::DataChanged].toBool()) {
        try {
            // A failed reload of GL type codes is ignored so that closing still finishes.
            LoadGLTypeCodes();
        } catch (const std::exception&) {
        }
    }
    Settings[slot::DataChanged] = false;
    // The listener and the grid let go of query_ before the paged list behind it is freed.
    if (query_ && listener_) query_->removeListener(listener_);
    setDataSet(nullptr);
    if (paged_) {
        masterforms::setShownList(info_->table, nullptr);
        paged_.reset();
        query_ = nullptr;
    }
    OpenQueryList(openedQueries_, false);
    // Restores the statement swapped in for debtors; savedSql_ is empty unless that swap happened.
    if (shared_ && !savedSql_.isEmpty()) shared_->setSqlText(savedSql_);
}
