/*
 * Cuts the text afresh from the current width for each paint and tooltip request, so no stored
 * copy can go stale after a resize or new text.
 */
#include "app/elided_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QToolTip>

namespace tessary {

TElidedLabel::TElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    // Under automatic detection, text that looks like markup would count as rich text, which
    // eliding could cut inside a tag.
    setTextFormat(Qt::PlainText);
}

QRect TElidedLabel::textRect() const
{
    const int m = margin();
    // contentsRect() already leaves out the frame, but not QLabel's margin.
    return contentsRect().adjusted(m, m, -m, -m);
}

QString TElidedLabel::shownText() const { return fontMetrics().elidedText(text(), Qt::ElideRight, textRect().width()); }

QSize TElidedLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")), QLabel::minimumSizeHint().height()};
}

QSize TElidedLabel::sizeHint() const { return {minimumSizeHint().width(), QLabel::sizeHint().height()}; }

void TElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (event->size().width() != event->oldSize().width() && onWidthChanged) onWidthChanged();
}

void TElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // QLabel::paintEvent() would draw the uncut text, so it is not called and the frame is drawn
    // here.
    drawFrame(&painter);
    style()->drawItemText(&painter, textRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

bool TElidedLabel::event(QEvent* event)
{
    // A tooltip set explicitly wins: QLabel then handles the event.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (shownText() != text()) QToolTip::showText(help->globalPos(), text(), this);
        else QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

}  // namespace tessary
