/*
 * Implements the window registry as a map from form class to opener, with process-wide hook and
 * result-reader slots in function-local statics. open() gives the hook the first say, then the
 * registered opener, and throws when neither answers. RunWindow opens through OpenWindow and then
 * lets the installed reader fill in the record and chosen text.
 */
#include "platform/ui/registry.h"

#include <stdexcept>
#include <utility>

namespace ui {

namespace {

WindowHook& hookSlot()
{
    static WindowHook hook;
    return hook;
}

WindowResultReader& readerSlot()
{
    static WindowResultReader reader;
    return reader;
}

}  // namespace

void WindowRegistry::add(const QString& FormClass, WindowOpener Opener)
{
    // A second add for the same class replaces the earlier opener.
    openers_[FormClass] = std::move(Opener);
}

bool WindowRegistry::has(const QString& FormClass) const
{
    return openers_.find(FormClass) != openers_.end();
}

WindowOpener WindowRegistry::opener(const QString& FormClass) const
{
    const auto it = openers_.find(FormClass);
    return it == openers_.end() ? WindowOpener() : it->second;
}

QStringList WindowRegistry::formClasses() const
{
    QStringList names;
    // std::map keeps its keys ordered by QString's operator<, so the list comes out sorted.
    for (const auto& [name, opener] : openers_) names << name;
    return names;
}

void WindowRegistry::clear()
{
    openers_.clear();
}

int WindowRegistry::open(const WindowRequest& Request) const
{
    // A copy: the hook may install another hook while it answers.
    const WindowHook hook = hookSlot();
    if (hook) {
        if (const std::optional<int> answer = hook(Request)) return *answer;
    }
    const auto it = openers_.find(Request.formClass);
    // A class registered with an empty opener throws just as an unknown one does.
    if (it == openers_.end() || !it->second) {
        throw std::logic_error("No window is registered as " + Request.formClass.toStdString());
    }
    return it->second(Request);
}

WindowRegistry& windowRegistry()
{
    static WindowRegistry registry;
    return registry;
}

int OpenWindow(const QString& FormClass, std::optional<int> Tag, const QString& Caption)
{
    return windowRegistry().open({FormClass, Tag, Caption});
}

void setWindowResultReader(WindowResultReader Reader)
{
    readerSlot() = std::move(Reader);
}

WindowResult RunWindow(const QString& FormClass, std::optional<int> Tag, const QString& Caption)
{
    WindowResult result;
    result.modalResult = OpenWindow(FormClass, Tag, Caption);
    // Copied as the hook is; without a reader, record stays 0 and chosen stays empty.
    if (const WindowResultReader reader = readerSlot()) reader(result);
    return result;
}

void setWindowHook(WindowHook Hook)
{
    hookSlot() = std::move(Hook);
}

const WindowHook& windowHook()
{
    return hookSlot();
}

// Copies the current hook before replacing it; the destructor moves the copy back, so nested
// scopes must end in reverse order.
WindowHookScope::WindowHookScope(WindowHook Hook) : previous_(hookSlot())
{
    hookSlot() = std::move(Hook);
}

WindowHookScope::~WindowHookScope()
{
    hookSlot() = std::move(previous_);
}

}  // namespace ui
