/*
 * Builds the main window's caption and status-bar texts and hands them to hooks that the window
 * installs. Sets display and edit pictures on the price and quantity fields of the three data
 * modules, and formats small texts and GST period dates. Texts reach the window only through the
 * three hooks; when a hook is unset, the matching call shows nothing. The format functions need
 * dtaMod, dtaQry and dtaQry3 to exist and throw otherwise. The GST functions read gstsub, prefer
 * and Settings.
 */
#include "services/formats.h"

#include "core/dtamod.h"
#include "core/dtaqry.h"
#include "core/dtaqry3.h"
#include "core/dtatemp.h"
#include "core/globals.h"
#include "core/utils.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "services/companydata.h"
#include "services/statements.h"

#include <QStringList>

#include <algorithm>
#include <initializer_list>

std::function<void(const QString& Title)> SetApplicationTitleHook;
std::function<void(const QString& Caption)> SetMainCaptionHook;
std::function<void(int Panel, const QString& Text, qint64 Color)> SetStatusPanelHook;

namespace {

// Color -1 is the default, which the hook takes as leaving the panel's colour unchanged.
void setPanel(int panel, const QString& text, qint64 color = -1)
{
    if (SetStatusPanelHook) SetStatusPanelHook(panel, text, color);
}

// The folder is shown as it is spelt: on this system /data/acme and
// /DATA/ACME are two folders, so a path in capitals would name the wrong one.
QString folderAndUser(const QString& folder, const QString& user)
{
    return QStringLiteral("Current Directory: ") + folder + QStringLiteral(". User: ") + user;
}

// The data-module fields a format goes to: datasets with their field names.
struct FieldGroup {
    db::DataSet* dataSet;
    QStringList fields;
};

// The edit picture is the display picture without commas: "#,0.00;-#,0.00" becomes "#0.00;-#0.00".
// A null dataset in a group is skipped.
void applyFormat(const QVector<FieldGroup>& groups, const QString& display)
{
    QString edit = display;
    edit.remove(QLatin1Char(','));
    for (const FieldGroup& g : groups) {
        if (!g.dataSet) continue;
        for (const QString& name : g.fields) {
            // Declared fields keep their pictures through closing and opening.
            db::Field& f = g.dataSet->defineField(name);
            f.setDisplayFormat(display);
            f.setEditFormat(edit);
        }
    }
}

QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* n : list) out << QString::fromLatin1(n);
    return out;
}

// This is checked before the busy cursor starts and before Format is written, so a missing module
// leaves Format as it was.
void requireModules()
{
    if (!dtaMod || !dtaQry || !dtaQry3) {
        throw db::Error(db::ErrEngine, QStringLiteral("The data modules have not been created"));
    }
}

}  // namespace

void UpdateMainCaption(const QString& CompanyName)
{
    if (SetApplicationTitleHook) SetApplicationTitleHook(ProgramTitle);
    if (SetMainCaptionHook) {
        // The version is trimmed and the company name passes through AsciiUpper, so "acme" shows
        // as "ACME".
        SetMainCaptionHook(ProgramTitle + QLatin1Char(' ') + ProgramVersion.trimmed() + QStringLiteral(" - ") +
                           AsciiUpper(CompanyName));
    }
    // Without dtaTemp, the folder shown is DataDir.
    const QString folder = dtaTemp ? dtaTemp->dbaData.directory() : DataDir;
    setPanel(0, folderAndUser(folder, CurrentUserName), StatusFolderColor);
}

void UpdateStatusBar()
{
    setPanel(0, folderAndUser(DataDir, CurrentUserName), StatusFolderColor);
    ShowProgramDate();
}

void ShowFolderAndUser(const QString& UserName)
{
    // No colour is passed, so the panel keeps whatever background it had.
    setPanel(0, folderAndUser(DataDir, UserName));
}

void ShowProgramDate()
{
    setPanel(1, ProgramDate.toString(QStringLiteral("dd/MM/yyyy")));
}

QString NumberDisplayFormat(int Decimals)
{
    // Only 0 to 3 have their own case; 4, anything larger and any negative count all get four
    // decimals.
    switch (Decimals) {
        case 0:
            return QStringLiteral("#,0;-#,0");
        case 1:
            return QStringLiteral("#,0.0;-#,0.0");
        case 2:
            return QStringLiteral("#,0.00;-#,0.00");
        case 3:
            return QStringLiteral("#,0.000;-#,0.000");
        default:
            return QStringLiteral("#,0.0000;-#,0.0000");
    }
}

void ApplyPriceFormat(int Decimals, QString& Format)
{
    requireModules();
    svc::BusyCursor busy;
    // Format receives the display picture; for example, 2 decimals gives "#,0.00;-#,0.00". The
    // fields get that picture and its comma-free edit form.
    Format = NumberDisplayFormat(Decimals);
    const QStringList stockPrices =
        names({"baseprice", "baseprice1", "baseprice2", "baseprice3", "baseprice4", "baseprice5", "lastcost", "avgcost",
               "stdcost", "cost1", "cost2", "cost3", "cost4", "cost5", "cost6", "cost7", "cost8", "cost9", "cost10"});
    const QStringList unitamt = names({"unitamt"});
    const QStringList unitp = names({"unitp"});
    // Stock items appear twice, as the table cursor and as dtaQry3's query, so both views show the
    // same picture.
    applyFormat({{&dtaMod->tblStokdat, stockPrices},
                 {&dtaQry3->qryStokdat, stockPrices},
                 {&dtaMod->tblStokrct2, unitamt},
                 {&dtaMod->tblStokadj2, unitamt},
                 {&dtaQry->qryStokadjdet, unitamt},
                 {&dtaMod->tblStokmove, names({"unitamt", "avgunitcost"})},
                 {&dtaMod->tblStokob, unitamt},
                 {&dtaQry3->qryStokob, unitamt},
                 {&dtaMod->tblApinv2, unitp},
                 {&dtaMod->tblApdn2, unitp},
                 {&dtaMod->tblArcn2, unitp},
                 {&dtaMod->tblItem2inv, unitp},
                 {&dtaQry->qrySalesdet, unitp}},
                Format);
}

void ApplyQuantityFormat(int Decimals, QString& Format)
{
    requireModules();
    svc::BusyCursor busy;
    Format = NumberDisplayFormat(Decimals);
    const QStringList stockLevels = names({"reorder", "minimum", "maximum", "qtyonhand"});
    const QStringList qty = names({"qty"});
    applyFormat({{&dtaMod->tblStokdat, stockLevels},
                 {&dtaQry3->qryStokdat, stockLevels},
                 {&dtaMod->tblStokrct2, qty},
                 {&dtaMod->tblStokadj2, qty},
                 {&dtaQry->qryStokadjdet, names({"qty", "oldqty"})},
                 {&dtaMod->tblStokmove, qty},
                 {&dtaMod->tblStokob, qty},
                 {&dtaQry3->qryStokob, qty},
                 {&dtaMod->tblApinv2, qty},
                 {&dtaMod->tblApdn2, qty},
                 {&dtaMod->tblArcn2, qty},
                 {&dtaMod->tblItem2inv, qty},
                 {&dtaQry->qrySalesdet, qty}},
                Format);
}

void FormatNegativeInBrackets(const QString& Text, QString& Result)
{
    // Any "-" anywhere counts, and every one is removed: "-1,250.00" becomes "(1,250.00)". Text
    // without a "-" is copied unchanged.
    if (!Text.contains(QLatin1Char('-'))) {
        Result = Text;
        return;
    }
    QString digits = Text;
    digits.remove(QLatin1Char('-'));
    Result = QLatin1Char('(') + digits + QLatin1Char(')');
}

void GetDocumentStatusText(db::DataSet& Document, QString& Text)
{
    // Flags are checked in the order locked, cancelled, printed. With locked and printed set, the
    // text is "Lck  | Prn ", because the abbreviations keep their trailing spaces.
    Text.clear();
    const std::pair<const char*, const char*> flags[] = {
        {"locked", "Lck "}, {"cancelled", "Can "}, {"printed", "Prn "}};
    for (const auto& [field, abbreviation] : flags) {
        if (!Document.fieldByName(QString::fromLatin1(field)).asBoolean()) continue;
        if (!Text.isEmpty()) Text += QStringLiteral(" | ");
        Text += QString::fromLatin1(abbreviation);
    }
}

void GetGSTPeriod(QDate& DateFrom, QDate& DateTo, const QDate& Date)
{
    // A submitted period wins when one contains Date, with both ends inclusive; if several do, the
    // first row returned is used.
    const db::Result period =
        cdata::select(QStringLiteral("select * from gstsub where :dDate>=taxdate1 and :dDate<=taxdate2"),
                      {{QStringLiteral("dDate"), Date}});
    if (!period.rows.isEmpty()) {
        DateFrom = period.value(0, QStringLiteral("taxdate1")).toDate();
        DateTo = period.value(0, QStringLiteral("taxdate2")).toDate();
        return;
    }
    // A period of no months would end before it begins.
    const int months = std::max(1, cdata::scalar(QStringLiteral("select gstretnmonth from prefer ")).toInt());
    // The 15th exists in every month, so adding months cannot slip into the following month before
    // LastDayOfMonth takes its end. With gstretnmonth 2 and a Date in March, the period runs from
    // the first of March to the last day of April.
    const QDate mid(Date.year(), Date.month(), 15);
    DateFrom = FirstDayOfMonth(Date);
    DateTo = LastDayOfMonth(mid.addMonths(months - 1));
}

QDate GetGSTLockDate()
{
    // Read from the table: the GST period manager's open query may hold
    // rows not yet saved.
    const QVariant last = cdata::scalar(QStringLiteral(
        "select taxdate2 from gstsub where taxdate2 is not null order by taxdate1 desc, taxdate2 desc top 1"));
    // A null or unreadable taxdate2 gives an invalid date, and the fixed fallback date is returned
    // instead.
    const QDate d = last.toDate();
    return d.isValid() ? d : QDate(1980, 12, 31);
}

bool IsGSTLocked(const QDate& Date, QString& Msg)
{
    Msg.clear();
    // Nothing is locked while the lock setting is off or when either date is invalid. A Date equal
    // to the lock date counts as locked.
    if (!Settings[slot::GstLockOn].toBool()) return false;
    const QDate lockDate = Settings[slot::GstLockDate].toDate();
    if (!Date.isValid() || !lockDate.isValid() || Date > lockDate) return false;
    Msg = QStringLiteral("Date must be after the last GST ending tax period of ") + DateToStr(lockDate);
    return true;
}
