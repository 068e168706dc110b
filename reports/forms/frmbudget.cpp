/*
 * Builds the budget dialog. A working pane holds 24 editable month amounts for one GL account, and
 * a read-only reference pane shows 24 amounts of another account from a switchable source. Buttons
 * between the panes fill the working months from start/variation values or from the reference
 * figures. Focus-out events go through eventFilter to the validating exit handlers. mark records
 * bad fields in marked_, and updateButtons enables filling only while an account is loaded
 * (record_ > 0), and saving only while, in addition, no field is marked. glcodeExit loads an
 * account; save writes it, comparing with the as-read copy, and then empties the working pane.
 */
#include "reports/forms/frmbudget.h"

#include "core/utils.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/detailform.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/glcodeedit.h"
#include "services/companydata.h"
#include "services/opentables.h"
#include "services/saveoutcome.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// The two tables opened by the constructor; reject and the destructor pass the same list with
// false.
const QStringList kQueries{QStringLiteral("prefer"), QStringLiteral("glac")};

QString amountText(double v)
{
    return FormatFloat(QStringLiteral("#,0.00;-#,0.00"), v);
}

// Right-aligned amount field carrying the given object name; the caller places it in a layout.
QLineEdit* amountEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(100);
    return e;
}

// 24 month fields in two columns of twelve, labelled "1:" .. "24:".
QWidget* monthPage(QWidget* parent, std::array<QLineEdit*, 24>& fields, const QString& prefix, bool readOnly)
{
    auto* page = new QWidget(parent);
    auto* g = new QGridLayout(page);
    // Object names are the prefix plus 1..24, so month 13 of the working pane is "edtGlb13".
    for (int i = 0; i < 24; ++i) {
        auto* e = amountEdit(page, prefix + QString::number(i + 1));
        e->setReadOnly(readOnly);
        // Read-only reference fields also refuse focus, so tabbing skips them and they never reach
        // amountExit.
        if (readOnly) e->setFocusPolicy(Qt::NoFocus);
        // Fills the caller's array so handlers can address each month by index.
        fields[static_cast<size_t>(i)] = e;
        // Months 1–12 go in columns 0/1 and months 13–24 in columns 2/3; for example i = 12 gives
        // row 0, label column 2, edit column 3.
        const int row = i % 12, col = (i / 12) * 2;
        g->addWidget(new QLabel(QString::number(i + 1) + QLatin1Char(':'), page), row, col);
        g->addWidget(e, row, col + 1);
    }
    return page;
}

}  // namespace

TfrmBudget::TfrmBudget(int, QWidget* parent) : ui::Dialog(parent)
{
    setObjectName(QStringLiteral("frmBudget"));
    setWindowTitle(QStringLiteral("Manage Budgets"));
    // Opened before the select from prefer below.
    OpenQueryList(kQueries, true);

    // The working window.
    auto* work = new QWidget(this);
    auto* wl = new QVBoxLayout(work);
    auto* head = new QGridLayout;
    edtGlcode_ = ui::GlCodeEdit(work, "edtGlcode");
    edtGlcode_->setMinimumWidth(110);
    lblGlname_ = new QLabel(work);
    lblGlname_->setObjectName(QStringLiteral("lblGlname"));
    lblGlname_->setMinimumWidth(200);
    auto* lblCode = new QLabel(QStringLiteral("&GL Code:"), work);
    lblCode->setBuddy(edtGlcode_);
    head->addWidget(lblCode, 0, 0);
    head->addWidget(edtGlcode_, 0, 1);
    head->addWidget(lblGlname_, 0, 2);
    wl->addLayout(head);
    tabWork_ = new QTabWidget(work);
    wl->addWidget(tabWork_);
    tabWork_->addTab(monthPage(tabWork_, months_, QStringLiteral("edtGlb"), false), QString());
    // The tab caption uses the first prefer row; with no row, both values are left empty.
    const db::Result prefer = cdata::select(QStringLiteral("select fiscalmonth1, currentyear from prefer"));
    const bool hasPrefer = !prefer.rows.isEmpty();
    tabWork_->setTabText(0, QStringLiteral("First Fiscal: ") + (hasPrefer ? prefer.value(0, QStringLiteral("fiscalmonth1")).toString() : QString()) +
                                QStringLiteral(", Current Year: ") + (hasPrefer ? prefer.value(0, QStringLiteral("currentyear")).toString() : QString()));
    auto* fill = new QGridLayout;
    edtStart_ = amountEdit(work, QStringLiteral("edtAmtone"));
    edtVar_ = amountEdit(work, QStringLiteral("edtAmtvar"));
    auto* lblStart = new QLabel(QStringLiteral("&Start:"), work);
    lblStart->setBuddy(edtStart_);
    fill->addWidget(lblStart, 0, 0);
    fill->addWidget(edtStart_, 0, 1);
    fill->addWidget(new QLabel(QStringLiteral("V/%:"), work), 1, 0);
    fill->addWidget(edtVar_, 1, 1);
    wl->addLayout(fill);

    // The query window.
    auto* query = new QWidget(this);
    auto* ql = new QVBoxLayout(query);
    auto* qhead = new QGridLayout;
    edtRefcode_ = ui::GlCodeEdit(query, "edtGlcode2");
    edtRefcode_->setMinimumWidth(110);
    lblRefname_ = new QLabel(query);
    lblRefname_->setObjectName(QStringLiteral("lblGlname2"));
    lblRefname_->setMinimumWidth(200);
    auto* lblRef = new QLabel(QStringLiteral("GL Co&de:"), query);
    lblRef->setBuddy(edtRefcode_);
    qhead->addWidget(lblRef, 0, 0);
    qhead->addWidget(edtRefcode_, 0, 1);
    qhead->addWidget(lblRefname_, 0, 2);
    ql->addLayout(qhead);
    tabRef_ = new QTabWidget(query);
    ql->addWidget(tabRef_);
    // The caption follows source_ and is rewritten by switchSource.
    tabRef_->addTab(monthPage(tabRef_, refs_, QStringLiteral("edtRef"), true), BudgetSourceCaption(source_));
    auto* vrow = new QHBoxLayout;
    edtValue_ = amountEdit(query, QStringLiteral("edtValue"));
    auto* lblValue = new QLabel(QStringLiteral("$/&Pr:"), query);
    lblValue->setBuddy(edtValue_);
    vrow->addWidget(lblValue);
    vrow->addWidget(edtValue_);
    vrow->addStretch();
    ql->addLayout(vrow);

    auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // With autoDefault off, Enter in an amount field does not press one of these buttons.
        b->setAutoDefault(false);
        return b;
    };
    cmdConst_ = button("<&Const.", "cmdConst");
    cmdIncr_ = button("<&Incr.", "cmdIncr");
    cmdGrowth_ = button("<%Gr&owth", "cmdGrowth");
    cmdReset_ = button("&Reset", "cmdReset");
    cmdShown_ = button("<Sh&own", "cmdShown");
    cmdRefIncr_ = button("<I&ncr.", "cmdRefIncr");
    cmdRefGrowth_ = button("<%Growt&h", "cmdRefGrowth");
    cmdSwitch_ = button("S&witch", "cmdSwitch");
    // Save and Close keep the object names cmdOK and cmdCancel.
    cmdSave_ = button("Sa&ve", "cmdOK");
    cmdClose_ = button("Close", "cmdCancel");
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {cmdConst_, cmdIncr_, cmdGrowth_, cmdReset_, cmdShown_, cmdRefIncr_, cmdRefGrowth_, cmdSwitch_}) middle->addWidget(b);
    middle->addStretch();
    auto* panes = new QHBoxLayout;
    panes->addWidget(work);
    panes->addLayout(middle);
    panes->addWidget(query);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdSave_);
    bottom->addWidget(cmdClose_);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(panes);
    outer->addLayout(bottom);

    // These lambdas read the field text when called, so each button click uses what is in the
    // fields at that moment.
    auto start = [this] { return ParseAmount(edtStart_->text()); };
    auto var = [this] { return ParseAmount(edtVar_->text()); };
    auto value = [this] { return ParseAmount(edtValue_->text()); };
    // Every fill goes through showMonths, which drops the result when no account is loaded.
    connect(cmdConst_, &QPushButton::clicked, this, [=, this] { showMonths(BudgetConstant(start())); });
    connect(cmdIncr_, &QPushButton::clicked, this, [=, this] { showMonths(BudgetIncrement(start(), var())); });
    connect(cmdGrowth_, &QPushButton::clicked, this, [=, this] { showMonths(BudgetGrowth(start(), var())); });
    connect(cmdShown_, &QPushButton::clicked, this, [this] { showMonths(BudgetShown(readTexts(refs_))); });
    connect(cmdRefIncr_, &QPushButton::clicked, this, [=, this] { showMonths(BudgetRefIncrement(readTexts(refs_), value())); });
    connect(cmdRefGrowth_, &QPushButton::clicked, this, [=, this] { showMonths(BudgetRefGrowth(readTexts(refs_), value())); });
    connect(cmdSwitch_, &QPushButton::clicked, this, [this] { switchSource(); });
    connect(cmdReset_, &QPushButton::clicked, this, [this] { reset(); });
    connect(cmdSave_, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdClose_, &QPushButton::clicked, this, [this] { reject(); });

    // These fields are validated when they lose focus, through eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(edtGlcode_), static_cast<QWidget*>(edtRefcode_), static_cast<QWidget*>(edtStart_),
                       static_cast<QWidget*>(edtVar_), static_cast<QWidget*>(edtValue_)})
        w->installEventFilter(this);
    // textEdited fires only for user typing, not setText, so loading an account does not set
    // changed_, while typing does.
    for (QLineEdit* e : months_) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    }
    // Starts in the empty state: no record, months blank and disabled, fill and save buttons off.
    unload();
}

bool TfrmBudget::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus-out is acted on, and every event is still passed on, so the filter never consumes
    // one.
    if (event->type() == QEvent::FocusOut) {
        if (watched == edtGlcode_) glcodeExit();
        else if (watched == edtRefcode_) refcodeExit();
        else if (auto* e = qobject_cast<QLineEdit*>(watched)) amountExit(e);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmBudget::mark(QWidget* field, const QString& reason)
{
    // An empty reason clears the paint, the tooltip and the entry in marked_; a non-empty one
    // shows the reason as the tooltip. Marking a field twice leaves one entry.
    ui::paintFieldMark(field, !reason.isEmpty());
    field->setToolTip(reason);
    if (reason.isEmpty()) marked_.remove(field);
    else marked_.insert(field);
    // Each mark change re-evaluates the buttons, so Save tracks marked_.
    updateButtons();
}

void TfrmBudget::updateButtons()
{
    const bool loaded = record_ > 0;
    for (QPushButton* b : {cmdConst_, cmdIncr_, cmdGrowth_, cmdReset_}) b->setEnabled(loaded);
    // Reference buttons need a reference code and a non-empty first reference month, which is
    // present once loadReference has filled the pane.
    const bool reference = !edtRefcode_->text().trimmed().isEmpty() && !refs_[0]->text().isEmpty();
    for (QPushButton* b : {cmdShown_, cmdRefIncr_, cmdRefGrowth_, cmdSwitch_}) b->setEnabled(reference);
    // marked_ is shared by both panes, so a marked reference code also blocks Save.
    cmdSave_->setEnabled(loaded && marked_.isEmpty());
    for (QLineEdit* e : months_) e->setEnabled(loaded);
}

void TfrmBudget::showMonths(const BudgetMonths& m)
{
    if (record_ <= 0) return;
    for (size_t i = 0; i < m.size(); ++i) {
        months_[i]->setText(amountText(m[i]));
        // Formatted output is valid, so any earlier mark on the month is cleared.
        mark(months_[i], QString());
    }
    // setText emits no textEdited, so the change flag is set here.
    changed_ = true;
}

BudgetMonths TfrmBudget::readTexts(const std::array<QLineEdit*, 24>& fields) const
{
    BudgetMonths m{};
    for (size_t i = 0; i < m.size(); ++i) m[i] = ParseAmount(fields[i]->text());
    return m;
}

void TfrmBudget::unload()
{
    // Clearing loaded_ makes the next glcodeExit reload even the same code. edtGlcode_ and
    // monthsAsRead_ are left as they are.
    record_ = 0;
    loaded_.clear();
    changed_ = false;
    for (QLineEdit* e : months_) {
        e->clear();
        mark(e, QString());
    }
    updateButtons();
}

void TfrmBudget::glcodeExit()
{
    const QString code = edtGlcode_->text();
    // A blank code unloads and marks the field; the mark keeps Save disabled.
    if (code.trimmed().isEmpty()) {
        lblGlname_->setText(QStringLiteral("Unknown Code"));
        unload();
        mark(edtGlcode_, QStringLiteral("Field cannot be blank"));
        return;
    }
    int record = 0;
    QString name;
    BudgetMonths m{};
    // ReadBudget fills record, name and the stored months; on failure the pane is emptied.
    if (!ReadBudget(code, record, name, m)) {
        lblGlname_->clear();
        unload();
        mark(edtGlcode_, QStringLiteral("Code is not valid"));
        return;
    }
    mark(edtGlcode_, QString());
    lblGlname_->setText(name);
    // Returning to the code field of the account already loaded keeps the unsaved edits instead of
    // rereading them.
    if (code == loaded_ && record_ > 0) return;
    // Another account: its stored budget, the unsaved months dropped.
    record_ = record;
    loaded_ = code;
    // Kept so SaveBudget receives the stored months alongside the edited ones.
    monthsAsRead_ = m;
    for (size_t i = 0; i < m.size(); ++i) months_[i]->setText(amountText(m[i]));
    changed_ = false;
    updateButtons();
}

void TfrmBudget::loadReference()
{
    BudgetMonths f{};
    // If ReadBudgetReference fails, the reference pane keeps whatever it showed before.
    if (!ReadBudgetReference(edtRefcode_->text(), source_, f)) return;
    for (size_t i = 0; i < f.size(); ++i) refs_[i]->setText(amountText(f[i]));
    updateButtons();
}

void TfrmBudget::refcodeExit()
{
    const QString code = edtRefcode_->text();
    if (code.trimmed().isEmpty()) {
        // A blank reference code just empties the pane and is not an error.
        for (QLineEdit* e : refs_) e->clear();
        edtValue_->clear();
        lblRefname_->clear();
        mark(edtRefcode_, QString());
        return;
    }
    // An invalid QVariant means no glac row matched the code.
    const QVariant name = cdata::scalar(QStringLiteral("select glname from glac where glcode=:cGlcode"), {{QStringLiteral("cGlcode"), code}});
    if (!name.isValid()) {
        lblRefname_->clear();
        mark(edtRefcode_, QStringLiteral("Code is not valid"));
        return;
    }
    mark(edtRefcode_, QString());
    lblRefname_->setText(name.toString());
    // Each valid reference code resets the value field to 0.00 before the figures load.
    edtValue_->setText(QStringLiteral("0.00"));
    loadReference();
}

void TfrmBudget::amountExit(QLineEdit* field)
{
    // Month fields are skipped while no account is loaded; unload has already cleared and unmarked
    // them.
    const bool working = std::find(months_.begin(), months_.end(), field) != months_.end();
    if (working && record_ <= 0) return;
    // An emptied amount becomes 0.00 and counts as valid.
    if (field->text().trimmed().isEmpty()) {
        field->setText(QStringLiteral("0.00"));
        mark(field, QString());
        return;
    }
    const QString reason = CheckBudgetAmount(field->text());
    // With a reference code present, the value field is never marked. Valid text is reformatted
    // through amountText, and invalid text is replaced by 0.00.
    if (field == edtValue_ && !edtRefcode_->text().trimmed().isEmpty()) {
        field->setText(reason.isEmpty() ? amountText(ParseAmount(field->text())) : QStringLiteral("0.00"));
        mark(field, QString());
        return;
    }
    // Other fields keep their text and show the reason; Save stays disabled until it is corrected.
    mark(field, reason);
}

void TfrmBudget::save()
{
    // The same conditions that enable Save; a click cannot get past them.
    if (record_ <= 0 || !marked_.isEmpty()) return;
    try {
        // Any exception from saving is reported through ShowSaveFailure rather than escaping the
        // slot.
        ShowSaved(SaveBudget(record_, loaded_, readTexts(months_), monthsAsRead_));
    } catch (...) {
        ShowSaveFailure(std::current_exception(), QStringLiteral("SaveBudget"), QStringLiteral("Unable to save record"));
    }
    // Either way the working window empties.
    unload();
    edtGlcode_->setFocus();
}

void TfrmBudget::reset()
{
    // The source_ selection is not reset, so the reference tab caption is left unchanged.
    unload();
    for (QLineEdit* e : refs_) e->clear();
    edtGlcode_->clear();
    edtRefcode_->clear();
    edtValue_->clear();
    lblGlname_->clear();
    lblRefname_->clear();
    updateButtons();
    edtGlcode_->setFocus();
}

void TfrmBudget::switchSource()
{
    // Advances to the next source, then rewrites the caption and rereads the reference figures for
    // the current code.
    source_ = NextBudgetSource(source_);
    tabRef_->setTabText(0, BudgetSourceCaption(source_));
    loadReference();
}

void TfrmBudget::reject()
{
    // The prompt appears only when the record could be saved and was changed. Answering no returns
    // and keeps the dialog open.
    if (cmdSave_->isEnabled() && changed_ && marked_.isEmpty() &&
        !ui::askYesNo(QStringLiteral("Record appears to have been changed. Do you wish to discard changes?"), false, QStringLiteral("Confirm")))
        return;
    // Clearing open_ stops the destructor from closing the queries a second time.
    if (open_) OpenQueryList(kQueries, false);
    open_ = false;
    QDialog::reject();
}

TfrmBudget::~TfrmBudget()
{
    // Covers destruction without reject having run.
    if (open_) OpenQueryList(kQueries, false);
}
