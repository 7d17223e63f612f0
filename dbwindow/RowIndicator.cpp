/*
 * Paints the grid's vertical header as a narrow indicator column. The style first draws each
 * section as a plain header section, then the mark that markOf_ answers for that row is drawn over
 * it. Sections are fixed at the font's height plus six pixels and 14 pixels wide. The size hint is
 * pinned to the same width.
 */
#include "dbwindow/RowIndicator.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

namespace torvik::dbwindow {

RowIndicator::RowIndicator(std::function<RowMark(int)> markOf, QWidget *parent)
    : QHeaderView(Qt::Vertical, parent), markOf_(std::move(markOf))
{
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(true); // a click selects the whole row
    setHighlightSections(false);
}

namespace {

constexpr int kIndicatorWidth = 14;

} // namespace

QSize RowIndicator::sectionSizeFromContents(int) const
{
    return {kIndicatorWidth, fontMetrics().height() + 6};
}

QSize RowIndicator::sizeHint() const
{
    QSize hint = QHeaderView::sizeHint();
    hint.setWidth(kIndicatorWidth);
    return hint;
}

void RowIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    // With no markOf_ every section stays blank. Editing takes the text branch below and shows
    // "I".
    const RowMark mark = markOf_ ? markOf_(logicalIndex) : RowMark::None;
    if (mark == RowMark::None)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(palette().color(QPalette::ButtonText));
    if (mark == RowMark::Current) {
        // A filled triangle pointing right, 6 pixels wide and 8 tall, around the section's centre.
        const QPointF c = QRectF(rect).center();
        QPainterPath triangle;
        triangle.moveTo(c.x() - 3, c.y() - 4);
        triangle.lineTo(c.x() + 3, c.y());
        triangle.lineTo(c.x() - 3, c.y() + 4);
        triangle.closeSubpath();
        painter->fillPath(triangle, palette().color(QPalette::ButtonText));
    } else {
        painter->drawText(rect, Qt::AlignCenter, mark == RowMark::Inserting ? QStringLiteral("*") : QStringLiteral("I"));
    }
    painter->restore();
}

} // namespace torvik::dbwindow
