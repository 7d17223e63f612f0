/*
 * Implements a plain multi-line text editor on a scroll area. The lines live in lines_, and a
 * selection runs from anchor_ to cursor_. Every change passes through replace(), where history_
 * applies and records it for undo and redo. Key presses are tried as shortcuts, then as moves
 * (moveKey), then as edits (editKey). Moves end in moveTo and edits in edited(), and both bring
 * the cursor into view, restart its blink and update the input method. Pending input-method text
 * is committed before undo, redo and clicks.
 */
#include "exchange/LinesEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cassert>

namespace torvik::exchange {

namespace {

// What typing may put into a line: no line breaks (Enter splits the line
// instead) and no other control characters but the tab.
bool isTypedText(const QString &text)
{
    // Keys such as Shift carry no text, so they fall through to the base class.
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\t'))
            return false;
    return true;
}

// The cursor steps over what a reader takes for one character: a letter
// with its accents, a character of two UTF-16 units.
int nextCharacter(const QString &text, int column)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(column);
    const qsizetype next = finder.toNextBoundary();
    // Past the last boundary the finder answers -1, which is taken as the line's end; for an e
    // with a combining accent starting at 0, the next boundary is 2.
    return next < 0 ? int(text.size()) : int(next);
}

int previousCharacter(const QString &text, int column)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(column);
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? 0 : int(previous);
}

bool isRedo(const QKeyEvent &event)
{
    const QKeyCombination pressed = event.keyCombination();
    // Ctrl+Y and Ctrl+Shift+Z redo besides the platform's own binding, and Ctrl+Z undoes, so the
    // usual keys work on every platform.
    return event.matches(QKeySequence::Redo) || pressed == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
           pressed == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

bool isUndo(const QKeyEvent &event)
{
    return event.matches(QKeySequence::Undo) ||
           event.keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Z);
}

} // namespace

TLinesEdit::TLinesEdit(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without this attribute no input-method events arrive, and Chinese could not be typed.
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    updateScrollBars();
}

TLinesEdit::~TLinesEdit() = default;

void TLinesEdit::setPlainText(const QString &text)
{
    setLines(TextAreaLines::fromText(text));
}

void TLinesEdit::setLines(TextAreaLines lines)
{
    // A composition belongs to the old text, so it is dropped and the input method is reset, which
    // keeps it from committing into the new lines.
    if (composition_.active()) {
        composition_ = {};
        QGuiApplication::inputMethod()->reset();
    }
    // New text starts a new history: undo cannot bring back the lines before it.
    history_.clear();
    lines_ = std::move(lines);
    cursor_ = anchor_ = {};
    widestSeen_ = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

QString TLinesEdit::selectedText() const
{
    const auto [from, to] = selection();
    if (from.line == to.line)
        return lines_.text(from.line).mid(from.column, to.column - from.column);
    QString text = lines_.text(from.line).mid(from.column);
    for (int line = from.line + 1; line < to.line; ++line)
        text += QLatin1Char('\n') + lines_.text(line);
    text += QLatin1Char('\n') + lines_.text(to.line).left(to.column);
    return text;
}

void TLinesEdit::selectAll()
{
    // Closing the step keeps typing that replaces the whole text from merging into an undo step
    // begun before.
    history_.closeStep();
    anchor_ = {};
    cursor_ = {lines_.lineCount() - 1, lineLength(lines_.lineCount() - 1)};
    ensureCursorVisible();
    viewport()->update();
}

void TLinesEdit::copy() const
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void TLinesEdit::cut()
{
    if (!hasSelection())
        return;
    // The copy goes first, since removeSelection empties the selection; the removal is one undo
    // step.
    copy();
    removeSelection();
}

void TLinesEdit::paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        insertText(text, EditKind::Other);
}

void TLinesEdit::undo()
{
    commitComposition();
    historyMoved(history_.undo(lines_));
}

void TLinesEdit::redo()
{
    commitComposition();
    historyMoved(history_.redo(lines_));
}

void TLinesEdit::historyMoved(std::optional<Position> end)
{
    // When there is nothing left to undo or redo, no position comes back and the cursor stays
    // where it is.
    if (!end)
        return;
    // The cursor goes to the position the history answers, with no selection.
    cursor_ = anchor_ = *end;
    edited();
}

// ---- moving

void TLinesEdit::moveTo(Position to, bool select)
{
    // Mouse positions may fall outside the text; clamping keeps cursor_ on an existing line and
    // within that line's length.
    to.line = std::clamp(to.line, 0, lines_.lineCount() - 1);
    to.column = std::clamp(to.column, 0, lineLength(to.line));
    cursor_ = to;
    if (!select)
        anchor_ = to;
    // A move ends the current undo step, so typing before and after it is undone separately.
    history_.closeStep();
    ensureCursorVisible();
    restartBlink();
    tellInputMethod();
}

TLinesEdit::Position TLinesEdit::verticalMove(int lines) const
{
    // At the first or last line, Up and Down leave the cursor where it is.
    const int target = std::clamp(cursor_.line + lines, 0, lines_.lineCount() - 1);
    if (target == cursor_.line)
        return cursor_;
    // By the horizontal position, not the column: a Chinese character is
    // about twice as wide as a digit.
    QTextLayout here;
    layOut(cursor_.line, here, false);
    const qreal x = here.lineAt(0).cursorToX(cursor_.column);
    QTextLayout there;
    layOut(target, there, false);
    return {target, there.lineAt(0).xToCursor(x)};
}

bool TLinesEdit::moveKey(const QKeyEvent &event)
{
    const bool select = event.modifiers() & Qt::ShiftModifier;
    const bool control = event.modifiers() & Qt::ControlModifier;
    const int last = lines_.lineCount() - 1;
    Position to = cursor_;
    switch (event.key()) {
    case Qt::Key_Left:
        // Left or Right without Shift collapses a selection to its start or end instead of moving;
        // at a line's start, Left goes to the end of the previous line.
        if (hasSelection() && !select)
            to = selection().first;
        else if (to.column > 0)
            to.column = previousCharacter(lines_.text(to.line), to.column);
        else if (to.line > 0)
            to = {to.line - 1, lineLength(to.line - 1)};
        break;
    case Qt::Key_Right:
        if (hasSelection() && !select)
            to = selection().second;
        else if (to.column < lineLength(to.line))
            to.column = nextCharacter(lines_.text(to.line), to.column);
        else if (to.line < last)
            to = {to.line + 1, 0};
        break;
    case Qt::Key_Up:
        to = verticalMove(-1);
        break;
    case Qt::Key_Down:
        to = verticalMove(1);
        break;
    case Qt::Key_PageUp:
        // Page keys move by the lines wholly in view, clamped at the first and last line.
        to = verticalMove(-fullyVisibleLines());
        break;
    case Qt::Key_PageDown:
        to = verticalMove(fullyVisibleLines());
        break;
    case Qt::Key_Home:
        to = control ? Position{} : Position{to.line, 0};
        break;
    case Qt::Key_End:
        to = control ? Position{last, lineLength(last)} : Position{to.line, lineLength(to.line)};
        break;
    default:
        return false;
    }
    moveTo(to, select);
    return true;
}

bool TLinesEdit::editKey(const QKeyEvent &event)
{
    const bool control = event.modifiers() & Qt::ControlModifier;
    if (event.key() == Qt::Key_Backspace)
        deleteBackward();
    else if (event.key() == Qt::Key_Delete)
        deleteForward();
    else if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        insertText(QStringLiteral("\n"));
    else if (event.key() == Qt::Key_Tab && !control)
        insertText(QStringLiteral("\t"));
    else if (!control && isTypedText(event.text()))
        insertText(event.text());
    else
        return false;
    return true;
}

void TLinesEdit::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::Cut) {
        cut();
    } else if (event == QKeySequence::Paste) {
        paste();
    } else if (isRedo(*event)) { // before undo: Ctrl+Shift+Z
        redo();
    } else if (isUndo(*event)) {
        undo();
    } else if (!moveKey(*event) && !editKey(*event)) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TLinesEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Pending composition text is committed before the click moves the cursor; a Shift-click keeps
    // the anchor and extends the selection.
    commitComposition();
    moveTo(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void TLinesEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        moveTo(positionAt(event->position().toPoint()), true);
}

void TLinesEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QAbstractScrollArea::mouseReleaseEvent(event);
}

void TLinesEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("撤销(&U)"), this, &TLinesEdit::undo)->setEnabled(canUndo());
    menu.addAction(QStringLiteral("重做(&R)"), this, &TLinesEdit::redo)->setEnabled(canRedo());
    menu.addSeparator();
    menu.addAction(QStringLiteral("剪切(&T)"), this, &TLinesEdit::cut)->setEnabled(hasSelection());
    menu.addAction(QStringLiteral("复制(&C)"), this, &TLinesEdit::copy)->setEnabled(hasSelection());
    // Paste is offered only when the clipboard holds text, as paste() ignores empty text.
    menu.addAction(QStringLiteral("粘贴(&P)"), this, &TLinesEdit::paste)
        ->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu.addSeparator();
    menu.addAction(QStringLiteral("全选(&A)"), this, &TLinesEdit::selectAll);
    menu.exec(event->globalPos());
}

// ---- editing: every change goes through replace(), which the history records

void TLinesEdit::replace(Position from, Position to, const QString &text, EditKind kind)
{
    // The history applies the edit to lines_ and answers the position the cursor takes; cursor and
    // anchor both go there, so no selection survives an edit.
    cursor_ = anchor_ = history_.replace(lines_, from, to, TextAreaLines::Span(text), kind);
    edited();
}

void TLinesEdit::insertText(const QString &typed, EditKind kind)
{
    QString text = typed;
    // CR LF becomes LF before any lone CR does, so "a\r\nb\rc" gives "a\nb\nc" and not an extra
    // empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // With an empty selection nothing is replaced, and the text is inserted at the cursor.
    const auto [from, to] = selection();
    // A line break is a step of its own to undo.
    replace(from, to, text, text.contains(QLatin1Char('\n')) ? EditKind::Other : kind);
}

bool TLinesEdit::removeSelection()
{
    if (!hasSelection())
        return false;
    const auto [from, to] = selection();
    replace(from, to, QString(), EditKind::Other);
    return true;
}

void TLinesEdit::deleteBackward()
{
    if (removeSelection())
        return;
    if (cursor_.column > 0) {
        // One UTF-16 unit, or both of a character that needs two: an accent
        // goes on its own, as in Qt's own editors.
        const QString text = lines_.text(cursor_.line);
        int from = cursor_.column - 1;
        // With a surrogate pair at columns 3 and 4 and the cursor at 5, from becomes 3.
        if (from > 0 && text[from].isLowSurrogate() && text[from - 1].isHighSurrogate())
            --from;
        replace({cursor_.line, from}, cursor_, QString(), EditKind::DeletingBackward);
    } else if (cursor_.line > 0) {
        // At a line's start, Backspace removes the line break before it and joins the line to the
        // previous one; at the very start of the text it does nothing.
        replace({cursor_.line - 1, lineLength(cursor_.line - 1)}, cursor_, QString(), EditKind::Other);
    }
}

void TLinesEdit::deleteForward()
{
    if (removeSelection())
        return;
    // Forward delete removes a whole grapheme, accent included; at a line's end it joins the next
    // line, and at the end of the text it does nothing.
    if (cursor_.column < lineLength(cursor_.line))
        replace(cursor_, {cursor_.line, nextCharacter(lines_.text(cursor_.line), cursor_.column)}, QString(),
                EditKind::DeletingForward);
    else if (cursor_.line < lines_.lineCount() - 1)
        replace(cursor_, {cursor_.line + 1, 0}, QString(), EditKind::Other);
}

void TLinesEdit::edited()
{
    assert(cursor_.line >= 0 && cursor_.line < lines_.lineCount());
    assert(cursor_.column >= 0 && cursor_.column <= lineLength(cursor_.line));
    // Scroll ranges are updated first, since the line count or width may have changed, and only
    // then is the cursor scrolled into view.
    updateScrollBars();
    ensureCursorVisible();
    restartBlink();
    tellInputMethod();
}

} // namespace torvik::exchange
