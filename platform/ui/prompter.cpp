/*
 * Sends every prompt through one current Prompter, which is a raw pointer set by setPrompter or
 * PrompterScope, or a function-local ScriptedPrompter while that pointer is null. The short-hands
 * build a Message with the usual buttons and read the button that comes back. ScriptedPrompter
 * records each call first, then takes its answer from the front of the matching queue.
 */
#include "platform/ui/prompter.h"

namespace ui {

namespace {

// Not owned; null means the fallback below answers.
Prompter* g_current = nullptr;

ScriptedPrompter& fallback()
{
    static ScriptedPrompter p;
    return p;
}

}  // namespace

Prompter& prompter()
{
    return g_current ? *g_current : fallback();
}

void setPrompter(Prompter* p)
{
    g_current = p;
}

void showInformation(const QString& text, const QString& caption)
{
    prompter().message({MessageKind::Information, text, caption, static_cast<unsigned>(Button::Ok), Button::Ok});
}

void showWarning(const QString& text, const QString& caption)
{
    prompter().message({MessageKind::Warning, text, caption, static_cast<unsigned>(Button::Ok), Button::Ok});
}

void showError(const QString& text, const QString& caption)
{
    prompter().message({MessageKind::Error, text, caption, static_cast<unsigned>(Button::Ok), Button::Ok});
}

bool askYesNo(const QString& text, bool yesDefault, const QString& caption)
{
    // With yesDefault false, a scripted prompter with no queued button gives No, so the question
    // counts as refused.
    const Button b = prompter().message(
        {MessageKind::Confirmation, text, caption, Button::Yes | Button::No, yesDefault ? Button::Yes : Button::No});
    return b == Button::Yes;
}

bool confirmTyped(const QString& prompt, const QString& word, const QString& caption)
{
    QString typed;
    // A cancelled box is a refusal whatever was typed; the comparison is case-sensitive, so "yes"
    // does not match "YES".
    if (!prompter().input(caption, prompt, typed, false)) return false;
    return typed == word;
}

Button ScriptedPrompter::message(const Message& message)
{
    records_.append({QStringLiteral("message"), message, QString(), QString()});
    // An empty queue answers with the message's own default button, for example No for askYesNo
    // without yesDefault.
    if (buttons_.empty()) return message.defaultButton;
    const Button b = buttons_.front();
    buttons_.pop_front();
    return b;
}

// The password flag is ignored; the prompt is recorded both as the message text and as the
// record's prompt.
bool ScriptedPrompter::input(const QString& caption, const QString& prompt, QString& value, bool)
{
    Message m;
    m.caption = caption;
    m.text = prompt;
    records_.append({QStringLiteral("input"), m, prompt, QString()});
    if (inputs_.empty()) return false;
    value = inputs_.front();
    inputs_.pop_front();
    return true;
}

QString ScriptedPrompter::openFile(const QString& caption, const QString& folder, const QString& filter)
{
    Message m;
    m.caption = caption;
    records_.append({QStringLiteral("openFile"), m, folder, filter});
    // openFile, saveFile and chooseFolder pop the same files_ queue, so answers must be queued in
    // the order of the calls across all three.
    if (files_.empty()) return QString();
    const QString f = files_.front();
    files_.pop_front();
    return f;
}

QString ScriptedPrompter::saveFile(const QString& caption, const QString& fileName, const QString& filter)
{
    Message m;
    m.caption = caption;
    records_.append({QStringLiteral("saveFile"), m, fileName, filter});
    if (files_.empty()) return QString();
    const QString f = files_.front();
    files_.pop_front();
    return f;
}

QString ScriptedPrompter::chooseFolder(const QString& caption, const QString& folder)
{
    Message m;
    m.caption = caption;
    records_.append({QStringLiteral("chooseFolder"), m, folder, QString()});
    if (files_.empty()) return QString();
    const QString f = files_.front();
    files_.pop_front();
    return f;
}

QStringList ScriptedPrompter::messages() const
{
    QStringList out;
    for (const auto& r : records_) {
        if (r.what == QLatin1String("message")) out << r.message.text;
    }
    return out;
}

// Saves the raw pointer, null included, so the destructor restores exactly what was installed;
// nested scopes must end in reverse order.
PrompterScope::PrompterScope(Prompter* p) : previous_(g_current)
{
    g_current = p;
}

PrompterScope::~PrompterScope()
{
    g_current = previous_;
}

}  // namespace ui
