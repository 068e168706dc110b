#pragma once
// The texts a label is painted with while this watches it, in order, a text
// repeated in a row noted once: what a user sees of a routine that runs on
// the window's thread, where only a repaint shows a changed text.

#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace testsupport {

class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel* Label) : label_(Label) { label_->installEventFilter(this); }
    ~PaintedTexts() override
    {
        if (label_) label_->removeEventFilter(this);
    }
    QStringList texts;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == label_ && e->type() == QEvent::Paint && (texts.isEmpty() || texts.last() != label_->text()))
            texts << label_->text();
        return false;
    }

private:
    QPointer<QLabel> label_;
};

}  // namespace testsupport
