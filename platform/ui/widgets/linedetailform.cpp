/*
 * Runs one line of a line list through a detail form. start picks the line from the mode, and the
 * navigator pages lines through showAt. The save handler stores the line, then hands the change
 * up. The list is either a data set whose cursor gives the line, or a count function with the
 * index kept in edited_; setLines and setLineList each clear the other's source.
 */
#include "platform/ui/widgets/linedetailform.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/ui/formchanges.h"
#include "platform/ui/prompter.h"
#include "platform/ui/widgets/recordnavigator.h"

namespace ui {

LineDetailForm::LineDetailForm(QWidget* parent) : DetailForm(parent)
{
    setChangeLevel(FormLevel::Detail);
    setSaveHandler([this] {
        if (!storeLine()) return false;
        // Back to -1 after an add, so the next save appends again.
        if (mode() == FormMode::Adding) edited_ = -1;
        lineStored();
        formChanges().handUp(changeLevel());
        return true;
    });
    connect(this, &DetailForm::nextRecordStarted, this, [this] { startLine(); });
}

FormMode LineDetailForm::modeOfTag(int tag, int addCode, int changeCode)
{
    return tag == addCode ? FormMode::Adding : tag == changeCode ? FormMode::Changing : FormMode::Displaying;
}

void LineDetailForm::setLines(db::DataSet* lines)
{
    lines_ = lines;
    count_ = nullptr;
}

void LineDetailForm::setLineList(std::function<int()> count, int current)
{
    lines_ = nullptr;
    count_ = std::move(count);
    edited_ = current;
}

int LineDetailForm::lineCount() const
{
    // A closed data set counts as no lines, as does a list with no count function.
    if (lines_) return lines_->active() ? lines_->recordCount() : 0;
    return count_ ? count_() : 0;
}

void LineDetailForm::setNavigator(RecordNavigator* navigator)
{
    navigator_ = navigator;
    if (!navigator_) return;
    if (lines_) {
        // recNo is 1-based, hence the -1 for the 0-based line.
        navigator_->setRows(lines_, [this] { showAt(lines_->recNo() - 1); });
    } else {
        navigator_->setLines([this] { return lineCount(); }, [this] { return edited_; },
                             [this](int line) { showAt(line); });
    }
}

void LineDetailForm::showAt(int line)
{
    edited_ = line;
    showLine();
    if (navigator_) navigator_->updateButtons();
}

void LineDetailForm::start(FormMode mode)
{
    if (mode == FormMode::Adding) {
        edited_ = -1;
        startLine();
    } else {
        // An index past the end (3 in a two-line list, say) falls back to -1, and no line is
        // shown.
        if (lines_) edited_ = lines_->active() && !lines_->isEmpty() ? lines_->recNo() - 1 : -1;
        if (edited_ >= lineCount()) edited_ = -1;
        if (edited_ >= 0) showLine();
    }
    setMode(mode);
    if (navigator_) {
        navigator_->setVisible(mode == FormMode::Displaying);
        navigator_->updateButtons();
    }
}

bool LineDetailForm::storeLine()
{
    // Without a data set nothing is stored and the save fails, unless a derived form overrides
    // this.
    return lines_ && storeInto(*lines_, StoreFailure::FixedText);
}

bool LineDetailForm::storeInto(db::DataSet& q, StoreFailure failure)
{
    try {
        if (mode() == FormMode::Adding) {
            q.append();
        } else {
            q.setRecNo(edited_ + 1);
            q.edit();
        }
        writeFields(q);
        q.post();
    } catch (const std::exception& e) {
        // An append or edit left open is cancelled, so the list stays as it was.
        if (q.state() != db::DataSetState::Browse) q.cancel();
        if (failure == StoreFailure::FixedText) {
            showError(QStringLiteral("This data could not be saved at this time. Please try again later."));
        } else {
            const auto* dbError = dynamic_cast<const db::Error*>(&e);
            showWarning(dbError ? dbError->message() : QString::fromUtf8(e.what()));
        }
        if (QWidget* f = firstField()) f->setFocus();
        return false;
    }
    return true;
}

void LineDetailForm::writeFields(db::DataSet&) {}

}  // namespace ui
