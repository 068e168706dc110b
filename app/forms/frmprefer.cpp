/*
 * Builds and runs the Change Preferences dialog. It is a tab widget of six visible pages whose
 * controls are named and tied by bind() to fields of the prefer record, then registered as form
 * fields, some with checks run when the control is left. On first show, FormShow reads an editable
 * copy of the preferences into edit_, and loadControls copies its values into the controls. Save
 * runs collectValues to copy the controls back into edit_ and hands it to SavePreferences; on a
 * refusal it moves to the page and box concerned. The flags shown_ and closing_ keep checks from
 * firing while the form loads or closes.
 */
#include "app/forms/frmprefer.h"

#include "core/globals.h"
#include "database/companytabledefs.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/edits.h"
#include "platform/ui/widgets/fieldlimits.h"
#include "services/moduleaccess.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lookup number passed to ShowLookup when F2 is pressed in a GL code box.
constexpr int GLLookupCode = 9000155;

// Upper-cases only the first character, so "abc" becomes "Abc" and an empty string stays empty; it
// builds object names such as "edt" + cap(stem) + "prefix".
QString cap(const QString& s)
{
    return s.left(1).toUpper() + s.mid(1);
}

// Makes a ui::SpinEdit limited to lo..hi and sets the value it takes when left blank; every
// numeric box on the form is made here.
ui::SpinEdit* spin(int lo, int hi, int blank)
{
    auto* s = new ui::SpinEdit;
    s->setRange(lo, hi);
    s->setBlankValue(blank);
    return s;
}

// A label whose & mnemonic moves the focus to w.
QLabel* buddy(const QString& text, QWidget* w)
{
    auto* l = new QLabel(text);
    l->setBuddy(w);
    return l;
}

// Only the code before the first space is stored: loadControls and collectValues both match on
// section(' ', 0, 0), so "MA - Moving Average" is kept as "MA". The list order is the combo's
// index order.
const QStringList kCostMethods{QStringLiteral("FIFO - First In First Out"), QStringLiteral("LIFO - Last In First Out"),
                               QStringLiteral("MA - Moving Average"), QStringLiteral("SC - Standard Cost")};

}  // namespace

// Names the control and records it in named_ for lookup by name. When Field is non-empty it also
// goes into bindings_, which drives loadControls, collectValues and field registration. Controls
// bound with an empty Field (the GL boxes, the backup folder and the radio buttons) are loaded and
// saved by hand.
template <class W>
W* TfrmPrefer::bind(W* Control, const QString& Name, const QString& Field)
{
    Control->setObjectName(Name);
    named_.insert(Name, Control);
    if (!Field.isEmpty()) bindings_.append({Control, Field});
    return Control;
}

// The pages are built first because they create the member controls and fill bindings_.
// setupChecks comes next, since its checks reach controls on several pages, and only after that
// are the remaining bindings registered.
TfrmPrefer::TfrmPrefer(QWidget* Parent) : ui::DetailForm(Parent)
{
    setObjectName(QStringLiteral("TfrmPrefer"));
    setMode(ui::FormMode::Changing);
    setCloseQuestion(
        QStringLiteral("One or more fields have been updated. Are you sure you want to discard the changes?"));

    pagPrefer = new QTabWidget;
    pagPrefer->setObjectName(QStringLiteral("pagPrefer"));
    pagPrefer->addTab(buildCompany(), QStringLiteral("Company"));
    pagPrefer->addTab(buildGLCodes(), QStringLiteral("GL Codes"));
    pagPrefer->addTab(buildSourceDocs(), QStringLiteral("Source Docs"));
    pagPrefer->addTab(buildEmail(), QStringLiteral("Email"));
    pagPrefer->addTab(buildControl(), QStringLiteral("Control"));
    pagPrefer->addTab(buildMiscellaneous(), QStringLiteral("Miscellaneous"));
    // Stock balances are kept by the stock functions, not here.
    const int stock = pagPrefer->addTab(new QWidget, QStringLiteral("Stock Balances"));
    // The tab is added and then hidden, so indexes 0-5 stay those of the visible pages, and
    // cmdNextClick steps over this one.
    pagPrefer->setTabVisible(stock, false);
    connect(pagPrefer, &QTabWidget::currentChanged, this, &TfrmPrefer::pageChanged);
    // Colours the starting tab now, because currentChanged fires only on later page changes.
    highlightTab(pagPrefer->currentIndex());

    // Stays hidden until cmdTestClick shows it during a mail test.
    lblStatus = new QLabel(QStringLiteral("Connecting to the mail server..."));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setVisible(false);
    cmdNext = new QPushButton(QStringLiteral("&Next"));
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdOK = new QPushButton(QStringLiteral("Sa&ve"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // None of the buttons is auto-default, so none becomes the default button that Enter would
    // press while typing in a box.
    for (QPushButton* b : {cmdNext, cmdOK, cmdCancel}) b->setAutoDefault(false);
    connect(cmdNext, &QPushButton::clicked, this, &TfrmPrefer::cmdNextClick);
    setSaveButton(cmdOK);
    setCancelButton(cmdCancel);
    // Save runs cmdOKClick, whose bool reports whether the preferences were saved.
    setSaveHandler([this] { return cmdOKClick(); });
    setRecordTables({QStringLiteral("prefer")});

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblStatus);
    buttons->addStretch();
    buttons->addWidget(cmdNext);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(pagPrefer);
    root->addLayout(buttons);

    setupChecks();
    // Every other bound control is a field of the form without a check;
    // a text box takes no more than its field keeps.
    const db::TableDef* prefer = FindCompanyTableDef(QStringLiteral("prefer"));
    // Radio buttons are skipped: their three buttons together stand for one barcode value, which
    // is kept outside bindings_.
    for (const Binding& b : bindings_) {
        if (qobject_cast<QRadioButton*>(b.control)) continue;
        addField(b.control);
        // CodeEdit boxes are QLineEdits too, so they get limits as well; nothing is limited when
        // the prefer table definition is not found.
        if (auto* box = qobject_cast<QLineEdit*>(b.control); box && prefer) ui::limitTextBox(box, *prefer, b.field);
    }
    setWindowTitle(QStringLiteral("Change Preferences"));
}

TfrmPrefer::~TfrmPrefer() = default;

// A four-column grid. Full-width rows span columns 1-3, while paired rows (the telephones and the
// dates) put the second caption in column 2, right-aligned.
QWidget* TfrmPrefer::buildCompany()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("Details"));
    auto* form = new QGridLayout(group);
    int row = 0;
    // With upper set, the box is a CodeEdit forced to upper case instead of a plain QLineEdit;
    // each call moves row on by one.
    auto text = [&](const QString& caption, const QString& name, const QString& field, bool upper = false) {
        auto* e = upper ? new ui::CodeEdit : new QLineEdit;
        if (upper) static_cast<ui::CodeEdit*>(e)->setUpperCase(true);
        bind(e, name, field);
        form->addWidget(buddy(caption, e), row, 0);
        form->addWidget(e, row++, 1, 1, 3);
        return e;
    };
    edtConumber = text(QStringLiteral("C&ompany No.:"), QStringLiteral("edtConumber"), QStringLiteral("conumber"));
    text(QStringLiteral("&GST Number:"), QStringLiteral("edtCogstno"), QStringLiteral("cogstno"), true);
    text(QStringLiteral("&Address:"), QStringLiteral("edtCoadd1"), QStringLiteral("coadd1"));
    for (int i = 2; i <= 3; ++i) {
        auto* e = bind(new QLineEdit, QStringLiteral("edtCoadd%1").arg(i), QStringLiteral("coadd%1").arg(i));
        form->addWidget(e, row++, 1, 1, 3);
    }
    auto* tel1 = bind(new QLineEdit, QStringLiteral("edtCotel1"), QStringLiteral("cotel1"));
    auto* tel2 = bind(new QLineEdit, QStringLiteral("edtCotel2"), QStringLiteral("cotel2"));
    form->addWidget(buddy(QStringLiteral("Telephone &1:"), tel1), row, 0);
    form->addWidget(tel1, row, 1);
    form->addWidget(buddy(QStringLiteral("&2:"), tel2), row, 2, Qt::AlignRight);
    form->addWidget(tel2, row++, 3);
    text(QStringLiteral("&Fax:"), QStringLiteral("edtCofax"), QStringLiteral("cofax"));
    text(QStringLiteral("&Contact Person:"), QStringLiteral("edtCocontact"), QStringLiteral("cocontact"));
    text(QStringLiteral("&Designation:"), QStringLiteral("edtCodesignate"), QStringLiteral("codesignate"));
    edtCoemail = text(QStringLiteral("E-&Mail:"), QStringLiteral("edtCoemail"), QStringLiteral("coemail"));
    text(QStringLiteral("&Web Site:"), QStringLiteral("edtCowebsite"), QStringLiteral("cowebsite"));

    datEntrydate1 = bind(new ui::DateEdit, QStringLiteral("datEntrydate1"), QStringLiteral("entrydate1"));
    datEntrydate2 = bind(new ui::DateEdit, QStringLiteral("datEntrydate2"), QStringLiteral("entrydate2"));
    form->addWidget(buddy(QStringLiteral("Allowed Da&tes:"), datEntrydate1), row, 0);
    form->addWidget(datEntrydate1, row, 1);
    form->addWidget(buddy(QStringLiteral("&To:"), datEntrydate2), row, 2, Qt::AlignRight);
    form->addWidget(datEntrydate2, row++, 3);

    // The right-to-left direction puts the box after its caption. col picks the left half (0) or
    // the right half (2), and the caller moves row on itself, so two boxes can share a row.
    auto check = [&](const QString& caption, const QString& name, const QString& field, int col) {
        auto* c = bind(new QCheckBox(caption), name, field);
        c->setLayoutDirection(Qt::RightToLeft);
        form->addWidget(c, row, col, 1, 2, Qt::AlignLeft);
        return c;
    };
    check(QStringLiteral("Allow Chan&ge After Doc. Printed:"), QStringLiteral("chkChgafterprint"),
          QStringLiteral("chgafterprint"), 0);
    ++row;
    // Prompt Date and Batch Processing share one row, which is why row is only increased after
    // both.
    check(QStringLiteral("Prompt Date At Start&up:"), QStringLiteral("chkAsk4date"), QStringLiteral("ask4date"), 0);
    chkBatches =
        check(QStringLiteral("&Batch Processing:"), QStringLiteral("chkBatches"), QStringLiteral("batches"), 2);
    ++row;

    // The fiscal month (1..12) and current year (2000..2999) sit on row 0, and the unit price and
    // quantity decimals (0..4 each) on row 1, inside one grid that spans the form.
    auto* spins = new QGridLayout;
    auto spinAt = [&](const QString& caption, const QString& name, const QString& field, int lo, int hi, int blank,
                      int r, int c) {
        auto* s = bind(spin(lo, hi, blank), name, field);
        spins->addWidget(buddy(caption, s), r, c);
        spins->addWidget(s, r, c + 1);
        return s;
    };
    spinAt(QStringLiteral("&1st Fiscal Month:"), QStringLiteral("spnFiscalmonth1"), QStringLiteral("fiscalmonth1"), 1,
           12, 1, 0, 0);
    spinAt(QStringLiteral("Current Y&r.:"), QStringLiteral("spnCurrentyear"), QStringLiteral("currentyear"), 2000, 2999,
           2000, 0, 2);
    spnDecplaces = spinAt(QStringLiteral("Unit&P. Dec.:"), QStringLiteral("spnDecplaces"), QStringLiteral("decplaces"),
                          0, 4, 0, 1, 0);
    spinAt(QStringLiteral("&Qty. Dec.:"), QStringLiteral("spnQtydecplaces"), QStringLiteral("qtydecplaces"), 0, 4, 0, 1,
           2);
    form->addLayout(spins, row++, 0, 1, 4);

    auto* ageing = new QHBoxLayout;
    // Makes the five boxes age1..age5 (0..999) joined by "to" labels. Only spnAge[0] gets the
    // mnemonic caption, and spnAge keeps them in period order for ages().
    for (int i = 0; i < 5; ++i) {
        spnAge[i] = bind(spin(0, 999, 0), QStringLiteral("spnAge%1").arg(i + 1), QStringLiteral("age%1").arg(i + 1));
        if (i == 0) {
            ageing->addWidget(buddy(QStringLiteral("A&geing Periods:"), spnAge[0]));
        } else {
            ageing->addWidget(new QLabel(QStringLiteral("to")));
        }
        ageing->addWidget(spnAge[i]);
    }
    ageing->addWidget(new QLabel(QStringLiteral("and above.")));
    chkAgefollowmonth = bind(new QCheckBox(QStringLiteral("Follow Mont&h")), QStringLiteral("chkAgefollowmonth"),
                             QStringLiteral("agefollowmonth"));
    ageing->addWidget(chkAgefollowmonth);
    ageing->addStretch();
    form->addLayout(ageing, row++, 0, 1, 4);

    auto* v = new QVBoxLayout(page);
    v->addWidget(group);
    v->addStretch();
    return page;
}

// Nine GL boxes. Index i pairs captions[i] with PreferGLBoxes()[i], so the table's order has to
// follow these captions: indexes 0-4 sit under Debtors and 5-8 under Creditors.
QWidget* TfrmPrefer::buildGLCodes()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("Default GL Codes (Press F2 To Select)"));
    auto* grid = new QGridLayout(group);
    const char* captions[9] = {
        "&Sales:",     "Sa&les Return:",     "&Cash Sale Rct.:", "R&ounding Adj.:",     "Deb&tors' Control:",
        "P&urchases:", "Purch&ases Return:", "Cas&h Pur. Pay.:", "Cr&editors' Control:"};
    int row = 0;
    for (int i = 0; i < 9; ++i) {
        if (i == 0 || i == 5) {
            auto* heading = new QLabel(i == 0 ? QStringLiteral("Debtors:-") : QStringLiteral("Creditors:-"));
            QFont f = heading->font();
            f.setBold(true);
            heading->setFont(f);
            grid->addWidget(heading, row++, 0, 1, 3);
        }
        const PreferGLBox& box = PreferGLBoxes()[i];
        // Bound with no field; loadControls and collectValues move its text through edit_.glCodes
        // under the table entry's field.
        auto* e = bind(new ui::CodeEdit, QString::fromLatin1(box.control), QString());
        e->setUpperCase(true);
        e->setMaximumWidth(140);
        auto* name = new QLabel;
        // The name label is called "sta" plus the field with its first letter upper-cased. glBoxes
        // and glNames share indexes, and the box's check fills this label.
        name->setObjectName(QStringLiteral("sta") + QString::fromLatin1(box.field).left(1).toUpper() +
                            QString::fromLatin1(box.field).mid(1));
        name->setFrameShape(QFrame::StyledPanel);
        name->setMinimumWidth(260);
        grid->addWidget(buddy(QString::fromLatin1(captions[i]), e), row, 0);
        grid->addWidget(e, row, 1);
        grid->addWidget(name, row++, 2);
        glBoxes << e;
        glNames << name;
    }
    grid->setColumnStretch(2, 1);
    auto* v = new QVBoxLayout(page);
    v->addWidget(group);
    v->addStretch();
    return page;
}

// One sub-tab is made per ledger, and grids maps each tab's title to its grid. A numbering row
// names its sub-tab through r.page, which has to match one of the four titles exactly.
QWidget* TfrmPrefer::buildSourceDocs()
{
    auto* page = new QWidget;
    pagSource = new QTabWidget;
    pagSource->setObjectName(QStringLiteral("pagSource"));
    QHash<QString, QGridLayout*> grids;
    for (const char* title : {"General Ledger", "Debtors' Ledger", "Creditors' Ledger", "Stock Ledger"}) {
        auto* p = new QWidget;
        auto* outer = new QVBoxLayout(p);
        auto* g = new QGridLayout;
        int col = 1;
        for (const char* h : {"Next No.", "Prefix", "Suffix", "Left Zeroes No."})
            g->addWidget(new QLabel(QString::fromLatin1(h)), 0, col++);
        outer->addLayout(g);
        outer->addStretch();
        grids.insert(QString::fromLatin1(title), g);
        pagSource->addTab(p, QString::fromLatin1(title));
    }
    for (const PreferNumberingRow& r : PreferNumberingRows()) {
        QGridLayout* g = grids.value(QString::fromLatin1(r.page));
        const QString stem = QString::fromLatin1(r.stem);
        // rowCount gives the next free row after the header in row 0, so rows stack in the order
        // PreferNumberingRows lists them.
        const int row = g->rowCount();
        // Next number runs 1..99999999 and uses the field PreferNextField(stem). The other boxes
        // use stem + "prefix", "suffix" and "lpad", so a stem "abc" gives the object names
        // spnAbclpad, edtAbcprefix and so on.
        auto* next =
            bind(spin(1, 99999999, 1), QStringLiteral("spn") + cap(PreferNextField(stem)), PreferNextField(stem));
        auto* prefix = bind(new ui::CodeEdit, QStringLiteral("edt") + cap(stem) + QStringLiteral("prefix"),
                            stem + QStringLiteral("prefix"));
        auto* suffix = bind(new ui::CodeEdit, QStringLiteral("edt") + cap(stem) + QStringLiteral("suffix"),
                            stem + QStringLiteral("suffix"));
        prefix->setUpperCase(true);
        suffix->setUpperCase(true);
        // A blank left-zeroes box is 0: the number is written without leading zeroes.
        auto* lpad = bind(spin(0, 9, 0), QStringLiteral("spn") + cap(stem) + QStringLiteral("lpad"),
                          stem + QStringLiteral("lpad"));
        g->addWidget(buddy(QString::fromLatin1(r.caption), next), row, 0);
        g->addWidget(next, row, 1);
        g->addWidget(prefix, row, 2);
        g->addWidget(suffix, row, 3);
        g->addWidget(lpad, row, 4);
        // page is the sub-tab index; cmdOKClick uses it to open the sub-tab of a refused row.
        numbering_.append({stem, next, prefix, suffix, lpad, pagSource->indexOf(g->parentWidget())});
    }
    // Moving to a ledger sub-tab puts the focus in the first spin box found on it.
    connect(pagSource, &QTabWidget::currentChanged, this, [this](int index) {
        if (QWidget* p = pagSource->widget(index)) {
            if (auto* s = p->findChild<ui::SpinEdit*>()) s->setFocus();
        }
    });
    auto* v = new QVBoxLayout(page);
    v->addWidget(pagSource);
    return page;
}

QWidget* TfrmPrefer::buildEmail()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("Parameters"));
    auto* form = new QGridLayout(group);
    int row = 0;
    // The text boxes take the page's width (an address is long); the others
    // keep their size, a note right after its box.
    auto add = [&](const QString& caption, QWidget* w, QWidget* after = nullptr) {
        form->addWidget(buddy(caption, w), row, 0);
        if (after) {
            auto* line = new QHBoxLayout;
            line->addWidget(w);
            line->addWidget(after);
            line->addStretch();
            form->addLayout(line, row, 1);
        } else if (qobject_cast<QLineEdit*>(w)) {
            form->addWidget(w, row, 1);
        } else {
            form->addWidget(w, row, 1, Qt::AlignLeft);
        }
        ++row;
    };
    // "-" in the server box means no mail will be sent; cmdTestClick does not test in that case.
    edtEmailsvr = bind(new QLineEdit, QStringLiteral("edtEmailsvr"), QStringLiteral("emailsvr"));
    add(QStringLiteral("SMTP Mail &Server:"), edtEmailsvr);
    chkEmailsecure = bind(new QCheckBox, QStringLiteral("chkEmailsecure"), QStringLiteral("emailsecure"));
    add(QStringLiteral("Se&cure Connection:"), chkEmailsecure,
        new QLabel(QStringLiteral("(Required for Gmail and other mail servers with this requirement)")));
    // The port is bound to the field emailport and kept as a text box; collectValues stores it as
    // an int.
    edtEmailsmtpport = bind(new QLineEdit, QStringLiteral("edtEmailsmtpport"), QStringLiteral("emailport"));
    edtEmailsmtpport->setProperty("insertTyping", true);
    edtEmailsmtpport->setMaximumWidth(80);
    add(QStringLiteral("S&MTP Port:"), edtEmailsmtpport);
    edtEmailname = bind(new QLineEdit, QStringLiteral("edtEmailname"), QStringLiteral("emailname"));
    add(QStringLiteral("&User Name:"), edtEmailname);
    edtEmailpass = bind(new QLineEdit, QStringLiteral("edtEmailpass"), QStringLiteral("emailpass"));
    edtEmailpass->setEchoMode(QLineEdit::Password);
    add(QStringLiteral("User &Password:"), edtEmailpass);
    auto* from = bind(new QLineEdit, QStringLiteral("edtEmailfrom"), QStringLiteral("emailfrom"));
    add(QStringLiteral("Email &From:"), from);
    // The two pause boxes run 0..999, with blank values of 30 and 2.
    auto* count = bind(spin(0, 999, 30), QStringLiteral("spnEmailpausecnt"), QStringLiteral("emailpausecnt"));
    add(QStringLiteral("P&ause Count:"), count);
    auto* time = bind(spin(0, 999, 2), QStringLiteral("spnEmailpausetime"), QStringLiteral("emailpausetime"));
    add(QStringLiteral("Paus&e Time:"), time, new QLabel(QStringLiteral("seconds")));
    form->setColumnStretch(1, 1);

    cmdTest = new QPushButton(QStringLiteral("Test"));
    cmdTest->setObjectName(QStringLiteral("cmdTest"));
    cmdTest->setAutoDefault(false);
    connect(cmdTest, &QPushButton::clicked, this, &TfrmPrefer::cmdTestClick);

    // A change of a connection parameter wants a new test.
    for (QLineEdit* e : {edtEmailsvr, edtEmailsmtpport, edtEmailname, edtEmailpass, from}) {
        connect(e, &QLineEdit::textEdited, this, [this] { edit_.emailTested = false; });
    }
    // Spin changes count only after the first show, because setValue in loadControls also fires
    // valueChanged. textEdited and clicked fire only on the user's own input, so the other
    // connections need no such gate.
    for (ui::SpinEdit* s : {count, time}) {
        connect(s, &QSpinBox::valueChanged, this, [this] {
            if (shown_) edit_.emailTested = false;
        });
    }
    connect(chkEmailsecure, &QCheckBox::clicked, this, [this] { edit_.emailTested = false; });

    auto* v = new QVBoxLayout(page);
    v->addWidget(group);
    auto* h = new QHBoxLayout;
    h->addWidget(cmdTest);
    h->addStretch();
    v->addLayout(h);
    v->addWidget(new QLabel(
        QStringLiteral("* Enter \"-\" (no double quotes) for the SMTP mail server if no emails will be sent")));
    v->addStretch();
    return page;
}

QWidget* TfrmPrefer::buildControl()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    // Each entry is a caption (read as UTF-8), an object name and a field. The Post Net Sales box
    // also gets a note line under it.
    auto group = [&](const QString& title, std::initializer_list<std::array<const char*, 3>> boxes) {
        auto* g = new QGroupBox(title);
        auto* l = new QVBoxLayout(g);
        for (const auto& b : boxes) {
            auto* c =
                bind(new QCheckBox(QString::fromUtf8(b[0])), QString::fromLatin1(b[1]), QString::fromLatin1(b[2]));
            l->addWidget(c);
            if (QString::fromLatin1(b[1]) == QLatin1String("chkPostnetsales")) {
                l->addWidget(
                    new QLabel(QStringLiteral("(If selected, sales/purchase amount will be net of body discount)")));
            }
        }
        v->addWidget(g);
    };
    group(QStringLiteral("Sales Invoices"), {{{"&Quotation Is Required", "chkValidqt4inv", "validqt4inv"}},
                                             {{"&One Quotation Per Invoice", "chkOne2oneqt4inv", "one2oneqt4inv"}}});
    group(QStringLiteral("Purchase Invoices"),
          {{{"&P/Order Is Required", "chkValidpo4apinv", "validpo4apinv"}},
           {{"One P/O&rder Per Invoice", "chkOne2onepo4apinv", "one2onepo4apinv"}}});
    group(QStringLiteral("General"), {{{"&Auto Assign Numbers Only", "chkAutoassignonly", "autoassignonly"}},
                                      {{"Rounding Ad&justment", "chkRounding", "rounding"}},
                                      {{"Prev. &Year Tran. Update", "chkAllowprevyrupd", "allowprevyrupd"}},
                                      {{"Post Net &Sales/Purchases", "chkPostnetsales", "postnetsales"}},
                                      {{"Sho&w Reset Data Menu", "chkShowreset", "showreset"}}});
    v->addStretch();
    return page;
}

QWidget* TfrmPrefer::buildMiscellaneous()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);

    auto* top = new QGridLayout;
    // Bound with no field, so the folder travels through edit_.backupDir rather than edit_.values.
    edtBackupdir = bind(new QLineEdit, QStringLiteral("edtBackupdir"), QString());
    edtBackupdir->setProperty("insertTyping", true);
    auto* browse = new QToolButton;
    browse->setText(QStringLiteral("..."));
    // A cancelled chooser returns an empty string and leaves the box as it was. A chosen folder
    // marks the form changed and runs the folder check at once, since the box was never left.
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString folder = ui::prompter().chooseFolder(QStringLiteral("Backup Directory"), edtBackupdir->text());
        if (folder.isEmpty()) return;
        edtBackupdir->setText(folder);
        setFieldsChanged(true);
        checkField(edtBackupdir);
    });
    top->addWidget(buddy(QStringLiteral("&Backup Directory:"), edtBackupdir), 0, 0);
    top->addWidget(edtBackupdir, 0, 1);
    top->addWidget(browse, 0, 2);
    top->addWidget(bind(new QCheckBox(QStringLiteral("&Prompt For Backup Upon Program Exit")),
                        QStringLiteral("chkBackuponexit"), QStringLiteral("backuponexit")),
                   1, 0, 1, 3);
    v->addLayout(top);

    auto* stocks = new QGroupBox(QStringLiteral("Stocks"));
    auto* sl = new QGridLayout(stocks);
    cboStkcostmethod = bind(new QComboBox, QStringLiteral("cboStkcostmethod"), QStringLiteral("stkcostmethod"));
    cboStkcostmethod->addItems(kCostMethods);
    sl->addWidget(buddy(QStringLiteral("C&osting Method:"), cboStkcostmethod), 0, 0);
    sl->addWidget(cboStkcostmethod, 0, 1);
    sl->addWidget(bind(new QCheckBox(QStringLiteral("Allo&w Issuance Of Stock Even When Insufficient Quantity")),
                       QStringLiteral("chkAllownegstkqty"), QStringLiteral("allownegstkqty")),
                  1, 0, 1, 2);
    v->addWidget(stocks);

    auto* reports = new QGroupBox(QStringLiteral("Reports"));
    auto* rl = new QHBoxLayout(reports);
    // Accepts 9..12 only, with 9 when blank.
    auto* key = bind(spin(9, 12, 9), QStringLiteral("spnKey4rep"), QStringLiteral("key4rep"));
    rl->addWidget(buddy(QStringLiteral("&Key For Rep. Writer:"), key));
    rl->addWidget(key);
    rl->addWidget(new QLabel(QStringLiteral("(Used in conjunction with SHIFT Fx where x is this key)")));
    rl->addStretch();
    v->addWidget(reports);

    auto* logging = new QGroupBox(QStringLiteral("User Logging"));
    auto* ll = new QHBoxLayout(logging);
    chkLoguser =
        bind(new QCheckBox(QStringLiteral("En&able")), QStringLiteral("chkLoguser"), QStringLiteral("loguser"));
    // Maximum lines runs 20..99999 and lines to clear runs 1..99999; their checks compare the two
    // values.
    spnLoglines = bind(spin(20, 99999, 20), QStringLiteral("spnLoglines"), QStringLiteral("loglines"));
    spnClearlog = bind(spin(1, 99999, 1), QStringLiteral("spnClearlog"), QStringLiteral("clearlog"));
    lblLoglines = buddy(QStringLiteral("Maximum &Lines:"), spnLoglines);
    ll->addWidget(chkLoguser);
    ll->addWidget(lblLoglines);
    ll->addWidget(spnLoglines);
    ll->addWidget(buddy(QStringLiteral("Lines To &Clear:"), spnClearlog));
    ll->addWidget(spnClearlog);
    ll->addStretch();
    // Only the maximum-lines caption and box follow the Enable box; Lines To Clear stays enabled.
    // loadControls sets the same state when the form loads.
    connect(chkLoguser, &QCheckBox::toggled, this, [this](bool on) {
        lblLoglines->setEnabled(on);
        spnLoglines->setEnabled(on);
    });
    v->addWidget(logging);

    auto* others = new QGroupBox(QStringLiteral("Others"));
    auto* ol = new QGridLayout(others);
    edtRmdrefresh = bind(new QLineEdit, QStringLiteral("edtRmdrefresh"), QStringLiteral("rmdrefresh"));
    edtRmdrefresh->setProperty("insertTyping", true);
    edtRmdrefresh->setMaximumWidth(60);
    ol->addWidget(buddy(QStringLiteral("&Reminder Refresh:"), edtRmdrefresh), 0, 0);
    auto* refresh = new QHBoxLayout;
    refresh->addWidget(edtRmdrefresh);
    refresh->addWidget(new QLabel(QStringLiteral("seconds (0=None or 3 to 300)")));
    refresh->addStretch();
    ol->addLayout(refresh, 0, 1);
    ol->addWidget(new QLabel(QStringLiteral("Barcode Type:")), 1, 0);
    // The three radios are bound with no field; loadControls and collectValues map them to and
    // from edit_.barcodeType.
    rdbEan13 = bind(new QRadioButton(QStringLiteral("EAN1&3")), QStringLiteral("rdbEan13"), QString());
    rdbCode39 = bind(new QRadioButton(QStringLiteral("Code 3&9")), QStringLiteral("rdbCode39"), QString());
    rdbCode128 = bind(new QRadioButton(QStringLiteral("Code 12&8")), QStringLiteral("rdbCode128"), QString());
    auto* radios = new QHBoxLayout;
    for (QRadioButton* r : {rdbEan13, rdbCode39, rdbCode128}) radios->addWidget(r);
    radios->addStretch();
    ol->addLayout(radios, 1, 1);
    v->addWidget(others);
    v->addStretch();
    return page;
}

// FormShow runs on the first show only. shown_ is set at its end, so a later show keeps what is in
// the controls.
void TfrmPrefer::showEvent(QShowEvent* Event)
{
    ui::DetailForm::showEvent(Event);
    if (!shown_) FormShow();
}

// closing_ is set before the base class closes the form, so the Batch Processing check returns no
// complaint while focus leaves its box during the close.
void TfrmPrefer::done(int Result)
{
    closing_ = true;
    ui::DetailForm::done(Result);
}

void TfrmPrefer::FormShow()
{
    // Reading and loading can take a while, so a wait cursor is shown until the end of FormShow.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    closing_ = false;
    edit_ = ReadPreferencesForEdit();
    loadControls();

    // Fills each GL name label and marks bad codes. This has to run here because textChanged
    // checks are gated by shown_, which is still false.
    for (int i = 0; i < glBoxes.size(); ++i) checkGLBox(i);
    // Preferences saved before numbers were checked may make numbers too
    // long: the row shows it at once.
    for (const NumberingBoxes& row : std::as_const(numbering_)) checkField(row.prefix);

    pagPrefer->setCurrentIndex(0);
    pagSource->setCurrentIndex(0);
    edtConumber->setFocus();
    // Set only after loading, so that the loading's own change signals neither reset the mail test
    // nor ran checks.
    shown_ = true;
    // Clears both the form's changed state and FieldsChanged, so the values just loaded do not
    // count as the user's edits.
    setFieldsChanged(false);
    FieldsChanged = false;
    QApplication::restoreOverrideCursor();
}

void TfrmPrefer::setupChecks()
{
    // The checks, each run when its control is left.
    addField(edtCoemail, [this] { return CheckPreferEmail(edtCoemail->text()); });
    // Each date check clears the mark on the other date box, because the pair is judged together.
    // The bool tells CheckPreferDates which of the two was left.
    addField(datEntrydate1, [this] {
        markField(datEntrydate2, true);
        return CheckPreferDates(datEntrydate1->date(), datEntrydate2->date(), true);
    });
    addField(datEntrydate2, [this] {
        markField(datEntrydate1, true);
        return CheckPreferDates(datEntrydate1->date(), datEntrydate2->date(), false);
    });
    for (int i = 0; i < 5; ++i) {
        // Leaving any ageing box clears the marks on the other four and judges all five values at
        // once through ages().
        addField(spnAge[i], [this, i] {
            for (int j = 0; j < 5; ++j) {
                if (j != i) markField(spnAge[j], true);
            }
            return CheckPreferAgeing(ages());
        });
    }
    // Emptying the fourth ageing box is no change worth a question.
    if (auto* inner = spnAge[3]->findChild<QLineEdit*>()) disconnect(inner, &QLineEdit::textEdited, this, nullptr);
    // Maximum lines and lines to clear are judged as a pair; leaving either box clears the other's
    // mark.
    addField(spnLoglines, [this] {
        markField(spnClearlog, true);
        return CheckPreferMaxLines(spnLoglines->value(), spnClearlog->value());
    });
    addField(spnClearlog, [this] {
        markField(spnLoglines, true);
        return CheckPreferClearLines(spnLoglines->value(), spnClearlog->value());
    });
    addField(edtRmdrefresh, [this] {
        // A blank refresh box becomes "0" (no refresh) before the check, so it is both checked and
        // stored as 0.
        if (edtRmdrefresh->text().trimmed().isEmpty()) edtRmdrefresh->setText(QStringLiteral("0"));
        return CheckPreferReminderRefresh(edtRmdrefresh->text());
    });
    addField(edtBackupdir, [this] { return CheckPreferBackupDir(edtBackupdir->text()); });
    // While closing, the check returns an empty reason, which means no complaint.
    addField(chkBatches, [this] { return closing_ ? QString() : CheckPreferBatches(chkBatches->isChecked()); });
    // A click runs the check at once, instead of waiting for the focus to leave the box.
    connect(chkBatches, &QCheckBox::clicked, this, [this] {
        if (!closing_) checkField(chkBatches);
    });
    // A numbering row's next number must fit the documents it numbers: the
    // box left is marked while it does not; once it does, the row's other
    // boxes are cleared too.
    for (int i = 0; i < numbering_.size(); ++i) {
        const NumberingBoxes& row = numbering_[i];
        for (QWidget* box : row.boxes()) addField(box, [this, i, box] { return checkNumbering(i, box); });
    }
    for (int i = 0; i < glBoxes.size(); ++i) {
        ui::CodeEdit* box = glBoxes[i];
        addField(box, [this, i] {
            QString name;
            // CheckPreferGLCode fills name through its reference argument, and the label shows
            // that name whether or not the code is refused.
            const QString reason = CheckPreferGLCode(glBoxes[i]->text(), PreferGLBoxes()[i].kind, name);
            glNames[i]->setText(name);
            return reason;
        });
        // Typing in a GL box checks it at once. The shown_ gate keeps the setText calls in
        // loadControls from doing this; FormShow checks every box after loading instead.
        connect(box, &QLineEdit::textChanged, this, [this, i] {
            if (shown_) checkGLBox(i);
        });
        // F2 clears the lookup filter and seeds HelpSelection with the box's text. A result is
        // taken only when it is non-empty and differs, and the form is marked changed because
        // setText is not counted as typing.
        setLookup(box, [this, box] {
            HelpFilter.clear();
            HelpSelection = box->text();
            ShowLookup(GLLookupCode);
            if (!HelpSelection.isEmpty() && HelpSelection != box->text()) {
                box->setText(HelpSelection);
                setFieldsChanged(true);
            }
        });
    }
}

// The boxes in row order: next, prefix, suffix, lpad.
QList<QWidget*> TfrmPrefer::NumberingBoxes::boxes() const
{
    return {next, prefix, suffix, lpad};
}

// Left is the box whose leaving ran the check. When the number fits, the other three boxes are
// cleared, and Left's mark follows from the returned empty reason.
QString TfrmPrefer::checkNumbering(int Row, QWidget* Left)
{
    const NumberingBoxes& row = numbering_[Row];
    const QString reason =
        CheckPreferNumbering(row.stem, row.prefix->text(), row.next->value(), row.lpad->value(), row.suffix->text());
    if (reason.isEmpty()) {
        for (QWidget* box : row.boxes()) {
            if (box != Left) markField(box, true);
        }
    }
    return reason;
}

void TfrmPrefer::checkGLBox(int Index)
{
    checkField(glBoxes[Index]);
}

// Values of age1..age5 in period order, with blanks as their blank value 0.
std::array<int, 5> TfrmPrefer::ages() const
{
    std::array<int, 5> a{};
    for (int i = 0; i < 5; ++i) a[i] = spnAge[i]->value();
    return a;
}

// For each binding, the first control type that matches decides how the value is set; a field
// missing from values gives a null QVariant, which reads as an empty date, empty text, false or 0.
void TfrmPrefer::loadControls()
{
    const QVariantMap& v = edit_.values;
    for (const Binding& b : bindings_) {
        const QVariant value = v.value(b.field);
        if (auto* d = qobject_cast<ui::DateEdit*>(b.control)) {
            d->setDate(value.toDate());
        } else if (auto* e = qobject_cast<QLineEdit*>(b.control)) {
            e->setText(value.toString());
        } else if (auto* c = qobject_cast<QCheckBox*>(b.control)) {
            c->setChecked(value.toBool());
        } else if (auto* s = qobject_cast<QSpinBox*>(b.control)) {
            s->setValue(value.toInt());
        } else if (auto* cb = qobject_cast<QComboBox*>(b.control)) {
            // Matches the stored code against each item's first word: "SC" picks index 3, while an
            // unknown or empty code leaves index 0.
            const QString code = value.toString().trimmed();
            int index = 0;
            for (int i = 0; i < kCostMethods.size(); ++i) {
                if (kCostMethods[i].section(QLatin1Char(' '), 0, 0) == code) index = i;
            }
            cb->setCurrentIndex(index);
        }
    }
    for (int i = 0; i < glBoxes.size(); ++i) {
        glBoxes[i]->setText(edit_.glCodes.value(QString::fromLatin1(PreferGLBoxes()[i].field)));
    }
    edtBackupdir->setText(edit_.backupDir);
    // A type other than the three leaves all radios unchecked; collectValues then stores CODE128.
    rdbEan13->setChecked(edit_.barcodeType == QLatin1String("EAN13"));
    rdbCode39->setChecked(edit_.barcodeType == QLatin1String("CODE39"));
    rdbCode128->setChecked(edit_.barcodeType == QLatin1String("CODE128"));
    lblLoglines->setEnabled(chkLoguser->isChecked());
    spnLoglines->setEnabled(chkLoguser->isChecked());
}

void TfrmPrefer::collectValues()
{
    QVariantMap& v = edit_.values;
    for (const Binding& b : bindings_) {
        if (auto* d = qobject_cast<ui::DateEdit*>(b.control)) {
            v.insert(b.field, d->date());
        } else if (auto* e = qobject_cast<QLineEdit*>(b.control)) {
            // A text box is stored as an int when its original value was numeric, or when the
            // field is emailport or rmdrefresh. toInt of the trimmed text turns " 25 " into 25 and
            // any non-number into 0.
            const QVariant was = edit_.original.value(b.field);
            const bool number = was.metaType().id() == QMetaType::Int || was.metaType().id() == QMetaType::LongLong ||
                                was.metaType().id() == QMetaType::Double;
            if (number || b.field == QLatin1String("emailport") || b.field == QLatin1String("rmdrefresh")) {
                v.insert(b.field, e->text().trimmed().toInt());
            } else {
                v.insert(b.field, e->text());
            }
        } else if (auto* c = qobject_cast<QCheckBox*>(b.control)) {
            v.insert(b.field, c->isChecked());
        } else if (auto* s = qobject_cast<QSpinBox*>(b.control)) {
            v.insert(b.field, s->value());
        } else if (auto* cb = qobject_cast<QComboBox*>(b.control)) {
            // Stores only the code, so "LIFO - Last In First Out" is saved as "LIFO".
            v.insert(b.field, cb->currentText().section(QLatin1Char(' '), 0, 0));
        }
    }
    for (int i = 0; i < glBoxes.size(); ++i) {
        edit_.glCodes.insert(QString::fromLatin1(PreferGLBoxes()[i].field), glBoxes[i]->text().trimmed());
    }
    edit_.backupDir = edtBackupdir->text().trimmed();
    edit_.barcodeType = rdbEan13->isChecked()    ? QStringLiteral("EAN13")
                        : rdbCode39->isChecked() ? QStringLiteral("CODE39")
                                                 : QStringLiteral("CODE128");
}

bool TfrmPrefer::cmdOKClick()
{
    // edit_ has to hold the values on screen before SavePreferences judges them.
    collectValues();
    switch (SavePreferences(edit_, fieldsChanged())) {
        case PreferencesSaveResult::Saved:
            // After a save the form counts as unchanged, and DetailFieldsChanged tells its caller
            // that something was saved.
            FieldsChanged = false;
            DetailFieldsChanged = true;
            return true;
        case PreferencesSaveResult::EmailTestNeeded:
            // Opens the Email page (index 3) and puts the focus on Test, since the mail settings
            // need a test before they can be saved.
            pagPrefer->setCurrentIndex(3);
            cmdTest->setFocus();
            return false;
        case PreferencesSaveResult::NumberTooLong:
            for (const NumberingBoxes& row : std::as_const(numbering_)) {
                // Finds the row whose stem SavePreferences refused, opens the Source Docs page and
                // that row's ledger sub-tab, and marks the prefix box with the reason given.
                if (row.stem != edit_.refusedNumbering) continue;
                pagPrefer->setCurrentIndex(2);
                pagSource->setCurrentIndex(row.page);
                markField(row.prefix, false, edit_.refusedNumberingReason);
                row.prefix->setFocus();
            }
            return false;
        case PreferencesSaveResult::Failed:
            // Any other failure goes back to the Company page.
            pagPrefer->setCurrentIndex(0);
            edtConumber->setFocus();
            return false;
    }
    return false;
}

void TfrmPrefer::cmdTestClick()
{
    collectValues();
    // A server of "-" means no mail is sent, so there is nothing to test.
    if (edit_.values.value(QStringLiteral("emailsvr")).toString().trimmed() == QLatin1String("-")) return;
    lblStatus->setText(QStringLiteral("Connecting to the mail server..."));
    lblStatus->setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // repaint draws the message now instead of waiting for the event loop, so it shows during the
    // test.
    lblStatus->repaint();
    // The test updates tested through a reference and the result is then copied back, so
    // edit_.emailTested records whether a test has passed.
    bool tested = edit_.emailTested;
    TestPreferMailConnection(edit_.values, tested, [this](bool ok) {
        // The status line reads the outcome while its message is up.
        QApplication::restoreOverrideCursor();
        lblStatus->setText(ok ? QStringLiteral("Success") : QStringLiteral("Error"));
        lblStatus->repaint();
    });
    edit_.emailTested = tested;
    // The status line is hidden again once the test returns; the outcome was only shown inside the
    // callback.
    lblStatus->setVisible(false);
    edtEmailsvr->setFocus();
}

void TfrmPrefer::cmdNextClick()
{
    const int count = pagPrefer->count();
    int index = pagPrefer->currentIndex();
    // Steps forward with wrap-around and skips hidden tabs: from Miscellaneous (5), the hidden tab
    // 6 is passed over and Company (0) is chosen. After count steps the loop stops in any case.
    for (int n = 0; n < count; ++n) {
        index = (index + 1) % count;
        if (pagPrefer->isTabVisible(index)) break;
    }
    pagPrefer->setCurrentIndex(index);
}

void TfrmPrefer::highlightTab(int Index)
{
    // The tab of the page in use stands out; the page left goes back to the
    // plain text colour.
    QTabBar* bar = pagPrefer->tabBar();
    // QColor() is an invalid colour, which puts the tab back to the bar's normal text colour.
    if (litPage_ >= 0 && litPage_ != Index) bar->setTabTextColor(litPage_, QColor());
    if (Index >= 0) bar->setTabTextColor(Index, palette().color(QPalette::Highlight));
    litPage_ = Index;
}

void TfrmPrefer::pageChanged(int Index)
{
    highlightTab(Index);
    // Before the first show the focus is left alone, since FormShow sets it itself.
    if (!shown_) return;
    QWidget* first = nullptr;
    switch (Index) {
        case 0:
            first = edtConumber;
            break;
        case 1:
            first = glBoxes.value(0);
            break;
        case 3:
            first = edtEmailsvr;
            break;
        case 4:
            first = named_.value(QStringLiteral("chkValidqt4inv"));
            break;
        case 5:
            first = edtBackupdir;
            break;
        // Source Docs (2) is left to pagSource's own focus handling; other indexes change nothing.
        default:
            break;
    }
    if (first) first->setFocus();
}
