/*
 * The line form of a GL or expense-claim transaction. The constructor builds the fields, picks
 * adding, changing or displaying from the Tag, and takes its line either from the open transaction
 * in OpenGLTranLines or as a fresh proposal from GLLineEntry. Each field's exit check is wrapped
 * by reasoned(), so the status bar carries the first marked field's reason. showLine() fills the
 * fields and records the opening amounts that amountEdited() compares against. Saving runs
 * cmdOKClick() then storeGLLine(), which either changes the current line through entry_ or adds a
 * line and shows the next proposal; in add mode done() closes entry_ once.
 */
#include "ledger/forms/frmgltrand2.h"

#include "core/globals.h"
#include "core/gltypes.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/formhelp.h"
#include "platform/ui/widgets/recordnavigator.h"
#include "platform/ui/widgets/statusbar.h"
#include "services/companydata.h"
#include "services/moduleaccess.h"
#include "services/saveoutcome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

// S shortens QStringLiteral for the many literal strings below.
#define S QStringLiteral

namespace {
// The Tag values the constructor tests. The two add and two change tags pick the mode, and the
// range from AddExpenseLine to DisplayExpenseLine marks an expense-claim line.
constexpr int AddLine = 2008105;
constexpr int ChangeLine = 2008110;
constexpr int AddExpenseLine = 2022050;
constexpr int ChangeExpenseLine = 2022055;
constexpr int DisplayExpenseLine = 2022060;
// Lookup numbers handed to ShowLookup by the F2 keys of the GL code, tax code and asset code.
constexpr int LookupGLCodes = 9000155;
constexpr int LookupTaxCodes = 9000255;
constexpr int LookupAssets = 9000195;

// The type buttons, in the order of GSTType; the last five are shown only
// when the stored line carries them.
const char* const kTypeCaptions[] = {"&Normal (No GST Amount Or Not One Of the Following Types For GST)",
                                     "Bad De&bt Relief (Debtor)",
                                     "Repay O/S Amt. To Creditor",
                                     "Other Input Tax Adjustment",
                                     "Bad Debt &Recovered (Debtor)",
                                     "O/S Purchase Inv. > 6 Months",
                                     "Other Output Tax Adjustment",
                                     "De&posit For Supply",
                                     "&Imported Goods",
                                     "C&apital Goods",
                                     "N&on-Trade Adjustment",
                                     "&6 Month Adjustment"};
}  // namespace

TfrmGltrand2::TfrmGltrand2(int Tag, QWidget* parent) : ui::DetailForm(parent), tag_(Tag)
{
    setObjectName(S("frmGltrand2"));
    // The range is inclusive, so every tag from AddExpenseLine to DisplayExpenseLine is an expense
    // line and uses expay2 rather than gltran2.
    const bool expense = Tag >= AddExpenseLine && Tag <= DisplayExpenseLine;
    setRecordTables({expense ? S("expay2") : S("gltran2")});
    // An expense line takes the expense title first; otherwise the ModeWord setting "ASSTRAN"
    // chooses the asset wording.
    setTitle(expense ? S("Expense Claim Payment Details")
             : Settings[slot::ModeWord].toString() == QLatin1String("ASSTRAN") ? S("Asset Transaction Details")
                                                                            : S("GL Transaction Details"));
    // Only the two add tags add and only the two change tags change; every other tag,
    // DisplayExpenseLine and unknown values included, displays.
    adding_ = Tag == AddLine || Tag == AddExpenseLine;
    const ui::FormMode mode = adding_                                          ? ui::FormMode::Adding
                              : Tag == ChangeLine || Tag == ChangeExpenseLine ? ui::FormMode::Changing
                                                                              : ui::FormMode::Displaying;

    edtGlcode = new ui::CodeEdit(this);
    edtGlcode->setObjectName(S("edtGlcode"));
    edtGlcode->setUpperCase(true);
    edtGlname = new QLineEdit(this);
    edtGlname->setReadOnly(true);
    edtGlname->setFocusPolicy(Qt::NoFocus);
    edtDebit = new ui::MoneyEdit(this);
    edtDebit->setObjectName(S("edtDebit"));
    edtCredit = new ui::MoneyEdit(this);
    edtCredit->setObjectName(S("edtCredit"));
    edtTaxdebit = new ui::MoneyEdit(this);
    edtTaxdebit->setObjectName(S("edtTaxdebit"));
    chkIsdebit = new QCheckBox(S("Debit"), this);
    chkIsdebit->setObjectName(S("chkIsdebit"));
    edtTaxcode = new ui::CodeEdit(this);
    edtTaxcode->setObjectName(S("edtTaxcode"));
    edtTaxcode->setUpperCase(true);
    edtTaxdesc = new QLineEdit(this);
    edtTaxdesc->setReadOnly(true);
    edtTaxdesc->setFocusPolicy(Qt::NoFocus);
    chkRemarks = new QCheckBox(this);
    chkRemarks->setObjectName(S("chkRemarks"));
    memDesc = new QPlainTextEdit(this);
    memDesc->setObjectName(S("memDesc"));
    memDesc->setMaximumHeight(70);
    memDesc->setEnabled(false);
    lblTabexit = new QLabel(S("(Tab to exit)"), this);
    lblTabexit->setObjectName(S("lblTabexit"));
    lblTabexit->hide();
    chkAsset = new QCheckBox(this);
    chkAsset->setObjectName(S("chkAsset"));
    cboAtrntype = new QComboBox(this);
    cboAtrntype->setObjectName(S("cboAtrntype"));
    // Item 0 is the blank choice with data 0; assetTypeExit() reports any data of 0 or less as
    // blank.
    cboAtrntype->addItem(QString(), 0);
    // Not the opening balances nor the depreciation run's own type.
    for (const db::Row& r :
         cdata::select(S("select record, code, name from atrntype where code<>'OB' and code<>'DEPN' order by code")).rows)
        cboAtrntype->addItem(r.value(1).toString() + S(" - ") + r.value(2).toString(), r.value(0).toInt());
    edtAssetcode = new ui::CodeEdit(this);
    edtAssetcode->setObjectName(S("edtAssetcode"));
    edtAssetcode->setUpperCase(true);

    grpGltype = new QGroupBox(S("GL Transaction Type"), this);
    grpGltype->setObjectName(S("grpGltype"));
    auto* types = new QGridLayout(grpGltype);
    // Button 0 spans both columns of row 0 and the rest sit two to a row: i=1 goes to row 1 column
    // 0, i=2 to row 1 column 1, i=7 to row 4 column 0, and i=11 to row 6 column 0.
    for (int i = 0; i < 12; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kTypeCaptions[i]), grpGltype);
        radTypes << r;
        types->addWidget(r, i == 0 ? 0 : 1 + (i - 1) / 2, i == 0 ? 0 : (i - 1) % 2, 1, i == 0 ? 2 : 1);
        if (i >= 7) r->hide();
    }
    // Normal starts checked, so chosenType() finds a checked button even before showLine() runs.
    radTypes.first()->setChecked(true);

    // A grid, not a form layout: the asset rows keep their room while hidden
    // (a form layout closes a hidden row up), so nothing moves when they show.
    auto* f = new QGridLayout;
    f->setColumnStretch(1, 1);
    // A row of a label and its field (a widget or a layout); the label's hot
    // key goes to Buddy.
    const auto addRow = [this, f](const QString& Text, QWidget* Buddy, QLayout* Field = nullptr) {
        // Each call appends a fresh row at rowCount(), so rows appear in the order of the calls.
        const int row = f->rowCount();
        QLabel* label = ui::BuddyLabel(this, Text, Buddy);
        f->addWidget(label, row, 0);
        // When a layout is given, Buddy is already inside it, so only the layout is placed in
        // column 1.
        if (Field) f->addLayout(Field, row, 1);
        else f->addWidget(Buddy, row, 1);
        return label;
    };
    auto* gl = new QHBoxLayout;
    gl->addWidget(edtGlcode);
    gl->addWidget(edtGlname, 1);
    addRow(S("&GL Code (F2):"), edtGlcode, gl);
    addRow(S("&Debit:"), edtDebit);
    addRow(S("&Credit:"), edtCredit);
    auto* gstRow = new QHBoxLayout;
    gstRow->addWidget(edtTaxdebit);
    gstRow->addWidget(chkIsdebit);
    gstRow->addStretch(1);
    QLabel* gstLabel = addRow(S("&GST:"), edtTaxdebit, gstRow);
    auto* tax = new QHBoxLayout;
    tax->addWidget(edtTaxcode);
    tax->addWidget(edtTaxdesc, 1);
    QLabel* taxLabel = addRow(S("&Tax Code (F2):"), edtTaxcode, tax);
    auto* remarksRow = new QHBoxLayout;
    remarksRow->addWidget(chkRemarks);
    remarksRow->addWidget(lblTabexit);
    remarksRow->addStretch(1);
    addRow(S("C&hange Remarks:"), chkRemarks, remarksRow);
    addRow(S("&Remarks:"), memDesc);
    lblAsset_ = addRow(S("A&sset Related:"), chkAsset);
    lblAtrntype_ = addRow(S("Transaction T&ype:"), cboAtrntype);
    lblAssetcode_ = addRow(S("&Asset Code (F2):"), edtAssetcode);
    // The flag tells MakeDetailButtons that the form only displays; the navigator it returns is
    // set up further down only in that mode.
    const ui::DetailButtons b = ui::MakeDetailButtons(this, mode == ui::FormMode::Displaying);
    cmdOK = b.ok;
    cmdCancel = b.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addWidget(grpGltype);
    layout->addLayout(b.row);
    staBar = new ui::StatusBar(this);
    staBar->setObjectName(S("staBar"));
    staBar->addPanel();
    layout->addWidget(staBar);
    ui::KeepRoomWhenHidden({chkAsset, cboAtrntype, edtAssetcode});
    // With GST off, the GST amount, its Debit box, the tax code and the type group are hidden
    // together with their labels, but they are still registered as fields below.
    if (!Settings[slot::GstOn].toBool()) {
        for (QWidget* w : std::initializer_list<QWidget*>{edtTaxdebit, chkIsdebit, edtTaxcode, edtTaxdesc, grpGltype}) w->hide();
        gstLabel->hide();
        taxLabel->hide();
    }
    QString src;
    // This is the source document of the open transaction's type (an empty type when none is
    // open); for "RT" the type group is disabled, so the GST type cannot be picked here.
    GetSourceDocOfGLType(OpenGLTranLines ? OpenGLTranLines->trantype : QString(), src);
    grpGltype->setEnabled(src != QLatin1String("RT"));

    // Each field is registered together with its exit check, and reasoned() adds the status-bar
    // reason to that check.
    addField(edtGlcode, reasoned(edtGlcode, [this] { return edtGlcodeExit(); }));
    addField(edtDebit, reasoned(edtDebit, [this] { return edtAmountExit(edtDebit); }));
    addField(edtCredit, reasoned(edtCredit, [this] { return edtAmountExit(edtCredit); }));
    addField(edtTaxdebit, reasoned(edtTaxdebit, [this] { return edtAmountExit(edtTaxdebit); }));
    addField(chkIsdebit);
    addField(edtTaxcode, reasoned(edtTaxcode, [this] { return edtTaxcodeExit(); }));
    // A typed GST belongs to the user: once it is edited, workOutGst() leaves it alone unless it
    // is zero.
    connect(edtTaxdebit, &QLineEdit::textEdited, this, [this] { gstWorkedOut_ = false; });
    addField(memDesc);
    addField(chkAsset);
    addField(cboAtrntype, reasoned(cboAtrntype, [this] { return assetTypeExit(); }));
    addField(edtAssetcode, reasoned(edtAssetcode, [this] { return assetCodeExit(); }));
    // A type chosen clears the mark of a blank one at once.
    connect(cboAtrntype, &QComboBox::activated, this, [this] { checkField(cboAtrntype); });
    // The amounts are compared with their opening values; any other edit is
    // a change.
    for (ui::MoneyEdit* e : {edtDebit, edtCredit, edtTaxdebit})
        connect(e, &QLineEdit::textEdited, this, [this] { amountEdited(); });
    // Any edit outside the amounts sets otherChanged_. amountEdited() ORs this into the changed
    // state, and showLine() clears it.
    const auto otherEdit = [this] { otherChanged_ = true; };
    for (QLineEdit* e : {static_cast<QLineEdit*>(edtGlcode), static_cast<QLineEdit*>(edtTaxcode),
                         static_cast<QLineEdit*>(edtAssetcode)})
        connect(e, &QLineEdit::textEdited, this, otherEdit);
    // setPlainText in showLine() also emits textChanged; the focus test counts only the user's
    // typing.
    connect(memDesc, &QPlainTextEdit::textChanged, this, [this] {
        if (memDesc->hasFocus()) otherChanged_ = true;
    });
    for (QAbstractButton* type : radTypes) connect(type, &QAbstractButton::clicked, this, otherEdit);
    connect(chkIsdebit, &QAbstractButton::clicked, this, otherEdit);
    connect(chkAsset, &QAbstractButton::clicked, this, otherEdit);
    connect(cboAtrntype, &QComboBox::activated, this, otherEdit);
    // Ticking opens the remarks and shows "(Tab to exit)". eventFilter() unticks it on focus-out,
    // which disables the remarks again through this handler.
    connect(chkRemarks, &QCheckBox::toggled, this, [this](bool on) {
        memDesc->setEnabled(on);
        lblTabexit->setVisible(on);
        if (on) memDesc->setFocus();
    });
    // Tab leaves the remarks; leaving them ends their change.
    memDesc->setTabChangesFocus(true);
    // The filter catches memDesc's focus-out; the destructor removes it.
    memDesc->installEventFilter(this);
    connect(chkAsset, &QCheckBox::toggled, this, [this] { showAssetFields(); });
    // HelpSelection carries the current text into the lookup and the chosen code back out. An
    // empty result keeps the typed text, and checkField reruns the field's exit check in either
    // case.
    setLookup(edtGlcode, [this] {
        HelpSelection = edtGlcode->text();
        ShowLookup(LookupGLCodes);
        if (!HelpSelection.isEmpty()) edtGlcode->setText(HelpSelection);
        checkField(edtGlcode);
    });
    setLookup(edtTaxcode, [this] {
        HelpSelection = edtTaxcode->text();
        ShowLookup(LookupTaxCodes);
        if (!HelpSelection.isEmpty()) edtTaxcode->setText(HelpSelection);
        checkField(edtTaxcode);
    });
    setLookup(edtAssetcode, [this] {
        HelpSelection = edtAssetcode->text();
        ShowLookup(LookupAssets);
        if (!HelpSelection.isEmpty()) edtAssetcode->setText(HelpSelection);
        checkField(edtAssetcode);
    });
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    setSaveHandler([this] { return cmdOKClick(); });

    // lines is null when no transaction is open. entry_ then works on the static empty list, which
    // is shared by every form opened that way.
    QList<GLTranLine>* lines = OpenGLTranLines ? OpenGLTranLines->lines : nullptr;
    static QList<GLTranLine> none;
    // A new expense payment line starts without the header's description.
    entry_ = std::make_unique<GLLineEntry>(lines ? *lines : none, GLTranDifference,
                                           OpenGLTranLines && !expense ? OpenGLTranLines->headerDesc : QString());
    if (adding_) {
        // Without an account of an earlier line the code starts blank: the
        // first account of the chart (land, say) is no likelier than any
        // other, and a line saved on it unnoticed posts to the wrong account.
        int account = LastLineGLRecNo;
        // An earlier line's account is kept only while its glac row still exists; otherwise
        // newLine() gets 0.
        if (cdata::scalar(S("select count(*) from glac where record=:n"), {{S("n"), account}}).toInt() == 0) account = 0;
        line_ = entry_->newLine(account);
    } else if (lines && OpenGLTranLines->current >= 0 && OpenGLTranLines->current < lines->size()) {
        line_ = lines->at(OpenGLTranLines->current);
    }
    setMode(mode);
    showLine(line_);
    if (mode == ui::FormMode::Changing) {
        // A control-account line keeps its account.
        const db::Result p = cdata::select(S("select defdrctrl, defcrctrl from prefer"));
        // The accounts come from prefer's default debtors' and creditors' control accounts; when
        // prefer has no row, no account is fixed.
        if (!p.rows.isEmpty() && (line_.glrecno == p.value(0, S("defdrctrl")).toInt() ||
                                  line_.glrecno == p.value(0, S("defcrctrl")).toInt())) {
            edtGlcode->setReadOnly(true);
            // Shown in the light shade of a box that cannot be typed in.
            QPalette shade = edtGlcode->palette();
            shade.setColor(QPalette::Base, shade.color(QPalette::Midlight));
            edtGlcode->setPalette(shade);
            // The code cannot be typed, so focus starts on the debit.
            edtDebit->setFocus();
        } else {
            edtGlcode->setFocus();
        }
    } else {
        edtGlcode->setFocus();
    }
    if (mode == ui::FormMode::Displaying && lines) {
        // The navigator pages through the transaction's lines.
        b.navigator->setLines([lines] { return static_cast<int>(lines->size()); },
                              [] { return OpenGLTranLines ? OpenGLTranLines->current : -1; },
                              [this, lines](int at) {
                                  // Out-of-range positions are ignored. Otherwise
                                  // OpenGLTranLines->current follows the navigator, so the
                                  // transaction form sees the line last shown.
                                  if (!OpenGLTranLines || at < 0 || at >= lines->size()) return;
                                  OpenGLTranLines->current = at;
                                  line_ = lines->at(at);
                                  showLine(line_);
                              });
        b.navigator->show();
    }
    // Filling the fields above counts as no change.
    setFieldsChanged(false);
}

TfrmGltrand2::~TfrmGltrand2()
{
    // Closing moves the focus after this form's own part is gone.
    memDesc->removeEventFilter(this);
}

// Looks the account and tax code up by record; a missing row leaves the code and name blank.
// glrecno_ takes the line's record even when the account row is missing.
void TfrmGltrand2::showLine(const GLTranLine& Line)
{
    glrecno_ = Line.glrecno;
    const db::Result g =
        cdata::select(S("select glcode, glname, gltype from glac where record=:n"), {{S("n"), Line.glrecno}});
    edtGlcode->setText(g.rows.isEmpty() ? QString() : g.value(0, S("glcode")).toString());
    edtGlname->setText(g.rows.isEmpty() ? QString() : g.value(0, S("glname")).toString());
    // The glac type "AL" marks an asset account, which offers the asset fields.
    assetAccount_ = !g.rows.isEmpty() && g.value(0, S("gltype")).toString() == QLatin1String("AL");
    edtDebit->setValue(Line.debit);
    edtCredit->setValue(Line.credit);
    edtTaxdebit->setValue(Line.taxdebit);
    chkIsdebit->setChecked(Line.isdebit);
    // The Debit box is shown only with GST on and both amounts zero; edtAmountExit() applies the
    // same rule as the amounts change.
    chkIsdebit->setVisible(Settings[slot::GstOn].toBool() && Line.debit == 0 && Line.credit == 0);
    const db::Result t = cdata::select(S("select code, desc from taxcode where record=:n"), {{S("n"), Line.taxrecno}});
    edtTaxcode->setText(t.rows.isEmpty() ? QString() : t.value(0, S("code")).toString());
    edtTaxdesc->setText(t.rows.isEmpty() ? QString() : t.value(0, S("desc")).toString());
    memDesc->setPlainText(Line.desc);
    const GSTType type = GSTTypeOf(Line);
    // GSTType indexes radTypes directly. Types 7 and above show their hidden button, and a button
    // once shown stays visible when the navigator moves to another line.
    radTypes.at(static_cast<int>(type))->setChecked(true);
    if (static_cast<int>(type) >= 7) radTypes.at(static_cast<int>(type))->show();
    chkAsset->setChecked(Line.farecno > 0);
    // When the stored type is not in the combo, findData returns -1 and qMax falls back to the
    // blank item 0.
    cboAtrntype->setCurrentIndex(qMax(0, cboAtrntype->findData(Line.fatrnrecno)));
    edtAssetcode->setText(Line.farecno > 0
                              ? cdata::scalar(S("select code from asset where record=:n"), {{S("n"), Line.farecno}}).toString()
                              : QString());
    showAssetFields();
    // The amounts shown are the line's opening values: an amount counts as
    // changed only while it differs from them.
    openDebit_ = Line.debit;
    openCredit_ = Line.credit;
    openTax_ = Line.taxdebit;
    otherChanged_ = false;
    gstWorkedOut_ = false;
}

void TfrmGltrand2::amountEdited()
{
    // Values are compared in whole cents: 10.004 gives llround(1000.4)=1000, the same as 10.00, so
    // it counts as unchanged.
    const auto differs = [](double now, double opening) { return std::llround(now * 100) != std::llround(opening * 100); };
    setFieldsChanged(otherChanged_ || differs(edtDebit->value(), openDebit_) ||
                     differs(edtCredit->value(), openCredit_) || differs(edtTaxdebit->value(), openTax_));
}

void TfrmGltrand2::showAssetFields()
{
    // The asset fields belong to lines on an asset control account.
    chkAsset->setVisible(assetAccount_);
    const bool on = assetAccount_ && chkAsset->isChecked();
    lblAsset_->setVisible(assetAccount_);
    cboAtrntype->setVisible(on);
    lblAtrntype_->setVisible(on);
    edtAssetcode->setVisible(on);
    lblAssetcode_->setVisible(on);
    // Fields no longer offered hold nothing back, nor does the status bar
    // keep their reason.
    if (!on) {
        for (QWidget* w : std::initializer_list<QWidget*>{cboAtrntype, edtAssetcode}) markField(w, true);
        // Among the fields still marked, the first one in fields() order supplies the status text,
        // which is blank when none is marked.
        QString shown;
        for (QWidget* f : fields()) {
            if (isMarked(f)) {
                shown = f->toolTip();
                break;
            }
        }
        staBar->setPanelText(0, shown);
    }
}

QString TfrmGltrand2::edtGlcodeExit()
{
    const QString code = edtGlcode->text();
    // The message is shown in the name box and also returned as the field's reason.
    if (code.trimmed().isEmpty()) {
        edtGlname->setText(S("Blank GL code not allowed"));
        return S("Blank GL code not allowed");
    }
    db::Result g = cdata::select(S("select record, glname, gltype from glac where glcode=:c"), {{S("c"), code}});
    // An unknown code opens the lookup on the typed text. Cancelling, or choosing the same code,
    // keeps the error; a different choice is written back and looked up again.
    if (g.rows.isEmpty()) {
        edtGlname->setText(S("GL code is not valid"));
        HelpSelection = code;
        ShowLookup(LookupGLCodes);
        if (HelpSelection.isEmpty() || HelpSelection == code) return S("GL code is not valid");
        edtGlcode->setText(HelpSelection);
        g = cdata::select(S("select record, glname, gltype from glac where glcode=:c"), {{S("c"), HelpSelection}});
        if (g.rows.isEmpty()) return S("GL code is not valid");
    }
    // Only a found account updates glrecno_, the name, and whether the asset fields are offered.
    glrecno_ = g.value(0, S("record")).toInt();
    edtGlname->setText(g.value(0, S("glname")).toString());
    assetAccount_ = g.value(0, S("gltype")).toString() == QLatin1String("AL");
    showAssetFields();
    return {};
}

QString TfrmGltrand2::edtAmountExit(ui::MoneyEdit* Edit)
{
    // A negative amount is refused before anything else changes.
    if (Edit->value() < 0) return S("Value cannot be negative");
    // A line keeps only one side: leaving debit 50 while credit holds 20 sets credit to 0, and the
    // reverse holds for credit.
    if (Edit == edtDebit && edtDebit->value() > 0) edtCredit->setValue(0);
    if (Edit == edtCredit && edtCredit->value() > 0) edtDebit->setValue(0);
    chkIsdebit->setVisible(Settings[slot::GstOn].toBool() && edtDebit->value() == 0 && edtCredit->value() == 0);
    // Leaving the GST box rechecks the tax code against the new GST. Leaving debit or credit
    // rechecks it only when a code is present and the GST was worked out or is zero, so a typed
    // GST is never recalculated.
    if (Edit == edtTaxdebit) {
        checkField(edtTaxcode);
    } else if (gstWorkedOut_ || edtTaxdebit->value() == 0) {
        // A changed amount changes the GST worked out from it.
        if (!edtTaxcode->text().trimmed().isEmpty()) checkField(edtTaxcode);
    }
    return {};
}

void TfrmGltrand2::workOutGst()
{
    // Displaying never alters the GST.
    if (mode() == ui::FormMode::Displaying) return;
    // A non-zero GST that the user typed is kept.
    if (!gstWorkedOut_ && edtTaxdebit->value() != 0) return;
    const std::optional<double> gst = LineGstAtRate(edtTaxcode->text(), edtDebit->value(), edtCredit->value());
    // When LineGstAtRate gives no value, the box is left as it is.
    if (!gst) return;
    edtTaxdebit->setValue(*gst);
    // A worked-out GST of zero leaves gstWorkedOut_ false, but a zero box still passes the test
    // above, so the GST is recalculated later anyway.
    gstWorkedOut_ = *gst != 0;
    amountEdited();
}

ui::DetailForm::Check TfrmGltrand2::reasoned(QWidget* Field, Check Inner)
{
    // The field's own result is shown first. Without one, the tooltip of the first other marked
    // field is shown, and the bar is cleared when there is none.
    return [this, Field, Inner] {
        const QString msg = Inner();
        QString shown = msg;
        for (QWidget* f : fields()) {
            if (!shown.isEmpty()) break;
            if (f != Field && isMarked(f)) shown = f->toolTip();
        }
        staBar->setPanelText(0, shown);
        return msg;
    };
}

QString TfrmGltrand2::edtTaxcodeExit()
{
    // The GST is worked out first, so CheckLineTaxCode sees the amount at the code's rate.
    workOutGst();
    const QString msg = CheckLineTaxCode(edtTaxcode->text(), edtTaxdebit->value());
    // An unknown code gives a blank description.
    edtTaxdesc->setText(
        cdata::scalar(S("select desc from taxcode where code=:c"), {{S("c"), edtTaxcode->text()}}).toString());
    return msg;
}

QString TfrmGltrand2::assetTypeExit()
{
    // The asset checks apply only when the line is on an asset account with Asset Related ticked;
    // otherwise they pass.
    if (!assetAccount_ || !chkAsset->isChecked()) return {};
    if (cboAtrntype->currentData().toInt() <= 0) return S("Field cannot be blank");
    return {};
}

QString TfrmGltrand2::assetCodeExit()
{
    if (!assetAccount_ || !chkAsset->isChecked()) return {};
    if (edtAssetcode->text().trimmed().isEmpty()) return S("Code cannot be blank");
    // The code must name an existing asset row.
    if (cdata::scalar(S("select count(*) from asset where code=:c"), {{S("c"), edtAssetcode->text()}}).toInt() == 0)
        return S("Code is not valid");
    return {};
}

GSTType TfrmGltrand2::chosenType() const
{
    // Returns the index of the first checked button, or Normal when none is checked.
    for (int i = 0; i < radTypes.size(); ++i) {
        if (radTypes.at(i)->isChecked()) return static_cast<GSTType>(i);
    }
    return GSTType::Normal;
}

bool TfrmGltrand2::cmdOKClick()
{
    // Any exception from storing is recorded under this method's name and warned about, and
    // returning false keeps the form open.
    try {
        return storeGLLine();
    } catch (...) {
        SaveResultOf(std::current_exception(), S("TfrmGltrand2::cmdOKClick"));
        ui::showWarning(S("There was a problem saving the transaction. Please inform technical support."));
        edtGlcode->setFocus();
        return false;
    }
}

bool TfrmGltrand2::storeGLLine()
{
    // The GST adjustment type is checked first; on refusal the focus goes to the tax code and
    // nothing is stored.
    const QString refusal = CheckAdjustmentType(edtTaxcode->text(), chosenType(), edtDebit->value(),
                                                edtCredit->value(), edtTaxdebit->value());
    if (!refusal.isEmpty()) {
        ui::showWarning(refusal);
        edtTaxcode->setFocus();
        return false;
    }
    // The line starts as a copy of line_, so values the form does not show are carried over
    // unchanged.
    GLTranLine l = line_;
    l.glrecno = glrecno_;
    l.debit = edtDebit->value();
    l.credit = edtCredit->value();
    l.taxdebit = edtTaxdebit->value();
    l.isdebit = chkIsdebit->isChecked();
    l.taxrecno = TaxCodeRecord(edtTaxcode->text());
    l.desc = memDesc->toPlainText();
    SetGSTType(l, chosenType());
    // An asset line takes the asset's record by its code. A new line, or a line on an asset
    // account with the box unticked, has its asset values cleared.
    if (assetAccount_ && chkAsset->isChecked()) {
        l.farecno = cdata::scalar(S("select record from asset where code=:c"), {{S("c"), edtAssetcode->text()}}).toInt();
        l.fatrnrecno = cboAtrntype->currentData().toInt();
    } else if (adding_ || assetAccount_) {
        l.farecno = 0;
        l.fatrnrecno = 0;
    }
    // The global FieldsChanged is set on every store.
    FieldsChanged = true;
    // A change replaces the line at OpenGLTranLines->current and closes the form after the save.
    if (!adding_) {
        if (OpenGLTranLines) entry_->change(OpenGLTranLines->current, l);
        setCloseAfterSave(true);
        return true;
    }
    // When entry_ refuses the line, the warning is shown and the form closes.
    if (!entry_->add(l)) {
        ui::showWarning(S("The maximum number of 200 body lines has been reached. This addition module will now close."));
        setCloseAfterSave(true);
        return true;
    }
    // The next line: the proposal from the running difference.
    line_ = entry_->newLine(l.glrecno);
    showLine(line_);
    // Each new line starts on the Normal type.
    radTypes.first()->setChecked(true);
    return true;
}

bool TfrmGltrand2::eventFilter(QObject* watched, QEvent* event)
{
    // Unticking the remarks also disables memDesc through the toggled handler; the event still
    // passes on to the base filter.
    if (watched == memDesc && event->type() == QEvent::FocusOut && chkRemarks->isChecked()) {
        chkRemarks->setChecked(false);
    }
    return ui::DetailForm::eventFilter(watched, event);
}

void TfrmGltrand2::done(int result)
{
    // closed_ makes entry_->close() run only once, even when done() is called again.
    if (!closed_ && adding_) {
        closed_ = true;
        entry_->close();
    }
    ui::DetailForm::done(result);
}
