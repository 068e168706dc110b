// The opening balances after a year-end closing: the openings are entered
// through the opening-balance windows, a few documents of the year are
// saved, the year is closed, and then the windows' own Save must keep to the
// recorded closing. A save with nothing changed writes nothing, a date typed
// into a shut period is marked and refused again by the save, and no
// opening row of a shut period is added, changed, moved or removed; rows in
// the open period can still be corrected.

#include "tests/documents/docfixture.h"
#include "tests/ledger/glfixture.h"
#include "tests/support/rowdiff.h"

#include "app/preferences.h"
#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/modulecodes.h"
#include "core/utils.h"
#include "ledger/gltransactions.h"
#include "maintenance/yearend.h"
#include "masters/forms/frmarpob.h"
#include "masters/forms/frmarpobdet.h"
#include "masters/forms/frmglob.h"
#include "masters/forms/frmglobdet.h"
#include "masters/forms/frmstkob.h"
#include "masters/forms/frmstkobdet.h"
#include "masters/forms/registermasterforms.h"
#include "platform/db/query.h"
#include "platform/ui/access.h"
#include "platform/ui/jobrunner.h"
#include "platform/ui/registry.h"
#include "platform/ui/widgets/edits.h"
#include "services/postingplan.h"

#include <QPushButton>

namespace {

using Operation = ui::LineListEditor::Operation;

const QDate kOpening(2024, 1, 1);

class OpeningsAfterClosing : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        Settings[slot::ScratchName1] = QStringLiteral("nc0001.dat");
        Settings[slot::GstLockOn] = false;
        options.databaseName = QStringLiteral("MyData");
        bank = account("BANK");
        capital = account("CAPITAL");
        expenses = account("EXPENSES", "PL");
        re = account("RE", "RE");
        sql("update prefer set fiscalmonth1=1, currentyear=2024");
        ui::setAccessCheck([](int) { return true; });
        RegisterMasterForms(ui::windowRegistry());
        // A window the one under test would open is only noted.
        ui::setWindowHook([this](const ui::WindowRequest& r) -> std::optional<int> {
            opened << r.formClass;
            return ui::ModalCancel;
        });
        enterOpenings();
        // The year's business: an invoice to the debtor and a payment.
        DocumentSaveRequest inv = request(DocKind::SalesInvoice, "D001", {line(item2, 1, 40.00, SR)});
        ASSERT_EQ(SaveDocument(inv).outcome, DocumentSaveResult::Saved);
        GLTranSave pay = testsupport::glTransaction("3", {testsupport::glLine(expenses, 110, 0), testsupport::glLine(bank, 0, 110)}, 3,
                                                    "Rent");
        ASSERT_TRUE(SaveGLTransaction(pay).ok);
        prompter_.clear();
    }
    void TearDown() override
    {
        ui::setWindowHook(nullptr);
        ui::setAccessCheck({});
        DocFixture::TearDown();
    }

    // The openings as a user enters them: the GL rows in the detail window,
    // the debtor's and creditor's invoices behind DLOB and CLOB, the opening
    // stock in its own window, each list saved with its window's Save.
    void enterOpenings()
    {
        {
            TfrmGlob form;
            form.show();
            {
                TfrmGlobdet det(mod::AddGLOpeningBalances);
                det.show();
                for (const auto& [code, amount] : {std::pair{"BANK", 5000.0}, std::pair{"DEBTORS", 1000.0},
                                                  std::pair{"CREDITORS", -500.0}, std::pair{"CAPITAL", -5500.0}}) {
                    det.edtGlcode->setText(QLatin1String(code));
                    det.edtAmt->setValue(amount);
                    ASSERT_TRUE(det.save()) << code << " " << det.edtGlcode->toolTip().toStdString();
                }
                det.setFieldsChanged(false);
                det.reject();
            }
            addPartyRow(mod::AddDebtorsOpeningBalances, "D001", QDate(2023, 12, 15), "OB-INV1", 1000.0);
            addPartyRow(mod::AddCreditorsOpeningBalances, "C001", QDate(2023, 12, 20), "OB-PI1", -500.0);
            form.balanceCheck();
            form.controlCheck("all");
            ASSERT_EQ(form.saveNotice(), "");
            form.saveClick();
            ASSERT_EQ(prompter_.messages().value(0), "Opening balances saved successfully");
        }
        ProgramDate = kOpening;
        TfrmStkob stock;
        stock.show();
        {
            TfrmStkobdet det(mod::AddOpeningStockBalances);
            det.show();
            det.edtCode->setText("ITEM1");
            det.edtQty->setValue(10);
            det.edtUnitamt->setValue(20);
            ASSERT_TRUE(det.save()) << det.datTrandate->toolTip().toStdString();
            det.reject();
        }
        ASSERT_TRUE(stock.saveClick());
        ASSERT_EQ(scalar("select trandate from stokob").toDate(), kOpening);
        ASSERT_EQ(scalar("select count(*) from gledger where ob and trandate=:d", {{"d", kOpening}}).toInt(), 4);
    }

    void addPartyRow(int Tag, const QString& Code, const QDate& Date, const QString& Invoice, double Amount)
    {
        TfrmArpobdet det(Tag);
        det.show();
        det.edtArpcode->setText(Code);
        det.datTrandate->setDate(Date);
        det.edtInvref->setText(Invoice);
        det.edtDebit->setValue(Amount);
        ASSERT_TRUE(det.save()) << det.datTrandate->toolTip().toStdString();
        det.reject();
    }

    void closeYear(const QDate& date, bool keep)
    {
        YearEndOptions o;
        o.CloseDate = date;
        o.KeepClosedData = keep;
        o.RERecNo = re;
        ui::SyncJobRunner runner;
        ASSERT_TRUE(runner.run(options, [o](ui::JobReport& r) { YearEndClosingJob(r, o); }).committed());
        // As the closing's window leaves it.
        Settings[slot::FiscalYearStart] = CurrentFiscalYear().Start;
    }

    void savePreferences(const QVariantMap& Changes)
    {
        PreferencesEdit e = ReadPreferencesForEdit();
        e.values[QStringLiteral("batches")] = false;
        for (auto it = Changes.cbegin(); it != Changes.cend(); ++it) e.values[it.key()] = it.value();
        ASSERT_EQ(SavePreferences(e, false), PreferencesSaveResult::Saved);
    }

    // Every row of the ledgers, record included (a row written anew is a
    // row changed), and the stock on hand; only those dated up to UpTo when
    // it is given.
    QStringList ledgerRows(const QDate& UpTo = {})
    {
        QStringList out;
        for (const QString t : {"gledger", "arledger", "apledger", "stokmove", "stokob"}) {
            const db::Result r = UpTo.isValid() ? sql("select * from " + t + " where trandate<=:d order by record", {{"d", UpTo}})
                                                : sql("select * from " + t + " order by record");
            for (const db::Row& row : r.rows) {
                QStringList cells;
                for (int i = 0; i < row.size(); ++i) cells << r.columns.at(i).toLower() + "=" + row[i].toString();
                out << t + ":" + cells.join('|');
            }
        }
        if (!UpTo.isValid())
            for (const db::Row& r : sql("select code, qtyonhand from stokdat order by code").rows)
                out << "stokdat:" + r[0].toString() + "=" + r[1].toString();
        return out;
    }

    static std::string differences(const QStringList& before, const QStringList& after)
    {
        return testsupport::rowDifferences(before, after);
    }

    // The GL opening amounts by account.
    QStringList openingFigures()
    {
        QStringList out;
        for (const db::Row& r : sql("select a.glcode, sum(g.debit-g.credit) from gledger g join glac a on "
                                    "a.record=g.glrecno where g.ob group by a.glcode order by a.glcode")
                                    .rows)
            out << r[0].toString() + QStringLiteral(" %1").arg(r[1].toDouble(), 0, 'f', 2);
        return out;
    }

    QStringList trialBalanceUpTo(const QDate& date)
    {
        QStringList out;
        for (const db::Row& r : sql("select a.glcode, sum(g.debit-g.credit) from gledger g join glac a on "
                                    "a.record=g.glrecno where g.trandate<=:d group by a.glcode order by a.glcode",
                                    {{"d", date}})
                                    .rows)
            if (RoundDecimals(2, r[1].toDouble()) != 0) out << r[0].toString() + QStringLiteral(" %1").arg(r[1].toDouble(), 0, 'f', 2);
        return out;
    }

    // Moves Amount from CAPITAL to BANK in the GL list, as the detail window
    // would store the two rows' new amounts.
    static void moveAmountInList(double Amount)
    {
        db::Query& gl = dtaQry->qryGlob;
        for (const auto& [code, by] : {std::pair{"BANK", Amount}, std::pair{"CAPITAL", -Amount}}) {
            ASSERT_TRUE(gl.locate("glcode", QLatin1String(code)));
            const double amt = RoundDecimals(2, gl.fieldByName("debit").asFloat() - gl.fieldByName("credit").asFloat() + by);
            gl.edit();
            gl.fieldByName("debit").setAsFloat(amt > 0 ? amt : 0.0);
            gl.fieldByName("credit").setAsFloat(amt > 0 ? 0.0 : -amt);
            gl.fieldByName("amt").setAsFloat(amt);
            gl.post();
        }
    }

    ui::JobOptions options;
    int bank = 0, capital = 0, expenses = 0, re = 0;
    QStringList opened;
};

struct ClosingCase {
    const char* name;
    QDate close;
    bool keep;
    bool changesToEarlierYears;  // "Prev. Year Tran. Update"
    int currentYear;             // saved back in the preferences; 0: as the closing leaves it
    QDate proposed;              // the OB date the window starts on
    const char* opensOn;         // the day the books open on; "" when nothing is shut
};

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

class OpeningsAfterClosingTable : public OpeningsAfterClosing, public ::testing::WithParamInterface<ClosingCase> {};

// Each closing, then the GL opening-balance window: it starts on the date
// its rows carry and a Save with nothing changed writes nothing; a date
// typed back before the openings is marked and refused by the save too
// where it is shut; a changed amount is refused where its row is shut and
// otherwise lands at the row's own date, moving the closed period's trial
// balance by exactly the change where the period takes changes.
TEST_P(OpeningsAfterClosingTable, TheGLOpeningWindowKeepsToTheRecordedClosing)
{
    const ClosingCase& c = GetParam();
    closeYear(c.close, c.keep);
    if (c.changesToEarlierYears) savePreferences({{"allowprevyrupd", true}});
    if (c.currentYear != 0) savePreferences({{"currentyear", c.currentYear}});
    ASSERT_EQ(Settings[slot::AllowPrevYearUpdate].toBool(), c.changesToEarlierYears);
    const QString opensOn = QLatin1String(c.opensOn);
    const bool shut = !opensOn.isEmpty();

    const QStringList closedFigures = trialBalanceUpTo(c.close);
    const QStringList closedRows = ledgerRows(c.close);
    const QStringList allRows = ledgerRows();
    const QDate rowsDate = scalar("select max(trandate) from gledger where ob").toDate();
    ASSERT_EQ(rowsDate, c.proposed);

    // Nothing changed: nothing written.
    {
        TfrmGlob form;
        form.show();
        EXPECT_EQ(form.datObdate->date(), c.proposed);
        EXPECT_TRUE(form.obDateValid()) << form.datObdate->toolTip().toStdString();
        ASSERT_TRUE(form.cmdSave->isEnabled()) << form.saveNotice().toStdString();
        form.saveClick();
        EXPECT_EQ(prompter_.messages().value(0), "Opening balances saved successfully");
        EXPECT_EQ(differences(allRows, ledgerRows()), "");
    }

    // 100.00 moved from CAPITAL to BANK.
    const bool rowShut = c.keep && shut;
    const auto bankOpening = [this] {
        return scalar("select debit-credit from gledger where ob and glrecno=:g", {{"g", bank}}).toDouble();
    };
    const double bankBefore = bankOpening();
    {
        prompter_.clear();
        opened.clear();
        TfrmGlob form;
        form.show();
        ASSERT_TRUE(dtaQry->qryGlob.locate("glcode", "BANK"));
        // Where the rows lie in a shut period none is changed, removed or
        // added beside them (a new row takes their date).
        EXPECT_TRUE(form.lines()->run(Operation::Change));
        EXPECT_TRUE(form.lines()->run(Operation::Add));
        if (rowShut) {
            EXPECT_TRUE(form.lines()->run(Operation::Delete));
            EXPECT_EQ(prompter_.messages(),
                      QStringList({"Changes not allowed for transactions with dates earlier than " + opensOn,
                                   "Date cannot be earlier than " + opensOn,
                                   "Deletions not allowed for transactions with dates earlier than " + opensOn}));
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_TRUE(dtaQry->qryGlob.locate("glcode", "BANK"));
        } else {
            EXPECT_EQ(opened, QStringList({"TfrmGlobdet", "TfrmGlobdet"}));
        }
        prompter_.clear();
        moveAmountInList(100.00);
        form.balanceCheck();
        form.controlCheck("all");
        form.saveClick();
        if (rowShut) {
            // The save judges again, whatever the window let through.
            EXPECT_EQ(prompter_.messages().value(0),
                      "Changes not allowed for transactions with dates earlier than " + opensOn + " (GL code BANK)");
            EXPECT_EQ(differences(allRows, ledgerRows()), "");
        } else {
            EXPECT_EQ(prompter_.messages().value(0), "Opening balances saved successfully");
            // The rows keep their own date; the closed period's figures move
            // by the change only where the rows lie in it.
            EXPECT_EQ(scalar("select count(*) from gledger where ob and trandate<>:d", {{"d", rowsDate}}).toInt(), 0);
            EXPECT_EQ(RoundDecimals(2, bankOpening() - bankBefore), 100.00);
            if (c.keep) {
                QStringList expected = closedFigures;
                for (QString& line : expected) {
                    const QStringList parts = line.split(' ');
                    const double by = parts[0] == "BANK" ? 100.0 : parts[0] == "CAPITAL" ? -100.0 : 0.0;
                    line = parts[0] + QStringLiteral(" %1").arg(parts[1].toDouble() + by, 0, 'f', 2);
                }
                EXPECT_EQ(trialBalanceUpTo(c.close), expected);
            } else {
                EXPECT_EQ(trialBalanceUpTo(c.close), closedFigures);
                EXPECT_EQ(differences(closedRows, ledgerRows(c.close)), "");
            }
        }
    }

    // The OB date typed back before the openings.
    {
        prompter_.clear();
        const QStringList before = ledgerRows();
        const QStringList figures = trialBalanceUpTo(c.close);
        const QStringList openings = openingFigures();
        TfrmGlob form;
        form.show();
        const QDate back(2023, 12, 1);
        form.datObdate->setDate(back);
        emit form.datObdate->editingFinished();
        if (shut) {
            EXPECT_EQ(form.datObdate->toolTip(), "Date cannot be earlier than " + opensOn);
            EXPECT_FALSE(form.cmdSave->isEnabled());
            const SaveResult r = SaveOpeningBalances(dtaQry->qryGlob, dtaQry->qryArob, dtaQry->qryApob,
                                                     ReadOpeningBalances(dtaQry->qryGlob, dtaQry->qryArob, dtaQry->qryApob, c.proposed),
                                                     back, form.windowTitle());
            EXPECT_EQ(r.outcome, SaveOutcome::Refused);
            EXPECT_EQ(r.message, "Date cannot be earlier than " + opensOn + " (the OB date)");
            EXPECT_EQ(differences(before, ledgerRows()), "");
        } else {
            // A kept year that takes changes: the openings move within it,
            // and its figures stay.
            EXPECT_TRUE(form.obDateValid()) << form.datObdate->toolTip().toStdString();
            form.saveClick();
            EXPECT_EQ(prompter_.messages().value(0), "Opening balances saved successfully");
            EXPECT_EQ(scalar("select count(*) from gledger where ob and trandate<>:d", {{"d", back}}).toInt(), 0);
            EXPECT_EQ(trialBalanceUpTo(c.close), figures);
            EXPECT_EQ(trialBalanceUpTo(back), openings);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Closings, OpeningsAfterClosingTable,
    ::testing::Values(
        ClosingCase{"KeptAtYearEnd", QDate(2024, 12, 31), true, false, 0, kOpening, "01/01/2025"},
        ClosingCase{"KeptMidYear", QDate(2024, 6, 30), true, false, 0, kOpening, "01/07/2024"},
        ClosingCase{"KeptWithTheCurrentYearMovedBack", QDate(2024, 6, 30), true, false, 2024, kOpening, "01/07/2024"},
        ClosingCase{"KeptAtYearEndTakingChanges", QDate(2024, 12, 31), true, true, 0, kOpening, ""},
        ClosingCase{"KeptMidYearTakingChanges", QDate(2024, 6, 30), true, true, 0, kOpening, ""},
        ClosingCase{"BroughtForwardAtYearEnd", QDate(2024, 12, 31), false, false, 0, QDate(2025, 1, 1), "01/01/2025"},
        ClosingCase{"BroughtForwardMidYear", QDate(2024, 6, 30), false, false, 0, QDate(2024, 7, 1), "01/07/2024"},
        ClosingCase{"BroughtForwardWithTheCurrentYearMovedBack", QDate(2024, 12, 31), false, false, 2024,
                    QDate(2025, 1, 1), "01/01/2025"}),
    [](const ::testing::TestParamInfo<ClosingCase>& i) { return std::string(i.param.name); });

// A closing recorded on another workstation while the window stands open:
// its save is judged by the closing as it is when the save runs.
TEST_F(OpeningsAfterClosing, ASaveIsJudgedByTheClosingsRecordedWhenItRuns)
{
    TfrmGlob form;
    form.show();
    EXPECT_EQ(form.datObdate->date(), kOpening);
    closeYear(QDate(2024, 12, 31), true);
    const QStringList rows = ledgerRows();
    moveAmountInList(100.00);
    form.balanceCheck();
    form.controlCheck("all");
    form.saveClick();
    EXPECT_EQ(prompter_.messages().value(0),
              "Changes not allowed for transactions with dates earlier than 01/01/2025 (GL code BANK)");
    EXPECT_EQ(differences(rows, ledgerRows()), "");
}

// After a keep-data closing that takes no changes, the debtors', creditors'
// and stock openings dated in the closed year are neither changed nor
// removed in their windows, a new row is not dated there, and their saves
// refuse the same steps inside their transactions with nothing written. A
// save with nothing changed writes nothing, and a row of the open period is
// added as ever.
TEST_F(OpeningsAfterClosing, PartyAndStockOpeningsOfAShutPeriodAreNeitherAddedChangedNorRemoved)
{
    const QDate close(2024, 12, 31);
    closeYear(close, true);
    const QString change = "Changes not allowed for transactions with dates earlier than 01/01/2025";
    const QString deletion = "Deletions not allowed for transactions with dates earlier than 01/01/2025";
    const QString date = "Date cannot be earlier than 01/01/2025";
    const QStringList rows = ledgerRows();

    struct Ledger {
        int manage, add;
        const char* code;
        const char* invoice;
        db::Query* list;
        const char* who;
    };
    for (const Ledger& l : {Ledger{mod::ManageDebtorsOpeningBalances, mod::AddDebtorsOpeningBalances, "D001", "OB-INV1",
                                   &dtaQry->qryArob, "debtor"},
                            Ledger{mod::ManageCreditorsOpeningBalances, mod::AddCreditorsOpeningBalances, "C001", "OB-PI1",
                                   &dtaQry->qryApob, "creditor"}}) {
        SCOPED_TRACE(l.who);
        prompter_.clear();
        opened.clear();
        TfrmGlob form;
        form.show();
        const OpeningBalancesAsRead asRead = ReadOpeningBalances(dtaQry->qryGlob, dtaQry->qryArob, dtaQry->qryApob, kOpening);
        {
            TfrmArpob parties(l.manage);
            parties.show();
            ASSERT_TRUE(l.list->locate("invref", QLatin1String(l.invoice)));
            EXPECT_TRUE(parties.lines()->run(Operation::Change));
            EXPECT_TRUE(parties.lines()->run(Operation::Delete));
            EXPECT_EQ(prompter_.messages(), QStringList({change, deletion}));
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_EQ(l.list->recordCount(), 1);
            // A new row starts on the day the books open on, and is not
            // dated back.
            TfrmArpobdet det(l.add);
            det.show();
            EXPECT_EQ(det.datTrandate->date(), QDate(2025, 1, 1));
            det.datTrandate->setDate(QDate(2024, 12, 15));
            EXPECT_FALSE(det.checkField(det.datTrandate));
            EXPECT_EQ(det.datTrandate->toolTip(), date);
            det.setFieldsChanged(false);
            det.reject();
        }
        const QString row = QStringLiteral(" (%1 %2, invoice %3)").arg(QLatin1String(l.who), QLatin1String(l.code), QLatin1String(l.invoice));
        const auto save = [&] {
            return SaveOpeningBalances(dtaQry->qryGlob, dtaQry->qryArob, dtaQry->qryApob, asRead, kOpening, form.windowTitle());
        };
        // The save refuses a change, a removal and a row added there.
        l.list->edit();
        l.list->fieldByName("debit").setAsFloat(l.list->fieldByName("debit").asFloat() * 1.1);
        l.list->post();
        SaveResult r = save();
        EXPECT_EQ(r.outcome, SaveOutcome::Refused);
        EXPECT_EQ(r.message, change + row);
        l.list->deleteRecord();
        r = save();
        EXPECT_EQ(r.message, deletion + row);
        // Read again as stored, then a row added there.
        l.list->close();
        l.list->open();
        l.list->append();
        l.list->fieldByName("arprecno").setAsInteger(l.list == &dtaQry->qryArob ? debtor : creditor);
        l.list->fieldByName("invref").setAsString("OB-NEW");
        l.list->fieldByName("trandate").setAsDate(QDate(2024, 12, 15));
        l.list->fieldByName("debit").setAsFloat(10);
        l.list->post();
        r = save();
        EXPECT_EQ(r.message, date + QStringLiteral(" (%1 %2, invoice OB-NEW)").arg(QLatin1String(l.who), QLatin1String(l.code)));
        EXPECT_EQ(differences(rows, ledgerRows()), "");
    }

    // The stock openings.
    prompter_.clear();
    opened.clear();
    ProgramDate = QDate(2025, 2, 1);
    {
        TfrmStkob stock;
        stock.show();
        ASSERT_TRUE(dtaQry3->qryStokob.locate("ref", "New Tran"));
        EXPECT_TRUE(stock.lines()->run(Operation::Change));
        EXPECT_TRUE(stock.lines()->run(Operation::Delete));
        EXPECT_EQ(prompter_.messages(), QStringList({change, deletion}));
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_TRUE(stock.saveClick());
        EXPECT_EQ(differences(rows, ledgerRows()), "");
    }
    {
        TfrmStkob stock;
        stock.show();
        ASSERT_TRUE(dtaQry3->qryStokob.locate("ref", "New Tran"));
        dtaQry3->qryStokob.edit();
        dtaQry3->qryStokob.fieldByName("qty").setAsFloat(12);
        dtaQry3->qryStokob.post();
        prompter_.clear();
        EXPECT_FALSE(stock.saveClick());
        EXPECT_EQ(prompter_.messages().value(0), change + " (item ITEM1, ref. New Tran)");
        EXPECT_EQ(differences(rows, ledgerRows()), "");
    }
    {
        TfrmStkob stock;
        stock.show();
        TfrmStkobdet det(mod::AddOpeningStockBalances);
        det.show();
        EXPECT_EQ(det.datTrandate->date(), QDate(2025, 1, 1));
        det.datTrandate->setDate(QDate(2024, 6, 1));
        EXPECT_FALSE(det.checkField(det.datTrandate));
        EXPECT_EQ(det.datTrandate->toolTip(), date);
        det.datTrandate->setDate(QDate(2025, 1, 1));
        det.edtCode->setText("ITEM2");
        det.edtQty->setValue(3);
        ASSERT_TRUE(det.save()) << det.datTrandate->toolTip().toStdString();
        det.reject();
        prompter_.clear();
        const double item2Before = onHand(item2);
        ASSERT_TRUE(stock.saveClick()) << prompter_.messages().join('\n').toStdString();
        EXPECT_EQ(onHand(item2), item2Before + 3);
    }
    // The closed year's rows, every one of them, are as they were.
    QStringList closedBefore = rows;
    closedBefore.removeIf([](const QString& r) { return r.startsWith("stokdat:"); });
    QStringList after = ledgerRows();
    after.removeIf([](const QString& r) { return r.startsWith("stokdat:"); });
    const std::string changed = differences(closedBefore, after);
    EXPECT_EQ(QString::fromStdString(changed).count('\n'), 1) << changed;  // the new movement and stokob row only
    EXPECT_EQ(QString::fromStdString(changed).count("trandate=2025-01-01"), 2) << changed;
}

// A year kept and taking changes: an opening added there on a
// profit-and-loss account goes to RE, as every posting dated in the year
// does once the closing moved its profit and loss there.
TEST_F(OpeningsAfterClosing, AnOpeningAddedToAKeptYearPostsItsProfitAndLossToRE)
{
    const QDate close(2024, 12, 31);
    closeYear(close, true);
    savePreferences({{"allowprevyrupd", true}});
    const int suspense = account("SUSPENSE");
    const auto balanceOf = [&](int Account) {
        return RoundDecimals(2, scalar("select coalesce(sum(debit-credit),0) from gledger where glrecno=:g and trandate<=:d",
                                       {{"g", Account}, {"d", close}})
                                    .toDouble());
    };
    const double expensesBefore = balanceOf(expenses), reBefore = balanceOf(re);
    ASSERT_EQ(expensesBefore, 0.0);
    {
        TfrmGlob form;
        form.show();
        {
            TfrmGlobdet det(mod::AddGLOpeningBalances);
            det.show();
            for (const auto& [code, amount] : {std::pair{"EXPENSES", 50.0}, std::pair{"SUSPENSE", -50.0}}) {
                det.edtGlcode->setText(QLatin1String(code));
                det.edtAmt->setValue(amount);
                ASSERT_TRUE(det.save()) << code << " " << det.edtGlcode->toolTip().toStdString();
            }
            det.setFieldsChanged(false);
            det.reject();
        }
        form.balanceCheck();
        form.controlCheck("all");
        form.saveClick();
        EXPECT_EQ(prompter_.messages().value(0), "Opening balances saved successfully");
    }
    EXPECT_EQ(scalar("select count(*) from gledger where ob and glrecno=:g", {{"g", expenses}}).toInt(), 0);
    EXPECT_EQ(scalar("select trandate from gledger where ob and glrecno=:g", {{"g", suspense}}).toDate(), kOpening);
    EXPECT_EQ(balanceOf(expenses), expensesBefore);
    EXPECT_EQ(balanceOf(re), RoundDecimals(2, reBefore + 50.0));
    EXPECT_EQ(balanceOf(suspense), -50.0);
}

}  // namespace
