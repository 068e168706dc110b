#include "platform/ui/widgets/savenotice.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QPainter>
#include <QRegularExpression>

namespace ui {

SaveNoticeLine::SaveNoticeLine(QWidget* parent) : QLabel(parent)
{
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

SaveNoticeLine* SaveNoticeLine::create(QWidget* Window)
{
    auto* notice = new SaveNoticeLine(Window);
    notice->setObjectName(QStringLiteral("lblSaveNotice"));
    notice->setStyleSheet(QStringLiteral("color: #B00000; font-weight: bold;"));
    notice->ensurePolished();
    notice->setFixedHeight(notice->roomHeight());
    QSizePolicy keep = notice->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    keep.setHorizontalPolicy(QSizePolicy::Ignored);
    notice->setSizePolicy(keep);
    notice->setVisible(false);
    return notice;
}

SaveNoticeLine* SaveNoticeLine::placeUnder(QWidget* Window)
{
    SaveNoticeLine* notice = create(Window);
    if (auto* box = qobject_cast<QBoxLayout*>(Window->layout())) {
        box->addWidget(notice);
    } else if (auto* grid = qobject_cast<QGridLayout*>(Window->layout())) {
        grid->addWidget(notice, grid->rowCount(), 0, 1, qMax(1, grid->columnCount()));
    } else if (auto* form = qobject_cast<QFormLayout*>(Window->layout())) {
        form->addRow(notice);
    } else {
        const int h = notice->height();
        notice->setGeometry(8, Window->height(), Window->width() - 16, h);
        Window->resize(Window->width(), Window->height() + h);
    }
    return notice;
}

void SaveNoticeLine::setNotice(const QString& Text)
{
    setToolTip(Text);
    setText(Text);
    setVisible(!Text.isEmpty());
}

int SaveNoticeLine::roomHeight() const
{
    const QMargins m = contentsMargins();
    return fontMetrics().lineSpacing() * kLines + m.top() + m.bottom() + 2 * margin() + 2;
}

// The text as it fits the room, cut where it does not.
void SaveNoticeLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    p.drawText(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, fitted(room.width()));
}

QString SaveNoticeLine::shownText() const
{
    return fitted(contentsRect().width() - 2 * margin());
}

bool SaveNoticeLine::fits(const QString& text, int width) const
{
    const QRect r = fontMetrics().boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
    return r.height() <= fontMetrics().lineSpacing() * kLines;
}

QString SaveNoticeLine::fitted(int width) const
{
    const QString all = text();
    if (width <= 0 || fits(all, width)) return all;
    int low = 0, high = static_cast<int>(all.size());
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (fits(all.left(mid).trimmed() + QChar(0x2026), width)) low = mid;
        else high = mid - 1;
    }
    return all.left(low).trimmed() + QChar(0x2026);
}

namespace {

// A label's caption without its mnemonic, its colon and a trailing key hint
// such as "(F2)".
QString cleanCaption(QString caption)
{
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    static const QRegularExpression keyHint(QStringLiteral("\\s*\\(F\\d+\\)$"));
    caption.remove(keyHint);
    return caption.trimmed();
}

// The label that stands for a field (or for the box that holds it, a memo
// under its tick box say).
const QLabel* labelOf(const QWidget* field)
{
    const QWidget* form = field->window();
    for (const QWidget* w = field; w && w != form; w = w->parentWidget()) {
        for (const QLabel* label : form->findChildren<QLabel*>())
            if (label->buddy() == w) return label;
    }
    return nullptr;
}

// Whether Reason names Field by its caption: it starts with it, and no
// other box of the window has a caption ending in it (a reason that starts
// "Date" names no box of a window with "Date" and "Expiry Date").
bool reasonNames(const QWidget* Field, const QLabel* Label, const QString& Caption, const QString& Reason)
{
    if (!Reason.startsWith(Caption, Qt::CaseInsensitive)) return false;
    for (const QLabel* other : Field->window()->findChildren<QLabel*>()) {
        if (other == Label || !other->buddy()) continue;
        if (cleanCaption(other->text()).endsWith(QLatin1Char(' ') + Caption, Qt::CaseInsensitive)) return false;
    }
    return true;
}

}  // namespace

QString saveNoticeText(const QWidget* Field, const QString& Reason, const QString& Advice)
{
    QString text = saveNoticeText(Reason);
    // A shared check words its reason for the usual field ("Code cannot be
    // blank"); where the field's own caption says otherwise, name it.
    if (const QLabel* label = labelOf(Field)) {
        const QString caption = cleanCaption(label->text());
        if (!caption.isEmpty() && !reasonNames(Field, label, caption, Reason))
            text += QStringLiteral(" (") + caption + QLatin1Char(')');
    }
    if (!Advice.isEmpty()) {
        // The reasons are bare phrases; the advice is sentences.
        if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
        text += QLatin1Char(' ') + Advice;
    }
    return text;
}

QString saveNoticeText(const QString& Reason) { return QStringLiteral("Save is unavailable: ") + Reason; }

}  // namespace ui
