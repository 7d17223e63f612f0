// How the import dialog's text area lays out, draws and scrolls its lines,
// and what it tells an input method: the lines on screen are laid out as
// they are drawn, the composition in place at the cursor.

#include "exchange/LinesEdit.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextCharFormat>

#include <algorithm>

namespace torvik::exchange {

namespace {

// Pixels between the viewport's left edge and the text; the scroll width counts it on both sides.
constexpr int kMargin = 4;
// Tab stops every 80 pixels, so a tab's width depends on where on the line it starts.
constexpr qreal kTabStop = 80;

} // namespace

// The composition goes in as preedit at the cursor column, and its format ranges, counted from the
// composition's start, are shifted there: with the cursor at column 5, a range starting at 0
// starts at 5. The single line gets a width no line reaches, so lineAt(0) always holds the whole
// text.
void TLinesEdit::layOut(int line, QTextLayout &layout, bool withComposition) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(kTabStop);
    layout.setText(lines_.text(line));
    layout.setFont(font());
    layout.setTextOption(option);
    if (withComposition && composition_.active() && line == cursor_.line) {
        layout.setPreeditArea(cursor_.column, composition_.text);
        QList<QTextLayout::FormatRange> formats = composition_.formats;
        for (QTextLayout::FormatRange &range : formats)
            range.start += cursor_.column;
        layout.setFormats(formats);
    }
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    textLine.setLineWidth(1e6);
    layout.endLayout();
}

int TLinesEdit::layoutColumn(int line, int column) const
{
    // Columns after the cursor move right by the composition's length: cursor at 3, a
    // two-character composition, column 7 becomes 9. The cursor's own column stays, so the
    // composition follows it.
    if (composition_.active() && line == cursor_.line && column > cursor_.column)
        return column + int(composition_.text.size());
    return column;
}

int TLinesEdit::lineHeight() const
{
    // At least 1, so the divisions in fullyVisibleLines, positionAt and paintEvent never divide by
    // zero.
    return std::max(1, fontMetrics().lineSpacing());
}

int TLinesEdit::fullyVisibleLines() const
{
    // At least 1 even when the viewport is shorter than a line, so a page step still moves.
    return std::max(1, viewport()->height() / lineHeight());
}

QPointF TLinesEdit::lineOrigin(int line) const
{
    return QPointF(kMargin - horizontalScrollBar()->value(),
                   qreal(line - verticalScrollBar()->value()) * lineHeight());
}

TLinesEdit::Position TLinesEdit::positionAt(const QPoint &point) const
{
    // Integer division truncates toward zero, so any y just above the viewport would give the
    // first shown row; the explicit -1 lets a drag above the top reach the line before it.
    const int row = verticalScrollBar()->value() + (point.y() < 0 ? -1 : point.y() / lineHeight());
    const int line = std::clamp(row, 0, lines_.lineCount() - 1);
    QTextLayout layout;
    // Laid out without the composition, so the column found is one of the text's own columns.
    layOut(line, layout, false);
    const int column = layout.lineAt(0).xToCursor(point.x() - lineOrigin(line).x());
    return {line, std::clamp(column, 0, lineLength(line))};
}

QRect TLinesEdit::caretRect() const
{
    // Inside a composition the caret sits at its own cursor, counted from where the preedit
    // starts, at cursor_.column.
    const int position = cursor_.column + (composition_.active() ? composition_.cursor : 0);
    return caretRect(cursor_, position);
}

QRect TLinesEdit::caretRect(Position at, int layoutPosition) const
{
    QTextLayout layout;
    layOut(at.line, layout);
    const QPointF origin = lineOrigin(at.line);
    const qreal x = origin.x() + layout.lineAt(0).cursorToX(layoutPosition);
    // The box is one pixel wide and a full line spacing high.
    return QRectF(x, origin.y(), 1, lineHeight()).toRect();
}

void TLinesEdit::updateScrollBars()
{
    QScrollBar *vertical = verticalScrollBar();
    const int visible = fullyVisibleLines();
    // The last value puts the last line at the bottom: 100 lines with 20 visible give the range 0
    // to 80.
    vertical->setRange(0, std::max(0, lines_.lineCount() - visible));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);

    // Wide enough for the widest line as far as it is known: its length
    // (a Chinese character is two bytes and about two average widths) or
    // the widest line drawn.
    const int estimate = lines_.widestLineEstimate() * fontMetrics().averageCharWidth();
    const int width = std::max(estimate, widestSeen_) + 2 * kMargin;
    QScrollBar *horizontal = horizontalScrollBar();
    // The range is the content width past the viewport, so it is zero when everything fits.
    horizontal->setRange(0, std::max(0, width - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(fontMetrics().averageCharWidth() * 2);
}

void TLinesEdit::ensureCursorVisible()
{
    // The cursor's line becomes the first or the last fully visible line, whichever edge it
    // passed.
    QScrollBar *vertical = verticalScrollBar();
    if (cursor_.line < vertical->value())
        vertical->setValue(cursor_.line);
    else if (cursor_.line >= vertical->value() + fullyVisibleLines())
        vertical->setValue(cursor_.line - fullyVisibleLines() + 1);

    QScrollBar *horizontal = horizontalScrollBar();
    // The caret's x, in content coordinates from the text's start.
    const int x = caretRect().x() + horizontal->value() - kMargin;
    const int room = std::max(1, viewport()->width() - 2 * kMargin);
    // The width estimate can fall short of the cursor's line, so the maximum is raised until the
    // caret can be scrolled to.
    if (x > horizontal->maximum() + room)
        horizontal->setMaximum(x - room + kMargin);
    // The scroll overshoots by a quarter of the room, leaving the caret a quarter in from the edge
    // it crossed, so some text beside it shows.
    if (x < horizontal->value())
        horizontal->setValue(std::max(0, x - room / 4));
    else if (x > horizontal->value() + room)
        horizontal->setValue(x - room + room / 4);
}

void TLinesEdit::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const int first = verticalScrollBar()->value();
    // The division is not reduced by one, so a partly visible line at the bottom is drawn too; the
    // count is clamped to the last line.
    const int last = std::min(lines_.lineCount() - 1, first + viewport()->height() / lineHeight());
    const auto [from, to] = selection();
    const int widestBefore = widestSeen_;
    for (int line = first; line <= last; ++line) {
        const QPointF origin = lineOrigin(line);
        if (!event->rect().intersects(QRect(0, int(origin.y()), viewport()->width(), lineHeight())))
            continue;
        QTextLayout layout;
        layOut(line, layout);
        QList<QTextLayout::FormatRange> selected;
        if (hasSelection() && line >= from.line && line <= to.line) {
            const int start = layoutColumn(line, line == from.line ? from.column : 0);
            // A line selected through to its end is highlighted to the end of the laid-out text,
            // composition included.
            const int end = line == to.line ? layoutColumn(line, to.column) : layout.text().size();
            QTextLayout::FormatRange range;
            range.start = start;
            range.length = end - start;
            range.format.setBackground(palette().brush(QPalette::Highlight));
            range.format.setForeground(palette().brush(QPalette::HighlightedText));
            selected.append(range);
            // The line break is selected too: a space's width after the text shows it.
            if (line < to.line)
                painter.fillRect(QRectF(origin.x() + layout.lineAt(0).naturalTextWidth(), origin.y(),
                                        fontMetrics().horizontalAdvance(QLatin1Char(' ')), lineHeight()),
                                 palette().brush(QPalette::Highlight));
        }
        layout.draw(&painter, origin, selected);
        // The caret is hidden in the blink's off phase, and while an input method asks for no
        // caret.
        if (caretShown_ && line == cursor_.line && (!composition_.active() || composition_.caretShown))
            layout.drawCursor(&painter, origin, cursor_.column + (composition_.active() ? composition_.cursor : 0), 1);
        widestSeen_ = std::max(widestSeen_, int(layout.lineAt(0).naturalTextWidth()));
    }
    // The scroll bars are updated only when a wider line was drawn, so a repaint does not trigger
    // another on every pass.
    if (widestSeen_ > widestBefore)
        updateScrollBars();
}

void TLinesEdit::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void TLinesEdit::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // Widths measured with the old font no longer hold, so they are forgotten and the range is
    // rebuilt from the estimate.
    if (event->type() == QEvent::FontChange) {
        widestSeen_ = 0;
        updateScrollBars();
    }
}

void TLinesEdit::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The caret shows at once on focus rather than waiting for a blink tick.
    restartBlink();
}

void TLinesEdit::focusOutEvent(QFocusEvent *event)
{
    // The context menu takes the focus for a moment: the composition stays.
    if (event->reason() != Qt::PopupFocusReason)
        commitComposition();
    QAbstractScrollArea::focusOutEvent(event);
    // Without focus the caret stays hidden and stops blinking.
    blink_.stop();
    caretShown_ = false;
    viewport()->update();
}

void TLinesEdit::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != blink_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // Each tick flips the caret, so one on-and-off cycle takes two ticks.
    caretShown_ = !caretShown_;
    viewport()->update();
}

void TLinesEdit::restartBlink()
{
    // The caret shows only with focus. Each tick is half the flash time because it covers one
    // phase; a flash time of zero or less leaves a focused caret shown without blinking.
    caretShown_ = hasFocus();
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (caretShown_ && flash > 0)
        blink_.start(flash / 2, this);
    else
        blink_.stop();
    viewport()->update();
}

// ---- the input method

void TLinesEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // The commit is applied before the new composition is taken, so the composition's and
    // selection's positions refer to the text after the commit.
    const QString commit = event->commitString();
    if (event->replacementLength() > 0) {
        // Committed text replaces a part of the cursor's line the input
        // method names (a correction), or the selection.
        removeSelection();
        const int length = lineLength(cursor_.line);
        // replacementStart counts from the cursor and may be negative: cursor at 10, start -3 and
        // length 3 replace columns 7 to 10. Both ends are clamped into the line.
        const int start = std::clamp(cursor_.column + event->replacementStart(), 0, length);
        const int end = std::clamp(start + event->replacementLength(), start, length);
        replace({cursor_.line, start}, {cursor_.line, end}, commit, EditKind::Other);
    } else if (!commit.isEmpty()) {
        insertText(commit);
    } else if (!event->preeditString().isEmpty()) {
        // Composing replaces the selection as typing does.
        removeSelection();
    }
    takeComposition(*event);
    event->accept();
}

void TLinesEdit::takeComposition(const QInputMethodEvent &event)
{
    // Reset first, so attributes missing from this event do not keep earlier values; the
    // composition's cursor starts at its end.
    composition_ = {};
    composition_.text = event.preeditString();
    composition_.cursor = int(composition_.text.size());
    const int size = int(composition_.text.size());
    bool formatted = false;
    for (const QInputMethodEvent::Attribute &attribute : event.attributes()) {
        switch (attribute.type) {
        case QInputMethodEvent::Cursor:
            composition_.cursor = std::clamp(attribute.start, 0, size);
            // An input method that gives a Cursor attribute of length 0 asks for no caret.
            composition_.caretShown = attribute.length != 0;
            break;
        case QInputMethodEvent::TextFormat: {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            const int start = std::clamp(attribute.start, 0, size);
            if (format.isValid())
                composition_.formats.append({start, std::clamp(attribute.length, 0, size - start), format});
            formatted = formatted || format.isValid();
            break;
        }
        case QInputMethodEvent::Selection:
            // Positions in the cursor's line, as the surrounding text gives it.
            if (!composition_.active()) {
                const int length = lineLength(cursor_.line);
                anchor_ = {cursor_.line, std::clamp(attribute.start, 0, length)};
                cursor_ = {cursor_.line, std::clamp(attribute.start + attribute.length, 0, length)};
            }
            break;
        default:
            break;
        }
    }
    // An input method that gives no look of its own: the composition is
    // underlined, so it is told from the text.
    if (composition_.active() && !formatted) {
        QTextCharFormat underlined;
        underlined.setFontUnderline(true);
        composition_.formats.append({0, size, underlined});
    }
    history_.closeStep();
    updateScrollBars();
    ensureCursorVisible();
    restartBlink();
    tellInputMethod();
}

void TLinesEdit::commitComposition()
{
    if (!composition_.active())
        return;
    // If the composition is still active after this call, the input method did not commit it.
    QGuiApplication::inputMethod()->commit();
    // An input method that did not commit it: it is dropped, as Qt's own
    // editors drop it.
    if (composition_.active()) {
        composition_ = {};
        viewport()->update();
    }
}

void TLinesEdit::tellInputMethod() const
{
    // ImQueryInput asks the input method to query again the cursor's rectangle, surrounding text
    // and selection; it is sent only with focus.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

QVariant TLinesEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The rectangles are asked in this widget's coordinates, not the viewport's.
    const QPoint viewportOffset = viewport()->geometry().topLeft();
    const QString text = lines_.text(cursor_.line);
    // An input method sees the cursor's line only: the selection's part in it.
    const int anchor = anchor_.line == cursor_.line ? anchor_.column
                       : anchor_.line < cursor_.line ? 0
                                                     : int(text.size());
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return caretRect().translated(viewportOffset);
    case Qt::ImAnchorRectangle:
        // The anchor's rectangle uses its real position, even on another line.
        return caretRect(anchor_, layoutColumn(anchor_.line, anchor_.column)).translated(viewportOffset);
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return cursor_.column;
    case Qt::ImAnchorPosition:
        return anchor;
    case Qt::ImSurroundingText:
        return text;
    case Qt::ImCurrentSelection:
        // Taking the smaller end and the distance works whichever side of the cursor the anchor is
        // on.
        return text.mid(std::min(anchor, cursor_.column), std::abs(anchor - cursor_.column));
    case Qt::ImTextBeforeCursor:
        return text.left(cursor_.column);
    case Qt::ImTextAfterCursor:
        return text.mid(cursor_.column);
    case Qt::ImMaximumTextLength:
        return QVariant(); // no limit
    case Qt::ImHints:
        // Multi-line is added to the widget's own hints, since Enter types a line break.
        return int(inputMethodHints() | Qt::ImhMultiLine);
    case Qt::ImReadOnly:
        return false;
    case Qt::ImEnterKeyType:
        return Qt::EnterKeyReturn;
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

} // namespace torvik::exchange
