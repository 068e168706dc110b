// The lookup dialog: every lookup code's list, selection, Close, the
// remembered row, Add, incremental search and the values handed back.

#include "tests/app/appfixture.h"

#include "app/forms/frmhelpform.h"
#include "app/forms/registerappforms.h"
#include "core/modulecodes.h"
#include "platform/db/datasetmodel.h"
#include "platform/ui/widgets/grid.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// Fixture for the lookup dialog tests. Each test starts the app with the app forms registered in
// the window registry, where Add and ShowLookup look forms up. User "s" is made current, and the
// test keeps the user's record number so the Add test can change that user's modules row by
// record.
class HelpformTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        start();
        RegisterAppForms(ui::windowRegistry());
        CurrentUserName = QStringLiteral("s");
        // The record is read by name, so later updates of mnpsmain by CurrentUserRecNo reach this
        // same user.
        CurrentUserRecNo = scalar("select record from mnpsmain where name='s'").toInt();
    }
    // Collects the column captions of the form's list in their order. The test joins them with '|'
    // to compare against Expected::captions; for example, the stock list gives "Code|Name|UMS".
    QStringList captions(const TfrmHelpform& f) const
    {
        QStringList c;
        for (const LookupColumn& col : f.list().columns) c << col.caption;
        return c;
    }
    // The grid row showing a text in the first column; -1 when none.
    static int rowOf(const TfrmHelpform& f, const QString& text)
    {
        // Scans the model top to bottom and compares the display text of column 0. With duplicate
        // texts the lowest row wins.
        const QAbstractItemModel* m = f.grdGrid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, 0).data().toString() == text) return r;
        }
        return -1;
    }
    // Four debtors whose names are "Name of " plus the code, for example "Name of ZETA". O'NEIL
    // and ONEIL differ only by the quote, so a search or locate that dropped or mangled the quote
    // would land on the wrong one.
    void addDebtors()
    {
        for (const char* c : {"ALPHA", "O'NEIL", "ONEIL", "ZETA"}) {
            exec("insert into ardata (arpcode, arpname) values (:c, :n)",
                 {{"c", QString::fromLatin1(c)}, {"n", QStringLiteral("Name of ") + QString::fromLatin1(c)}});
        }
    }
};

// One row per lookup code. captions is the form's column captions joined with '|', so
// "Code|Name|UMS" means three columns in that order. returned is the field whose value the list
// hands back.
struct Expected {
    int code;
    const char* title;
    const char* captions;  // joined with "|"
    const char* returned;
};

// Every lookup code: its title, its columns and the column handed back.
const Expected kLists[] = {
    {9800100, "Code Selection for Stock Data", "Code|Name|UMS", "code"},
    {9800000, "Code Selection for Debtors' Data", "Code|Name", "arpcode"},
    {9800050, "Code Selection for Creditors' Data", "Code|Name", "arpcode"},
    {9800105, "Code Selection for Salesmen Data", "Code|Name", "code"},
    {9000120, "Code Selection for Location Data", "Code|Name", "code"},
    {9000125, "Code Selection for Business Types", "Code|Name", "code"},
    {9000135, "Code Selection for Payment Types", "Code|Name", "code"},
    {9000130, "Selection for Credit Card Types", "Credit Card Name", "name"},
    {9800110, "Selection for Price Table Start Dates", "Start Date|End Date", "startdate"},
    {9000195, "Code Selection for Assets", "Code|Name", "code"},
    {9000245, "Code Selection for Asset Categories", "Code|Name", "code"},
    {9000335, "Selection for Asset Codes With Capital Goods Adjustments", "Code|Name", "code"},
    {9000200, "Code Selection for Warranties", "Code|Debtor's Name", "wno"},
    {9000235, "Code Selection for Income/Deduction Data", "Code|Name", "code"},
    {9000250, "Selection for Tax Analysis Codes", "Code|Name", "code"},
    {9000255, "Selection for GST Tax Codes", "Code|Name|Rate", "code"},
    {9000155, "Code Selection for General Ledger", "Code|Name|Type", "glcode"},
    {9000240, "Code Selection for GL Groups", "Code|Name|Type", "glcode"},
    {9000230, "Expense Code Selection For Employee", "Code|Name|Type", "glcode"},
    {9000315, "Expense Code Selection", "Code|Name|Type", "glcode"},
    {9000215, "Expense Description Selection", "Name", "glname"},
    {9000210, "Code Selection for Employee Data", "Code|Name", "eno"},
    {9000320, "Code Selection for Employee Data In Expense Limits Table", "Code|Name", "eno"},
    {9000220, "Employee Name Selection", "Name", "ename"},
    {9000260, "Selection for Batch IDs", "Batch ID|Description", "batchid"},
    {9000170, "Selection Of Creditors' Invoice Numbers", "Invoice Number|Date|Creditor's Name", "invno"},
    {9000340, "Selection Of Creditors' Invoice Numbers", "Invoice Number", "invno"},
    {9800115, "Selection Of Debtors' Invoice Numbers", "Invoice Number|Date|Debtor's Name", "invno"},
    {9000385, "Selection Of Debtors' Consignment  Numbers", "CSN No.|Date|Debtor's Name", "invno"},
    {9000390, "Selection Of Debtors' Consignment Sales Numbers", "CSN Sales No.|Date|Debtor's Name", "tranno"},
    {9000395, "Selection Of Debtors' Consignment Return Numbers", "CSN Retn No.|Date|Debtor's Name", "tranno"},
    {9000400, "Selection Of Creditors' Consignment Receipt Numbers", "Invoice Number|Date|Creditor's Name", "tranno"},
    {9000405, "Selection Of Creditors' Consignment Return Numbers", "Invoice Number|Date|Creditor's Name", "tranno"},
    {9000415, "Selection Of Creditors' Consignment Sales Numbers", "Invoice Number|Date|Creditor's Name", "tranno"},
    {9000205, "Selection Of Warranty Claim Invoice Numbers", "Invoice Number", "invno"},
    {9000355, "Selection Of Debtors' Invoice Numbers", "Invoice Number|Date|Amount", "invno"},
    {9000360, "Selection Of Creditors' Invoice Numbers", "Invoice Number|Date|Amount", "invno"},
    {9000375, "Selection Of Creditors' Invoice Numbers With Stock Code ", "Invoice Number|Date", "invno"},
    {9000150, "Selection for Credit Note Numbers", "C/Note No.|Date|Debtor's Name", "tranno"},
    {9000265, "Selection for Debit Note Numbers", "D/Note No.|Date|Debtor's Name", "tranno"},
    {9000270, "Selection for Credit Note Numbers", "C/Note No.|Date|Creditor's Name", "tranno"},
    {9000180, "Selection for Debit Note Numbers", "D/Note No.|Date|Creditor's Name", "tranno"},
    {9000280, "Selection for Quotation Numbers", "Quote No.|Date|Debtor's Name", "tranno"},
    {9000285, "Selection for Purchase Order Numbers", "P/Order No.|Date|Creditor's Name", "tranno"},
    {9000165, "Selection for GL Transaction Numbers", "Tran. No.|Date|Payee/Description", "tranno"},
    {9000190, "Selection for Stock Adjustment Numbers", "Tran. No.|Date|Description", "tranno"},
    {9000175, "Selection for Transaction Numbers", "Transaction No.", "tranno"},
    {9000185, "Selection for Stock Receipt Numbers", "Stock Receipt No.", "tranno"},
    {9000225, "Selection for Expense Claim Transaction Numbers", "Expense Claim Transaction Numbers", "tranno"},
    {9000325, "Selection for Asset Transaction Numbers", "Asset Transaction No.", "tranno"},
    {9000290, "Selection Of Bank Accounts For Cheque Writing", "Code|Name", "glcode"},
    {9000295, "Selection Of Unused Cheque Numbers", "Cheque Number", "chequeno"},
    {9000300, "Selection Of Manual Transactions For Cheque Writing", "Payee|Amount", "payee"},
    {9000330, "Selection Of User Names", "User Name", "realname"},
    {9000310, "Selection Of Import IDs", "Import ID", "impgid"},
    {9000345, "Selection Of GL Transaction Number With Deposits For Supply", "GL Transaction Number", "tranno"},
    {9000350, "Selection Of Delivery Order Numbers Issued For Future Supplies", "Delivery Order Number", "invno"},
    {9000365, "Selection Of Country Codes", "Code|Name", "code"},
    {9000370, "Selection Of Currency Codes", "Code|Name", "code"},
    {9000420, "Selection Of Industry Codes", "Code|Name", "code"},
    {9000380, "Selection Of Debtor Consignment Numbers With Quantities For Stock ", "CSN No.|Stock Description|Bal. Qty",
     "csnno"},
    {9000410, "Selection Of Creditor Consignment Numbers With Quantities For Stock ",
     "CSN No.|Stock Description|Bal. Qty", "csnno"},
    {9000275, "Selection for Invoice Numbers", "Invoice No.|Inv. Date|Outstanding", "invref"},
    {1234567, "Code Selection for Stock Data", "Code|Name|UMS", "code"},
};

TEST_F(HelpformTest, EveryListOpensWithItsTitleColumnsAndReturnedColumn)
{
    Settings[73] = QStringLiteral("gltran");  // a table holding transaction numbers
    // Each list is opened twice: against empty tables, then after rows are added. So every list
    // must open with an active query in both cases. The rows and Settings added on the second pass
    // are never removed, so the closing checks below run against them.
    for (const bool withRows : {false, true}) {
        if (withRows) {
            // A row or two in the lists' tables, with every slot a list reads set.
            addDebtors();
            exec("insert into stokdat (code, name, ums) values ('ST1', 'Bolt', 'PCS')");
            exec("insert into glac (glcode, glname, gltype, grprecno) values ('9000', 'Cash', 'A', 1)");
            exec("insert into gltran (tranno, trandate, payee, desc, batchrecno, trantype, impgid) "
                 "values ('GL1', '2024-01-05', '', 'Petty cash', 5, 'JV', 'IMP1')");
            exec("insert into arledger (arprecno, invref, trandate, debit) values (1, 'INV1', '2024-01-05', 100.00)");
            // The Settings values below are set together with the rows, so every slot that a
            // list's query reads holds a value on the filled pass.
            Settings[2] = 1;
            Settings[20] = 1;
            Settings[26] = 5;
            Settings[91] = scalar("select record from stokdat where code='ST1'").toInt();
            Settings[80] = QStringLiteral("JV");
        }
        for (const Expected& e : kLists) {
            SCOPED_TRACE(e.code);
            // Both are cleared per code, so no list starts on a row remembered from the list
            // opened before it.
            HelpSelection.clear();
            HelpLastCode.clear();
            TfrmHelpform form(e.code);
            // The stock lists' titles end with the stock code when there is one.
            EXPECT_EQ(form.windowTitle(), QString::fromUtf8(e.title) + (withRows && (e.code == 9000380 || e.code == 9000410)
                                                                            ? QStringLiteral("ST1")
                                                                            : QString()));
            EXPECT_EQ(captions(form).join(QLatin1Char('|')), QString::fromUtf8(e.captions));
            EXPECT_EQ(form.list().returned, QString::fromLatin1(e.returned));
            // An active query is expected even when the table is empty, so opening a list never
            // depends on it having rows.
            EXPECT_TRUE(form.listQuery().active());
            // Closes each dialog before the next code is opened.
            form.cmdCancelClick();
        }
    }
    // The filled lists hold their rows.
    Settings[26] = 5;
    // The expected counts are read from the tables rather than written out. The stock count leaves
    // out hidden rows, as the list is expected to.
    const int debtors = scalar("select count(*) from ardata").toInt();
    const int stock = scalar("select count(*) from stokdat where not hide").toInt();
    // Pairs of lookup code and expected row count. 9000165, 9000355 and 9000310 each expect the
    // single gltran or arledger row inserted on the filled pass above (GL1, INV1 and import ID
    // IMP1).
    for (const auto& [code, rows] : std::vector<std::pair<int, int>>{{9800000, debtors}, {9800100, stock}, {9000165, 1},
                                                                      {9000355, 1}, {9000310, 1}}) {
        SCOPED_TRACE(code);
        TfrmHelpform form(code);
        EXPECT_EQ(form.grdGrid->rowCount(), rows);
    }
}

TEST_F(HelpformTest, SelectHandsBackTheRowAndCloseLeavesTheSelection)
{
    addDebtors();
    // A preset selection places the list on that row when it opens, as the next check shows.
    HelpSelection = QStringLiteral("ONEIL");
    {
        TfrmHelpform form(9800000);
        EXPECT_EQ(form.listQuery().fieldByName("arpcode").asString(), QStringLiteral("ONEIL"));
        form.grdGrid->setCurrentRow(rowOf(form, QStringLiteral("ZETA")));
        // OK takes the current row, ZETA, not the preset ONEIL. It hands back the list's returned
        // field (arpcode), sets Settings[1] to 1, and records the value in HelpLastCode.
        form.cmdOKClick();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(HelpSelection, QStringLiteral("ZETA"));
    EXPECT_EQ(Settings[1].toInt(), 1);
    EXPECT_EQ(HelpLastCode, QStringLiteral("ZETA"));

    // Close: the caller's text stays, slot::DialogResult is 2.
    HelpSelection = QStringLiteral("ALPHA");
    {
        TfrmHelpform form(9800000);
        form.grdGrid->setCurrentRow(rowOf(form, QStringLiteral("ZETA")));
        // Close with ZETA current must not touch HelpSelection, even though the caller had set it
        // to ALPHA.
        form.cmdCancelClick();
    }
    EXPECT_EQ(HelpSelection, QStringLiteral("ALPHA"));
    EXPECT_EQ(Settings[1].toInt(), 2);

    // An empty selection opens on the row the last lookup left.
    HelpSelection.clear();
    TfrmHelpform form(9800000);
    // HelpLastCode holds ZETA from the accepted pick above, and ZETA was also the current row at
    // Close.
    EXPECT_EQ(form.listQuery().fieldByName("arpcode").asString(), QStringLiteral("ZETA"));
}

TEST_F(HelpformTest, TypedTextWithAQuoteFindsOnlyLiteralMatches)
{
    addDebtors();
    exec("delete from taxcode");
    // Two tax codes of types S and P, both shown in help. HelpFilter picks between them by type,
    // as the checks below show.
    exec("insert into taxcode (code, type, desc, rate, showinhelp) values ('SR', 'S', 'Standard', 6, True)");
    exec("insert into taxcode (code, type, desc, rate, showinhelp) values ('TX', 'P', 'Purchase', 6, True)");
    {
        HelpSelection = QStringLiteral("O'NEIL");  // located exactly, quote and all
        // The locate matches "O'NEIL" as a whole value. ONEIL, which sorts after it, must not be
        // chosen instead.
        TfrmHelpform form(9800000);
        EXPECT_EQ(form.listQuery().fieldByName("arpcode").asString(), QStringLiteral("O'NEIL"));
        // Typing in the grid searches from the top.
        form.show();
        QApplication::setActiveWindow(&form);
        // Row 0 is ALPHA, so the typed search starts away from both candidates. "O" followed by
        // the quote must end on O'NEIL, not ONEIL.
        form.grdGrid->setCurrentRow(0);
        form.grdGrid->view()->setFocus();
        QTest::keyClicks(form.grdGrid->view(), "O'");
        EXPECT_EQ(form.listQuery().fieldByName("arpcode").asString(), QStringLiteral("O'NEIL"));
        form.cmdCancelClick();
    }
    // A filter with a quote is a value, not statement text.
    HelpFilter = QStringLiteral("S' or '1'='1");
    HelpSelection.clear();
    {
        TfrmHelpform form(9000255);
        EXPECT_EQ(form.grdGrid->rowCount(), 0);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Selection for GST Tax Codes (Purchases Only)"));
        // With no current row, OK must still close cleanly and leave an empty selection rather
        // than a stale one.
        form.cmdOKClick();  // nothing to pick: an empty text
        EXPECT_EQ(HelpSelection, QString());
    }
    // Only SR has type S, so exactly one row remains.
    HelpFilter = QStringLiteral("S");
    TfrmHelpform form(9000255);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Selection for GST Tax Codes (Supplies Only)"));
    ASSERT_EQ(form.grdGrid->rowCount(), 1);
    form.cmdOKClick();
    EXPECT_EQ(HelpSelection, QStringLiteral("SR")) << "the code, without the blank before the bracket";
    // HelpFilter is a global. It is cleared so it does not narrow lookups opened later.
    HelpFilter.clear();
}

TEST_F(HelpformTest, AddReadsTheListAgainOnTheNewRow)
{
    addDebtors();
    // A stand-in debtor form: it adds a row and leaves its code.
    ui::windowRegistry().add(QStringLiteral("TfrmArpcode"), [](const ui::WindowRequest&) { return ui::ModalOk; });
    // Plays the debtor form. It checks that the request carries the AddDebtors tag, inserts NEWCO,
    // and leaves its code in HelpSelection. Any other form is cancelled.
    answer_ = [this](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass != QLatin1String("TfrmArpcode")) return ui::ModalCancel;
        EXPECT_EQ(r.tag, mod::AddDebtors);
        exec("insert into ardata (arpcode, arpname) values ('NEWCO', 'New Co')");
        HelpSelection = QStringLiteral("NEWCO");
        return ui::ModalOk;
    };
    // With this modules string the debtor list shows Add. With an empty string (below) it does
    // not.
    exec("update mnpsmain set modules='_1000605_' where record=:r", {{"r", CurrentUserRecNo}});
    HelpSelection.clear();
    const int before = scalar("select count(*) from ardata").toInt();
    TfrmHelpform form(9800000);
    EXPECT_FALSE(form.cmdAdd->isHidden());
    // After the add form returns OK, the list is read again and placed on the code the form left.
    // That gives one more row than before, with NEWCO current.
    form.cmdAddClick();
    EXPECT_EQ(form.grdGrid->rowCount(), before + 1);
    EXPECT_EQ(form.listQuery().fieldByName("arpcode").asString(), QStringLiteral("NEWCO"));
    form.cmdCancelClick();

    // Without the right, or in drill-down mode, no Add; a list without an
    // Add form has none either.
    exec("update mnpsmain set modules='' where record=:r", {{"r", CurrentUserRecNo}});
    // The temporary form is built only to read its Add button.
    EXPECT_TRUE(TfrmHelpform(9800000).cmdAdd->isHidden());
    exec("update mnpsmain set modules='_1000605_' where record=:r", {{"r", CurrentUserRecNo}});
    // In drill-down mode the form uses the shared qryDrillglac query instead of its own, and Add
    // stays hidden even though the right is held.
    Settings[slot::DrillDownOpen] = true;
    {
        TfrmHelpform drill(9800000);
        EXPECT_TRUE(drill.cmdAdd->isHidden());
        EXPECT_EQ(&drill.listQuery(), &dtaQry->qryDrillglac);
    }
    Settings[slot::DrillDownOpen] = false;
    // 1234567 opens with the same title and columns as the stock list (see kLists), yet has no Add
    // form, so Add is hidden.
    EXPECT_TRUE(TfrmHelpform(1234567).cmdAdd->isHidden());

    // The shared code form is told which table it adds to: business types
    // from their list, payment types from theirs, MSIC codes from the
    // industry list (a new company holds none it would offer); 0 again
    // afterwards.
    ui::windowRegistry().add(QStringLiteral("TfrmAreadet"), [](const ui::WindowRequest&) { return ui::ModalCancel; });
    // Grants the three rights so Add is shown on all three code lists.
    exec("update mnpsmain set modules='_1000205__1000305__1000455_' where record=:r", {{"r", CurrentUserRecNo}});
    QList<int> modules;
    // Records CodeTableModule at the moment TfrmAreadet is requested, which is while the add form
    // would be open.
    answer_ = [&](const ui::WindowRequest& r) -> std::optional<int> {
        if (r.formClass == QLatin1String("TfrmAreadet")) modules << CodeTableModule;
        return ui::ModalCancel;
    };
    for (int lookup : {9000125, 9000135, 9000420}) {
        TfrmHelpform codes(lookup);
        ASSERT_FALSE(codes.cmdAdd->isHidden()) << lookup;
        codes.cmdAddClick();
        codes.cmdCancelClick();
    }
    // The order matches the loop: business types, payment types, then industry codes.
    EXPECT_EQ(modules, QList<int>({mod::ManageBusinessTypes, mod::ManagePaymentTypes, mod::ManageIndustryCodes}));
    // After each Add returns, CodeTableModule is reset to 0, so later uses of the shared form do
    // not inherit a table.
    EXPECT_EQ(CodeTableModule, 0);
}

TEST_F(HelpformTest, BatchListLeavesOutTheBatchOnlyWhileShown)
{
    // Three visible batches in one module. Only B2 is expected in the list below.
    for (const char* id : {"B1", "B2", "!!X"}) {
        exec("insert into batch (module, batchid, description, hide) values ('ARINV', :b, 'Batch', False)",
             {{"b", QString::fromLatin1(id)}});
    }
    // The list reads the shared qrySelebatch, whose module parameter the caller sets beforehand.
    dtaQry->qrySelebatch.paramByName("cModule").setAsString(QStringLiteral("ARINV"));
    // B1 is the batch named in Settings[95], which the list leaves out while it is shown.
    Settings[95] = QStringLiteral("B1");
    {
        TfrmHelpform form(9000260);
        EXPECT_EQ(form.grdGrid->rowCount(), 1);
        EXPECT_EQ(form.listQuery().fieldByName("batchid").asString(), QStringLiteral("B2"));
        form.cmdCancelClick();
    }
    // Reopened after the dialog closes, the shared query must give its full rows with no filter
    // left on. Leaving the batch out must not outlive the dialog.
    dtaQry->qrySelebatch.open();
    EXPECT_EQ(dtaQry->qrySelebatch.recordCount(), 2);  // the shared list is untouched
    EXPECT_FALSE(dtaQry->qrySelebatch.filtered());
}

TEST_F(HelpformTest, ValuesHandedBackInSlotsAndSpaceSorts)
{
    exec("insert into cwlog (cwbankrecno, payee, credit) values (3, 'Tenaga', 250.40)");
    // 3 matches the cwlog row's cwbankrecno, so the manual-transaction list holds that one row.
    Settings[52] = 3;
    {
        TfrmHelpform form(9000300);
        // OK hands back the payee as the selection and puts the row's credit in Settings[63].
        form.cmdOKClick();
    }
    EXPECT_EQ(HelpSelection, QStringLiteral("Tenaga"));
    EXPECT_DOUBLE_EQ(Settings[63].toDouble(), 250.40);

    addDebtors();
    HelpSelection.clear();
    TfrmHelpform form(9800000);
    // Sorting by column 1 and back to 0 checks that the grid's model follows each request, rather
    // than keeping its first sort.
    form.sortByColumn(1);
    EXPECT_EQ(form.grdGrid->datasetModel()->sortColumn(), 1);
    form.sortByColumn(0);
    EXPECT_EQ(form.grdGrid->datasetModel()->sortColumn(), 0);
}

TEST_F(HelpformTest, ShowLookupReachesTheDialogAndItRenders)
{
    InstallAppFormHooks();
    // The app hooks are installed and then the window hook is removed, so ShowLookup runs the
    // dialog modally for real.
    ui::setWindowHook(nullptr);  // the real dialog
    addDebtors();
    HelpSelection = QStringLiteral("ALPHA");
    // ShowLookup blocks until the dialog closes. This zero-delay timer fires inside the dialog's
    // event loop, where it finds the dialog as the active modal widget, saves a picture of it next
    // to the test program, picks O'NEIL and presses OK.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TfrmHelpform*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("helpform.png"));
        EXPECT_TRUE(form->grab().save(file));
        form->grdGrid->setCurrentRow(rowOf(*form, QStringLiteral("O'NEIL")));
        form->cmdOKClick();
    });
    ShowLookup(9800000);
    // The pick made inside the running dialog is what ShowLookup's caller sees, with Settings[1]
    // set to 1 as for any OK.
    EXPECT_EQ(HelpSelection, QStringLiteral("O'NEIL"));
    EXPECT_EQ(Settings[1].toInt(), 1);
}

}  // namespace
