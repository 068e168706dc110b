#pragma once
// The line at the foot of a window that says why its Save is unavailable:
// which field and why, or the window's own reason for holding Save back. The
// detail forms keep it through their base; a list window whose Save waits on
// checks of its own (its lists balancing, a date of its own) places it
// itself. The line keeps the room of a few lines whether it says anything or
// not, so that nothing on the window moves when it appears or goes; a reason
// longer than that room is cut with an ellipsis, whole in its hint.

#include <QLabel>
#include <QString>

namespace ui {

class SaveNoticeLine : public QLabel {
    Q_OBJECT
public:
    static constexpr int kLines = 3;
    explicit SaveNoticeLine(QWidget* parent);

    // A new line of Window (object name "lblSaveNotice"), hidden, with its
    // room kept: the window puts it in its layout.
    static SaveNoticeLine* create(QWidget* Window);
    // A new line under everything Window shows, whatever layout it has; a
    // window placed by hand grows by the line's height. Its room is there
    // from the start, shown or not.
    static SaveNoticeLine* placeUnder(QWidget* Window);

    // Says Text (its hint too); shown while Text is not empty.
    void setNotice(const QString& Text);
    int roomHeight() const;
    // The text as the line shows it in its room: whole, or cut with an
    // ellipsis.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool fits(const QString& text, int width) const;
    QString fitted(int width) const;
};

// "Save is unavailable: " + Reason (why Field is marked); where the caption
// of the label standing for Field (or for the box that holds it) does not
// name the field in the reason (the reason does not start with it, or
// another box's caption ends in it: "Date" beside "Expiry Date"), " (" + the
// caption + ")", so the user knows which box to fill; then Advice, when
// given.
QString saveNoticeText(const QWidget* Field, const QString& Reason, const QString& Advice = QString());

// "Save is unavailable: " + Reason: a window's own reason for holding Save
// back, no field being marked.
QString saveNoticeText(const QString& Reason);

}  // namespace ui
