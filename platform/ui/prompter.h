#pragma once
// Every message box, question, typed confirmation, input box and file or
// folder choice of the program goes through one prompter. The program installs
// the one that shows Qt dialogs; tests install a scripted one that records
// each message and gives the answers it was told. Routines that report to the
// user call ui::prompter() and stay testable without a display.

#include <QString>
#include <QStringList>
#include <QVector>

#include <deque>
#include <memory>

namespace ui {

enum class MessageKind { Information, Warning, Error, Confirmation };

// Buttons and answers, as the message boxes of the program offer them.
enum class Button : unsigned {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Yes = 4,
    No = 8,
    Abort = 16,
    Retry = 32,
    Ignore = 64,
    All = 128,
    YesToAll = 256,
    NoToAll = 512,
};
using Buttons = unsigned;
constexpr Buttons operator|(Button a, Button b) { return static_cast<unsigned>(a) | static_cast<unsigned>(b); }
constexpr Buttons operator|(Buttons a, Button b) { return a | static_cast<unsigned>(b); }

struct Message {
    MessageKind kind = MessageKind::Information;
    QString text;
    QString caption;
    Buttons buttons = static_cast<unsigned>(Button::Ok);
    Button defaultButton = Button::Ok;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows a message box and returns the button chosen.
    virtual Button message(const Message& message) = 0;
    // An input box: returns false when cancelled; value holds the text typed.
    virtual bool input(const QString& caption, const QString& prompt, QString& value, bool password = false) = 0;
    // A file to open or save, or a folder; empty when cancelled.
    virtual QString openFile(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& fileName, const QString& filter) = 0;
    virtual QString chooseFolder(const QString& caption, const QString& folder) = 0;
};

// The prompter in use; a scripted one that answers Ok/default until the
// program installs its own.
Prompter& prompter();
// Installs a prompter (not owned; nullptr goes back to the default one).
void setPrompter(Prompter* prompter);

// Short-hands with the program's usual buttons.
void showInformation(const QString& text, const QString& caption = QString());
void showWarning(const QString& text, const QString& caption = QString());
void showError(const QString& text, const QString& caption = QString());
// Yes/No question; No is the default answer unless yesDefault.
bool askYesNo(const QString& text, bool yesDefault = false, const QString& caption = QString());
// Asks for a word to be typed (such as "YES"); true only when it was typed exactly.
bool confirmTyped(const QString& prompt, const QString& word, const QString& caption = QString());

// A prompter for tests: records every message and answers from queues; a
// message with no queued answer gets its default button, an input with no
// queued answer is cancelled.
class ScriptedPrompter : public Prompter {
public:
    struct Record {
        QString what;  // "message", "input", "openFile", "saveFile", "chooseFolder"
        Message message;
        QString prompt;
        QString filter;  // a file dialog's filter
    };

    Button message(const Message& message) override;
    bool input(const QString& caption, const QString& prompt, QString& value, bool password) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& fileName, const QString& filter) override;
    QString chooseFolder(const QString& caption, const QString& folder) override;

    void answer(Button button) { buttons_.push_back(button); }
    void answerInput(const QString& text) { inputs_.push_back(text); }
    void answerFile(const QString& path) { files_.push_back(path); }

    const QVector<Record>& records() const { return records_; }
    // Texts of the messages shown, in order.
    QStringList messages() const;
    void clear() { records_.clear(); }

private:
    std::deque<Button> buttons_;
    std::deque<QString> inputs_;
    std::deque<QString> files_;
    QVector<Record> records_;
};

// Installs a prompter for the lifetime of the guard and restores the one before.
class PrompterScope {
public:
    explicit PrompterScope(Prompter* prompter);
    ~PrompterScope();
    PrompterScope(const PrompterScope&) = delete;
    PrompterScope& operator=(const PrompterScope&) = delete;

private:
    Prompter* previous_;
};

}  // namespace ui
