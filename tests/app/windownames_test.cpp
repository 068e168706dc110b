// Every window the program opens by a name written in its sources is
// registered by some subsystem: a misspelt or unbuilt name would otherwise
// show only when a user clicks, as an error the window never catches. And
// every registered window is reached by a user: a window no visible menu
// item, ribbon button or other window opens is a dead end.

#include "app/dispatch.h"
#include "app/forms/registerappforms.h"
#include "core/globals.h"
#include "platform/ui/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// The first argument of every OpenWindow(...) call in the text.
QStringList firstArguments(const QString& text)
{
    QStringList out;
    static const QRegularExpression call(QStringLiteral("\\bOpenWindow\\s*\\("));
    for (auto m = call.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        int depth = 0;
        bool quoted = false;
        qsizetype i = match.capturedEnd();
        const qsizetype start = i;
        for (; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (quoted) {
                if (c == QLatin1Char('\\')) ++i;
                else if (c == QLatin1Char('"')) quoted = false;
            } else if (c == QLatin1Char('"')) {
                quoted = true;
            } else if (c == QLatin1Char('(')) {
                ++depth;
            } else if ((c == QLatin1Char(')') || c == QLatin1Char(',')) && depth == 0) {
                break;
            } else if (c == QLatin1Char(')')) {
                --depth;
            }
        }
        out << text.mid(start, i - start);
    }
    return out;
}

// The quoted names in a text.
QStringList quotedNames(const QString& text)
{
    QStringList out;
    static const QRegularExpression quoted(QStringLiteral("\"(\\w+)\""));
    for (auto m = quoted.globalMatch(text); m.hasNext();) out << m.next().captured(1);
    return out;
}

// Names the text asks the registry about (has("...")): a caller may name a
// window of a subsystem not built yet when it offers the function only then.
QStringList guardedNames(const QString& text)
{
    QStringList out;
    static const QRegularExpression has(QStringLiteral("\\bhas\\s*\\(\\s*(?:QStringLiteral|S|QString)?\\s*\\(?\\s*\"(\\w+)\""));
    for (auto m = has.globalMatch(text); m.hasNext();) out << m.next().captured(1);
    return out;
}

TEST(WindowNames, TheParserFindsTheNamesOfEachCall)
{
    const QString sample = QStringLiteral(
        "ui::OpenWindow(QStringLiteral(\"TfrmA\"), 5);\n"
        "ui::OpenWindow(bank_ ? S(\"TfrmB\") : S(\"TfrmC\"), f(1, 2));\n"
        "ui::OpenWindow(info_->detailForm, Code);\n"
        "if (ui::windowRegistry().has(QStringLiteral(\"TfrmD\"))) ui::OpenWindow(QStringLiteral(\"TfrmD\"));\n");
    QStringList names;
    for (const QString& arg : firstArguments(sample)) names << quotedNames(arg);
    EXPECT_EQ(names, QStringList({"TfrmA", "TfrmB", "TfrmC", "TfrmD"}));
    EXPECT_EQ(guardedNames(sample), QStringList({"TfrmD"}));
}

TEST(WindowNames, EveryNameTheProgramOpensIsRegistered)
{
    ui::WindowRegistry& registry = ui::windowRegistry();
    registry.clear();
    RegisterProgramForms(registry);
    const QString root = QStringLiteral(LEDGRO_SOURCE_DIR);
    QStringList bad;
    int names = 0;
    for (const char* folder : {"platform", "core", "services", "masters", "documents", "ledger", "reports", "maintenance",
                               "assets", "app"}) {
        const QString dir = root + QLatin1Char('/') + QLatin1String(folder);
        if (!QDir(dir).exists()) continue;
        QDirIterator it(dir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString text = QString::fromUtf8(f.readAll());
            const QStringList guarded = guardedNames(text);
            for (const QString& arg : firstArguments(text)) {
                for (const QString& name : quotedNames(arg)) {
                    ++names;
                    if (!registry.has(name) && !guarded.contains(name)) {
                        bad << QDir(root).relativeFilePath(path) + QStringLiteral(": ") + name;
                    }
                }
            }
        }
    }
    registry.clear();
    EXPECT_GT(names, 0);
    EXPECT_TRUE(bad.isEmpty()) << "Windows opened by name but registered by no subsystem:\n"
                               << bad.join(QLatin1Char('\n')).toStdString();
}

// Every source file of the program's folders, by path relative to the root.
QMap<QString, QString> programSources()
{
    const QString root = QStringLiteral(LEDGRO_SOURCE_DIR);
    QMap<QString, QString> out;
    for (const char* folder : {"platform", "core", "services", "masters", "documents", "ledger", "reports",
                               "maintenance", "assets", "app"}) {
        const QString dir = root + QLatin1Char('/') + QLatin1String(folder);
        if (!QDir(dir).exists()) continue;
        QDirIterator it(dir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                out.insert(QDir(root).relativeFilePath(path), QString::fromUtf8(f.readAll()));
        }
    }
    return out;
}

// The windows a source file implements (their classes' members or their
// class definitions).
QSet<QString> windowsOf(const QString& text)
{
    QSet<QString> out;
    static const QRegularExpression member(QStringLiteral("\\b(Tfrm\\w+)::"));
    static const QRegularExpression klass(QStringLiteral("\\bclass\\s+(Tfrm\\w+)\\b[^;]*\\{"));
    for (auto m = member.globalMatch(text); m.hasNext();) out << m.next().captured(1);
    for (auto m = klass.globalMatch(text); m.hasNext();) out << m.next().captured(1);
    return out;
}

// The window names a text mentions in quotes.
QSet<QString> namedWindows(const QString& text)
{
    QSet<QString> out;
    static const QRegularExpression quoted(QStringLiteral("\"(Tfrm\\w+)\""));
    for (auto m = quoted.globalMatch(text); m.hasNext();) out << m.next().captured(1);
    return out;
}

TEST(WindowNames, EveryRegisteredWindowIsReachedByAUser)
{
    ui::WindowRegistry& registry = ui::windowRegistry();
    registry.clear();
    RegisterProgramForms(registry);
    const QStringList classes = registry.formClasses();
    const QSet<QString> registered(classes.begin(), classes.end());

    // A user of a company with every optional function on.
    for (int s : {slot::GstOn, slot::QuotationsOn, slot::PurchaseOrdersOn, slot::BatchesOn, slot::ShowReset})
        Settings[s] = true;
    Settings[slot::NetworkFolder] = false;

    // The main window: what its visible, enabled items open, and what the
    // frame opens by itself (the splash, the company list, the login, the
    // program date, the reminders). The dispatch table names every item,
    // hidden ones too, so it is read through the items' own rules instead.
    QSet<QString> reached;
    for (const MenuItemDef& item : MenuItems()) {
        if (!MenuItemVisible(item) || !MenuItemEnabled(item) || !*item.opens) continue;
        reached << QString::fromLatin1(item.opens);
        if (item.action == Action::YearEnd) reached << QStringLiteral("TfrmRebuild");
        if (item.action == Action::BringForward) reached << QStringLiteral("TfrmRfshstk");
    }
    const QMap<QString, QString> sources = programSources();
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        const bool frame = it.key().startsWith(QLatin1String("app/")) &&
                           !it.key().startsWith(QLatin1String("app/forms/")) &&
                           it.key() != QLatin1String("app/dispatch.cpp");
        if (frame || it.key().endsWith(QLatin1String("app/forms/frmmain.cpp"))) reached += namedWindows(it.value());
    }

    // What each window opens: the names in the files that implement it, and
    // in the helper files (implementing no window) whose header they include.
    // Registration files name every window and open none.
    QMap<QString, QSet<QString>> opens;
    QMap<QString, QSet<QString>> helperNames;  // helper header file name -> names
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        const QString file = QFileInfo(it.key()).fileName();
        if (file.startsWith(QLatin1String("register")) || it.key() == QLatin1String("app/dispatch.cpp")) continue;
        const QSet<QString> names = namedWindows(it.value()) & registered;
        if (names.isEmpty()) continue;
        const QSet<QString> windows = windowsOf(it.value());
        if (windows.isEmpty()) {
            helperNames[QFileInfo(it.key()).completeBaseName() + QStringLiteral(".h")] += names;
        } else {
            for (const QString& w : windows) opens[w] += names;
        }
    }
    static const QRegularExpression include(QStringLiteral("#include\\s+\"[\\w/]*/(\\w+\\.h)\""));
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        const QSet<QString> windows = windowsOf(it.value());
        if (windows.isEmpty()) continue;
        for (auto m = include.globalMatch(it.value()); m.hasNext();) {
            const QString header = m.next().captured(1);
            if (!helperNames.contains(header)) continue;
            for (const QString& w : windows) opens[w] += helperNames.value(header);
        }
    }

    const QSet<QString> exceptions = {
        // Reached in ways this reading cannot see: the login of every
        // access check and the lookup of every F2 field, opened through the
        // hooks the frame installs for the data services.
        QStringLiteral("TfrmAccess"),
        QStringLiteral("TfrmHelpform"),
        // Still hidden, and known: functions whose menus stay hidden because
        // no user can be given their rights (their groups of the module
        // catalogue are never offered in the users window, or their rows
        // are missing or out of use there), so that showing them would show
        // only a refusal. Offering those rights comes first.
        // The asset register.
        QStringLiteral("TfrmAcatdet"),
        QStringLiteral("TfrmAssetdet"),
        QStringLiteral("TfrmAsstranb"),
        QStringLiteral("TfrmCompdepn"),
        // Expense limits and claims, warranties and warranty claims.
        QStringLiteral("TfrmExbrow"),
        QStringLiteral("TfrmExcdet"),
        QStringLiteral("TfrmExcdet2"),
        QStringLiteral("TfrmExdate"),
        QStringLiteral("TfrmExlimitdet"),
        QStringLiteral("TfrmExpost"),
        QStringLiteral("TfrmExverify"),
        QStringLiteral("TfrmWbrow"),
        QStringLiteral("TfrmWcbill"),
        QStringLiteral("TfrmWcdet"),
        QStringLiteral("TfrmWdet"),
        QStringLiteral("TfrmGenwcbill"),
        // The employees' payroll mapping.
        QStringLiteral("TfrmPaymap"),
        QStringLiteral("TfrmPaymapdet"),
        QStringLiteral("TfrmPaymapdet2"),
        // Items to invoice.
        QStringLiteral("TfrmItem2invb"),
        // The imports, the clearing of invoice data and the ad-hoc query.
        QStringLiteral("TfrmImpcsn"),
        QStringLiteral("TfrmImpqodata"),
        QStringLiteral("TfrmImpubs"),
        QStringLiteral("TfrmClearsales"),
        QStringLiteral("TfrmVaq"),
        QStringLiteral("TfrmVaqhelp"),
    };
    QList<QString> queue(reached.begin(), reached.end());
    while (!queue.isEmpty()) {
        const QString w = queue.takeFirst();
        for (const QString& next : opens.value(w)) {
            if (!reached.contains(next)) {
                reached << next;
                queue << next;
            }
        }
    }
    QStringList unreached;
    for (const QString& w : registered) {
        if (!reached.contains(w) && !exceptions.contains(w)) unreached << w;
    }
    unreached.sort();
    registry.clear();
    ResetGlobals();
    EXPECT_TRUE(unreached.isEmpty()) << "Windows no user can reach:\n"
                                     << unreached.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
