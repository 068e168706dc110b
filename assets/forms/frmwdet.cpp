/*
 * Edits one warranty and its limits in a two-page window: the details page holds the warranty's
 * fields, and the limits page holds a grid of limits plus a group of fields for the one limit
 * being added or changed. load reads the warranty and wperiod rows into data_ and pushes them into
 * the widgets. The limit buttons take a working copy in data_.limits through addLimit or
 * changeLimit and then endLimitEdit, with editing_ holding the index being edited or -1.
 * cmdOKClick collects the widgets back into data_ and passes it, with the row as first read, to
 * SaveWarranty. The limit group's title also records whether the edited limit is new.
 */
#include "assets/forms/frmwdet.h"

#include "core/dtamod.h"
#include "core/globals.h"
#include "core/literal.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "platform/db/error.h"
#include "platform/ui/access.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/grid.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "services/companydata.h"
#include "services/saveoutcome.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

namespace {

// Runs an action for one key pressed (without modifiers) in a widget.
class KeyAction : public QObject {
public:
    // The parent owns the filter, so parenting it to the widget it watches, as is done for the
    // grid view below, ends its life with that widget.
    KeyAction(QObject* parent, int Key, std::function<void()> Action)
        : QObject(parent), key_(Key), action_(std::move(Action))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(event);
            // Only an exact key with no modifier is taken, so Shift+Delete, or Delete on the
            // keypad (which Qt reports with the keypad modifier), passes through.
            if (k->key() == key_ && k->modifiers() == Qt::NoModifier) {
                // Returning true consumes the key, so the watched widget never sees it.
                action_();
                return true;
            }
        }
        // Every other event goes on to the watched object as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    int key_;
    std::function<void()> action_;
};
// The first two are the Tag values that pick the mode in the constructor; the limit codes are
// checked with ui::checkAccess before a limit is added, changed or deleted.
constexpr int AddCode = mod::AddWarranties, ChangeCode = mod::ChangeWarranties;
constexpr int AddLimit = mod::AddWarrantyLimits, ChangeLimit = mod::ChangeWarrantyLimits,
              DeleteLimit = mod::DeleteWarrantyLimits;
// Title of the limit group while no limit is edited; load and endLimitEdit restore it.
const char* IdleCaption = "Data (Click Add Or Change To Access)";

// Builds a named line edit whose maximum length caps what can be typed.
QLineEdit* lineEdit(QWidget* parent, const char* name, int length)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(length);
    return e;
}

// Runs a one-value query with the code bound as cCode; it fills the name and unit labels and the
// names in the limit grid.
QString textOf(const char* Sql, const QString& Code) { return cdata::scalar(S(Sql), {{S("cCode"), Code}}).toString(); }
// Runs a one-value query with a record number bound as nRecord, turning a warranty's stored record
// links back into codes.
QString codeOf(const char* Sql, const QVariant& Record)
{
    return cdata::scalar(S(Sql), {{S("nRecord"), Record}}).toString();
}
}  // namespace

TfrmWdet::TfrmWdet(int Tag, QWidget* parent) : ui::DetailForm(parent)
{
    setObjectName(S("frmWdet"));
    setTitle(S("Warranty Data"));
    // For example, a Tag equal to mod::ChangeWarranties gives Changing, and a Tag matching neither
    // code gives a read-only display.
    const ui::FormMode mode = Tag == AddCode      ? ui::FormMode::Adding
                              : Tag == ChangeCode ? ui::FormMode::Changing
                                                  : ui::FormMode::Displaying;
    pages = new QTabWidget(this);
    auto* details = new QWidget(pages);
    edtWno = lineEdit(details, "edtWno", 30);
    edtWno->setMaximumWidth(220);
    edtArpcode = ui::LookupCodeEdit(details, "edtArpcode", 9800000, 160);
    lblArpname = new ui::NameLabel(details, 220);
    edtStkcode = ui::LookupCodeEdit(details, "edtStkcode", 9800100, 160);
    lblStkname = new ui::NameLabel(details, 220);
    datPdate = new ui::DateEdit(details);
    datPdate->setMaximumWidth(140);
    datEnddate = new ui::DateEdit(details);
    datEnddate->setMaximumWidth(140);
    edtInvoice = lineEdit(details, "edtInvoice", 15);
    edtInvoice->setMaximumWidth(160);
    edtAddref = lineEdit(details, "edtAddref", 20);
    edtAddref->setMaximumWidth(180);
    edtPcost = new ui::MoneyEdit(details);
    edtPcost->setMaximumWidth(140);
    edtDealer = lineEdit(details, "edtDealer", 50);
    edtLocation = lineEdit(details, "edtLocation", 50);
    edtSerialno = lineEdit(details, "edtSerialno", 30);
    edtSerialno->setMaximumWidth(220);
    chkLocked = new QCheckBox(S("Loc&ked"), details);
    auto* f = new QFormLayout(details);
    auto label = [](QWidget* p, const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), p);
        l->setBuddy(buddy);
        return l;
    };
    auto row = [](QWidget* a, QWidget* b) {
        auto* h = new QHBoxLayout;
        h->addWidget(a);
        h->addWidget(b, 1);
        return h;
    };
    f->addRow(label(details, "&Reference No.:", edtWno), edtWno);
    f->addRow(label(details, "&Debtor's Code (F2):", edtArpcode), row(edtArpcode, lblArpname));
    f->addRow(label(details, "&Stock Code (F2):", edtStkcode), row(edtStkcode, lblStkname));
    f->addRow(label(details, "&Purchase Date:", datPdate), datPdate);
    f->addRow(label(details, "End Da&te:", datEnddate), datEnddate);
    f->addRow(label(details, "Inv&oice No.:", edtInvoice), edtInvoice);
    f->addRow(label(details, "&Add. Ref.:", edtAddref), edtAddref);
    f->addRow(label(details, "Puchase &Cost:", edtPcost), edtPcost);
    f->addRow(label(details, "Purchase &From:", edtDealer), edtDealer);
    f->addRow(label(details, "&Location:", edtLocation), edtLocation);
    f->addRow(label(details, "S&erial No.:", edtSerialno), edtSerialno);
    f->addRow(QString(), chkLocked);
    pages->addTab(details, S("Details"));

    auto* limitsPage = new QWidget(pages);
    lblWno = new QLabel(limitsPage);
    // Four columns, matching the four cells refreshLimits appends for each limit.
    model_ = new QStandardItemModel(0, 4, this);
    model_->setHorizontalHeaderLabels({S("Stock Name"), S("Max. Qty."), S("Unit Cost"), S("End Date")});
    grdLimits = new ui::Grid(limitsPage);
    grdLimits->setObjectName(S("grdLimits"));
    grdLimits->setModel(model_);
    // The page opens hidden, so the window is not widened for this grid:
    // the names give up the room its figures take.
    grdLimits->setColumnWidth(0, 180);
    grdLimits->setColumnWidth(1, 90);
    grdLimits->setColumnWidth(2, 100);
    grdLimits->setColumnWidth(3, 100);
    // The two figure columns use the same mask refreshLimits formats with, so 1234.5 shows as
    // 1,234.50.
    for (int c : {1, 2}) grdLimits->setFigureColumn(c, S("###,##0.00"));
    grdLimits->setColumnAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    grdLimits->setColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    grdLimits->setMinimumHeight(120);
    // Rows whose limit carries the error flag are drawn in the highlight style; the bounds check
    // keeps a row index outside data_.limits from being read.
    grdLimits->setRowStyle([this](int r) {
        return r >= 0 && r < data_.limits.size() && data_.limits[r].error ? S("YellowOnBlack") : QString();
    });
    cmdAdd = new QPushButton(S("&Add"), limitsPage);
    cmdChange = new QPushButton(S("&Change"), limitsPage);
    cmdDelete = new QPushButton(S("De&lete"), limitsPage);
    grpData = new QGroupBox(S(IdleCaption), limitsPage);
    edtStkcode2 = ui::LookupCodeEdit(grpData, "edtStkcode2", 9800100, 160);
    lblStkname2 = new ui::NameLabel(grpData, 200);
    lblUom2 = new QLabel(grpData);
    edtMaxqty = new ui::NumberEdit(grpData, 2);
    edtMaxqty->setMaximumWidth(140);
    edtUnitcost = new ui::MoneyEdit(grpData);
    edtUnitcost->setMaximumWidth(140);
    datEnddate2 = new ui::DateEdit(grpData);
    datEnddate2->setMaximumWidth(140);
    memRemarks = new QPlainTextEdit(grpData);
    memRemarks->setMaximumHeight(50);
    auto* g = new QFormLayout(grpData);
    auto* stk2 = row(edtStkcode2, lblStkname2);
    stk2->addWidget(lblUom2);
    g->addRow(label(grpData, "&Stock Code (F2):", edtStkcode2), stk2);
    g->addRow(label(grpData, "&Maximum Quantity:", edtMaxqty), edtMaxqty);
    g->addRow(label(grpData, "&Unit Cost:", edtUnitcost), edtUnitcost);
    g->addRow(label(grpData, "&End Date:", datEnddate2), datEnddate2);
    auto* remarks = new QVBoxLayout;
    remarks->setSpacing(2);
    remarks->addWidget(memRemarks);
    remarks->addWidget(new QLabel(S("(Press TAB to exit field)"), grpData));
    g->addRow(label(grpData, "&Remarks:", memRemarks), remarks);
    auto* limitButtons = new QVBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdChange, cmdDelete}) limitButtons->addWidget(b);
    limitButtons->addStretch();
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(grdLimits, 1);
    listRow->addLayout(limitButtons);
    auto* lp = new QVBoxLayout(limitsPage);
    lp->addWidget(lblWno);
    lp->addLayout(listRow, 1);
    lp->addWidget(grpData);
    pages->addTab(limitsPage, S("Limits"));

    cmdOK = new QPushButton(S("Sa&ve"), this);
    cmdOK->setObjectName(S("cmdOK"));
    cmdCancel = new QPushButton(S("Cancel"), this);
    auto* cmdNext = new QPushButton(S("&Next"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    auto* navigator = new ui::RecordNavigator(this);
    // The navigator shows only in display mode; when the shared warranties table is open, it
    // reloads the window on each row it moves to.
    navigator->setVisible(mode == ui::FormMode::Displaying);
    if (mode == ui::FormMode::Displaying && dtaMod && dtaMod->tblWarranty.active())
        navigator->setRows(&dtaMod->tblWarranty, [this] { load(ui::CurrentRecordOf(dtaMod->tblWarranty)); });
    layout->addLayout(ui::NavigatorButtonRow(navigator, {cmdNext, cmdOK, cmdCancel}));
    // Cycles through the tabs: on the second and last page, (1 + 1) % 2 brings it back to the
    // first.
    connect(cmdNext, &QPushButton::clicked, this, [this] { pages->setCurrentIndex((pages->currentIndex() + 1) % pages->count()); });

    // Each field's check returns an empty string when the field is valid and a message otherwise;
    // the reference number check gets data_.record, which is 0 while adding.
    addField(edtWno, [this] { return CheckWarrantyNumber(edtWno->text(), data_.record); });
    addField(edtArpcode, [this] {
        // Checking a code first refreshes its name label from the typed code.
        lblArpname->setText(textOf("select arpname from ardata where arpcode=:cCode", edtArpcode->text()));
        return CheckWarrantyDebtor(edtArpcode->text());
    });
    addField(edtStkcode, [this] {
        lblStkname->setText(textOf("select name from stokdat where code=:cCode", edtStkcode->text()));
        return CheckWarrantyStock(edtStkcode->text());
    });
    addField(datPdate, [this] {
        // Either date's check also marks the other date field, since both pass the same pair of
        // dates to CheckWarrantyDates.
        markField(datEnddate, true);
        return CheckWarrantyDates(datPdate->date(), datEnddate->date(), false);
    });
    addField(datEnddate, [this] {
        markField(datPdate, true);
        return CheckWarrantyDates(datPdate->date(), datEnddate->date(), true);
    });
    addField(edtInvoice, [this] { return CheckWarrantyNotBlank(edtInvoice->text()); });
    addField(edtAddref);
    addField(edtPcost, [this] { return CheckWarrantyNotNegative(edtPcost->value()); });
    addField(edtDealer, [this] { return CheckWarrantyNotBlank(edtDealer->text()); });
    addField(edtLocation);
    addField(edtSerialno);
    addField(chkLocked);
    // The limit fields count as valid while no limit is being edited.
    addField(edtStkcode2, [this] {
        lblStkname2->setText(textOf("select name from stokdat where code=:cCode", edtStkcode2->text()));
        lblUom2->setText(textOf("select ums from stokdat where code=:cCode", edtStkcode2->text()));
        // The unit label is refreshed here as well, because the stock code determines it.
        return editing_ < 0 ? QString() : CheckWarrantyStock(edtStkcode2->text());
    });
    addField(edtMaxqty, [this] { return editing_ < 0 ? QString() : CheckMaxQty(edtMaxqty->value()); });
    addField(edtUnitcost, [this] { return editing_ < 0 ? QString() : CheckWarrantyNotNegative(edtUnitcost->value()); });
    addField(datEnddate2, [this] {
        return editing_ < 0 ? QString() : CheckWarrantyLimitDate(datEnddate2->date(), datPdate->date(), datEnddate->date());
    });
    addField(memRemarks);
    // textEdited fires only for typing, not for setText, so showLimit filling the field keeps a
    // stored unit cost; typing a code while a limit is edited replaces the cost with that item's
    // base price.
    connect(edtStkcode2, &QLineEdit::textEdited, this, [this] {
        if (editing_ >= 0) edtUnitcost->setValue(StockBasePrice(edtStkcode2->text()));
    });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("warranty"), QStringLiteral("wperiod")});
    connect(cmdAdd, &QPushButton::clicked, this, [this] { addLimit(); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { changeLimit(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { deleteLimit(); });
    // A row opens for change only while the Change button is enabled, so activation does nothing
    // in display mode or while another limit is being edited.
    connect(grdLimits, &ui::Grid::rowActivated, this, [this] {
        if (cmdChange->isEnabled()) changeLimit();
    });
    // The Delete key in the list deletes the current limit, as its button does.
    grdLimits->view()->installEventFilter(new KeyAction(grdLimits->view(), Qt::Key_Delete, [this] { deleteLimit(); }));
    // The limits page repeats the reference number, read again on every page change, so an edit
    // made on the details page shows up there.
    connect(pages, &QTabWidget::currentChanged, this, [this] { lblWno->setText(S("Reference No.: ") + edtWno->text()); });
    // Leaving the data group ends the limit's editing.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        // Editing ends only when focus moves from inside the group to another widget of this
        // window; focus going to another window, such as a message box, or being lost altogether
        // leaves the limit open.
        if (editing_ >= 0 && from && grpData->isAncestorOf(from) && to && !grpData->isAncestorOf(to) &&
            to->window() == this)
            endLimitEdit();
    });
    // Starting the next record loads a blank warranty with the current debtor and stock defaults
    // and returns to the first page; the changed flag is cleared after the fields are checked.
    connect(this, &ui::DetailForm::nextRecordStarted, this, [this] {
        load(0);
        pages->setCurrentIndex(0);
        recheckFields();
        setFieldsChanged(false);
        edtWno->setFocus();
    });

    // Change and display open on the current row of the shared warranties table; adding, or a
    // closed table, loads record 0, which gives a new warranty.
    int record = 0;
    if (mode != ui::FormMode::Adding && dtaMod && dtaMod->tblWarranty.active())
        record = ui::CurrentRecordOf(dtaMod->tblWarranty);
    setMode(mode);
    // Display mode also switches the limit buttons off here; setLimitFieldsEnabled, which load
    // calls, keeps them off.
    if (mode == ui::FormMode::Displaying) {
        for (QPushButton* b : {cmdAdd, cmdChange, cmdDelete}) b->setEnabled(false);
        memRemarks->setReadOnly(true);
    }
    load(record);
    // Fields are not checked when only displayed; the changed flag is cleared last, so loading
    // does not count as an edit.
    if (mode != ui::FormMode::Displaying) recheckFields();
    setFieldsChanged(false);
    edtWno->setFocus();
    resize(640, 560);
}

void TfrmWdet::load(int Record)
{
    // Everything is reset first, editing_ included, so a reload during a limit edit discards that
    // edit.
    data_ = WarrantyData();
    asRead_ = {};
    editing_ = -1;
    // A set program date replaces today as the default purchase date and as the base for the
    // default end date.
    const QDate today = ProgramDate.isValid() ? ProgramDate : QDate::currentDate();
    data_.pdate = today;
    data_.enddate = DefaultWarrantyEndDate(today);
    // The query runs even for record 0; a record number with no row falls through to the
    // new-warranty branch and leaves data_.record at 0, so a later save adds rather than changes.
    const db::Result r = cdata::select(S("select * from warranty where record=:nRecord"), {{S("nRecord"), Record}});
    if (Record > 0 && !r.rows.isEmpty()) {
        // The row as read is kept so SaveWarranty can compare against it when changing.
        asRead_ = ReadWarrantyAsRead(Record);
        data_.record = Record;
        data_.wno = r.value(0, S("wno")).toString();
        // The warranty stores record numbers for the debtor and the stock item; these are turned
        // back into codes for the edits.
        data_.arpcode = codeOf("select arpcode from ardata where record=:nRecord", r.value(0, S("arprecno")));
        data_.stkcode = codeOf("select code from stokdat where record=:nRecord", r.value(0, S("stkrecno")));
        data_.pdate = r.value(0, S("pdate")).toDate();
        data_.enddate = r.value(0, S("enddate")).toDate();
        data_.invoice = r.value(0, S("invoice")).toString();
        data_.addref = r.value(0, S("addref")).toString();
        data_.pcost = r.value(0, S("pcost")).toDouble();
        data_.dealer = r.value(0, S("dealer")).toString();
        data_.location = r.value(0, S("location")).toString();
        data_.serialno = r.value(0, S("serialno")).toString();
        data_.locked = r.value(0, S("locked")).toBool();
        // The left join keeps a limit whose stock item no longer exists, with an empty code, and
        // changeLimit and deleteLimit refuse such a row; rows come in order of their record
        // number.
        const db::Result l = cdata::select(S("select p.*, s.code from wperiod p left join stokdat s on p.stkrecno=s.record "
                                             "where p.wrecno=:nWrecno order by p.record"),
                                           {{S("nWrecno"), Record}});
        for (int i = 0; i < l.rows.size(); ++i) {
            WarrantyLimit limit;
            limit.stkcode = l.value(i, S("code")).toString();
            limit.maxqty = l.value(i, S("maxqty")).toDouble();
            limit.unitcost = l.value(i, S("unitcost")).toDouble();
            limit.enddate = l.value(i, S("enddate")).toDate();
            limit.remarks = l.value(i, S("remarks")).toString();
            data_.limits.append(limit);
        }
    } else if (dtaMod) {
        // A new warranty starts on the current debtor and stock item.
        if (dtaMod->tblArdata.active()) data_.arpcode = dtaMod->tblArdata.fieldByName(S("arpcode")).asString();
        if (dtaMod->tblStokdat.active()) data_.stkcode = dtaMod->tblStokdat.fieldByName(S("code")).asString();
    }
    edtWno->setText(data_.wno);
    edtArpcode->setText(data_.arpcode);
    edtStkcode->setText(data_.stkcode);
    lblArpname->setText(textOf("select arpname from ardata where arpcode=:cCode", data_.arpcode));
    lblStkname->setText(textOf("select name from stokdat where code=:cCode", data_.stkcode));
    datPdate->setDate(data_.pdate);
    datEnddate->setDate(data_.enddate);
    edtInvoice->setText(data_.invoice);
    edtAddref->setText(data_.addref);
    edtPcost->setValue(data_.pcost);
    edtDealer->setText(data_.dealer);
    edtLocation->setText(data_.location);
    edtSerialno->setText(data_.serialno);
    chkLocked->setChecked(data_.locked);
    // The limit group returns to idle, and rebuilding the list shows the current limit, or blanks,
    // in the limit fields.
    grpData->setTitle(S(IdleCaption));
    setLimitFieldsEnabled(false);
    refreshLimits();
}

void TfrmWdet::refreshLimits()
{
    // The model is rebuilt from data_.limits on every call, so it mirrors the working copy.
    model_->removeRows(0, model_->rowCount());
    for (const WarrantyLimit& l : data_.limits) {
        QList<QStandardItem*> cells;
        cells << new QStandardItem(textOf("select name from stokdat where code=:cCode", l.stkcode))
              << new QStandardItem(FormatFloat(S("###,##0.00"), l.maxqty))
              << new QStandardItem(FormatFloat(S("###,##0.00"), l.unitcost))
              << new QStandardItem(l.enddate.toString(S("dd/MM/yyyy")));
        model_->appendRow(cells);
    }
    // The current row is kept inside the list: with three limits, a current row of 5 left over
    // after deletions becomes 2, and no selection (-1) becomes 0.
    const int current = qBound(0, grdLimits->currentRow(), int(data_.limits.size()) - 1);
    // While a limit is being edited, the values typed in the fields are left alone; otherwise the
    // fields show the current limit, or blanks when there are no limits.
    if (!data_.limits.isEmpty()) {
        grdLimits->setCurrentRow(current);
        if (editing_ < 0) showLimit(data_.limits[current]);
    } else if (editing_ < 0) {
        showLimit(WarrantyLimit());
    }
}

// Fills the limit fields without touching data_; only endLimitEdit copies them back.
void TfrmWdet::showLimit(const WarrantyLimit& Limit)
{
    edtStkcode2->setText(Limit.stkcode);
    lblStkname2->setText(textOf("select name from stokdat where code=:cCode", Limit.stkcode));
    lblUom2->setText(textOf("select ums from stokdat where code=:cCode", Limit.stkcode));
    edtMaxqty->setValue(Limit.maxqty);
    edtUnitcost->setValue(Limit.unitcost);
    datEnddate2->setDate(Limit.enddate);
    memRemarks->setPlainText(Limit.remarks);
}

// The limit fields and the limit buttons are enabled opposite each other, so only one limit can be
// edited at a time; the buttons stay off in display mode.
void TfrmWdet::setLimitFieldsEnabled(bool On)
{
    for (QWidget* w : std::initializer_list<QWidget*>{edtStkcode2, edtMaxqty, edtUnitcost, datEnddate2, memRemarks})
        w->setEnabled(On);
    for (QPushButton* b : {cmdAdd, cmdChange, cmdDelete}) b->setEnabled(!On && mode() != ui::FormMode::Displaying);
}

void TfrmWdet::addLimit()
{
    // Refused while another limit is being edited, in display mode, or without access to add
    // limits.
    if (editing_ >= 0 || mode() == ui::FormMode::Displaying || !ui::checkAccess(AddLimit)) return;
    WarrantyLimit l;
    // A new limit defaults to the current stock item, a quantity of 1, that item's base price and
    // the end date as typed on the details page.
    if (dtaMod && dtaMod->tblStokdat.active()) l.stkcode = dtaMod->tblStokdat.fieldByName(S("code")).asString();
    l.maxqty = 1;
    l.unitcost = StockBasePrice(l.stkcode);
    l.enddate = datEnddate->date();
    // The limit joins the working copy at once and editing_ points at it; with two limits already
    // listed, editing_ becomes 2. endLimitEdit removes the limit again if it never passes its
    // checks.
    data_.limits.append(l);
    editing_ = int(data_.limits.size()) - 1;
    refreshLimits();
    // refreshLimits leaves the fields alone while editing, so the new limit is shown explicitly.
    grdLimits->setCurrentRow(editing_);
    showLimit(l);
    // This title also tells endLimitEdit that the limit is new.
    grpData->setTitle(S("Adding Data"));
    setLimitFieldsEnabled(true);
    // Rechecking now that editing_ is set brings the limit fields' own checks into force.
    recheckFields();
    edtStkcode2->setFocus();
}

void TfrmWdet::changeLimit()
{
    const int row = grdLimits->currentRow();
    // Needs a current row inside the list and no limit already being edited.
    if (editing_ >= 0 || mode() == ui::FormMode::Displaying || row < 0 || row >= data_.limits.size()) return;
    // A row with no stock code cannot be changed.
    if (data_.limits[row].stkcode.isEmpty() || !ui::checkAccess(ChangeLimit)) return;
    editing_ = row;
    showLimit(data_.limits[row]);
    grpData->setTitle(S("Changing Data"));
    setLimitFieldsEnabled(true);
    recheckFields();
    edtStkcode2->setFocus();
}

void TfrmWdet::endLimitEdit()
{
    if (editing_ < 0) return;
    // recheckFields reports whether every field passes; only then are the values copied into the
    // limit and the warranty marked as changed.
    if (recheckFields()) {
        WarrantyLimit& l = data_.limits[editing_];
        l.stkcode = edtStkcode2->text();
        l.maxqty = edtMaxqty->value();
        l.unitcost = edtUnitcost->value();
        l.enddate = datEnddate2->date();
        l.remarks = memRemarks->toPlainText();
        setFieldsChanged(true);
    } else if (grpData->title() == S("Adding Data")) {
        data_.limits.removeAt(editing_);  // a new limit that never became valid
    }
    // editing_ is reset before refreshing, so refreshLimits shows the current limit and the limit
    // fields' checks count as valid again.
    editing_ = -1;
    grpData->setTitle(S(IdleCaption));
    setLimitFieldsEnabled(false);
    refreshLimits();
    recheckFields();
    grdLimits->view()->setFocus();
}

void TfrmWdet::deleteLimit()
{
    const int row = grdLimits->currentRow();
    // Same conditions as for changing: no edit in progress, not in display mode, and a current row
    // inside the list.
    if (editing_ >= 0 || mode() == ui::FormMode::Displaying || row < 0 || row >= data_.limits.size()) return;
    if (data_.limits[row].stkcode.isEmpty() || !ui::checkAccess(DeleteLimit)) return;
    // Only the working copy loses the row; the tables change when the warranty is saved.
    if (!ui::askYesNo(S("Are you sure you want to delete this warranty limit?"), false, S("Confirm"))) return;
    data_.limits.removeAt(row);
    setFieldsChanged(true);
    // refreshLimits moves the current row back inside the shorter list.
    refreshLimits();
}

void TfrmWdet::reject()
{
    // The edit is kept or dropped by its checks, and the window stays open.
    if (editing_ >= 0) {
        endLimitEdit();
        return;
    }
    ui::DetailForm::reject();
}

bool TfrmWdet::cmdOKClick()
{
    // A limit still being edited is ended first, so it is kept if valid or dropped otherwise
    // before the warranty is collected.
    endLimitEdit();
    data_.wno = edtWno->text();
    data_.arpcode = edtArpcode->text();
    data_.stkcode = edtStkcode->text();
    data_.pdate = datPdate->date();
    data_.enddate = datEnddate->date();
    data_.invoice = edtInvoice->text();
    data_.addref = edtAddref->text();
    data_.pcost = edtPcost->value();
    data_.dealer = edtDealer->text();
    data_.location = edtLocation->text();
    data_.serialno = edtSerialno->text();
    data_.locked = chkLocked->isChecked();
    // Error flags left by an earlier attempt are cleared before saving, so their highlight does
    // not carry over.
    for (WarrantyLimit& l : data_.limits) l.error = false;
    try {
        // The row as read is passed only for an existing warranty (record above 0); a new one gets
        // nullptr.
        SaveWarranty(data_, data_.record > 0 ? &asRead_ : nullptr);
    } catch (const db::Error&) {
        // A change another workstation made meanwhile to the same field is
        // not written over (an error); what was typed stays.
        ShowSaveFailure(std::current_exception(), S("SaveWarranty"),
                        S("This record could not be saved at this time. Please try again later."));
        pages->setCurrentIndex(0);
        edtWno->setFocus();
        return false;
    } catch (const std::runtime_error& e) {
        // The message picks the page: one ending with the limits text redraws the grid, so flagged
        // rows show highlighted, and moves to the limits page; any other message goes back to the
        // details page.
        const QString why = QString::fromUtf8(e.what());
        ui::showWarning(why);
        if (why.endsWith(S("errors encountered in warranty limits"))) {
            refreshLimits();
            pages->setCurrentIndex(1);
            grdLimits->view()->setFocus();
        } else {
            pages->setCurrentIndex(0);
            edtWno->setFocus();
        }
        return false;
    }
    // On success the shared settings record that data changed, and the saved notice is told
    // whether the save was not durable.
    Settings[slot::DataChanged] = true;
    ShowSaved(data_.notDurable);
    return true;
}
