// Every window the program opens by a name written in its sources is
// registered by some subsystem: a misspelt or unbuilt name would otherwise
// show only when a user clicks, as an error the window never catches.

#include "app/forms/registerappforms.h"
#include "platform/ui/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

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

}  // namespace
