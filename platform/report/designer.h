#pragma once
// The report designer as the program holds it: a caption, the report it
// edits (its template file and pipelines), and showModal(), which opens the
// designer window on it. The window belongs to the report windows library,
// which registers it with setDesignerWindow(); the headless engine only
// keeps the hook, so routines can hold a designer without linking windows.

#include <QString>

#include <functional>

namespace report {

class Report;
class Designer;

using DesignerWindowFunction = std::function<void(Designer&)>;
void setDesignerWindow(DesignerWindowFunction window);
const DesignerWindowFunction& designerWindow();

class Designer {
public:
    void setCaption(const QString& caption) { caption_ = caption; }
    const QString& caption() const { return caption_; }
    void setReport(Report* report) { report_ = report; }
    Report* report() const { return report_; }
    // Opens the window on the report (the caller's hourglass is put back
    // as it opens); throws std::logic_error when no
    // window is registered or no report is set.
    void showModal();

private:
    QString caption_;
    Report* report_ = nullptr;
};

}  // namespace report
