#pragma once
// The remarks box of the entry windows: a group "Remarks" holding a memo
// that stays disabled until its "Cha&nge" box is ticked. Ticking enables
// and focuses the memo; while the memo has the focus the group reads
// "Remarks (tab to exit)", Enter makes new lines and the box is hidden;
// leaving the memo puts the caption back and shows the box unticked.
// Read-only (displaying) keeps the memo disabled and hides the box.

#include <QGroupBox>

class QCheckBox;
class QPlainTextEdit;

namespace ui {

class RemarksMemo : public QGroupBox {
    Q_OBJECT
public:
    explicit RemarksMemo(QWidget* parent = nullptr);

    QPlainTextEdit* memo() const { return memo_; }
    QCheckBox* changeBox() const { return change_; }
    QString text() const;
    void setText(const QString& text);
    void setReadOnly(bool readOnly);

signals:
    // The memo was left (its text may have changed).
    void left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* memo_;
    QCheckBox* change_;
    bool readOnly_ = false;
};

}  // namespace ui
