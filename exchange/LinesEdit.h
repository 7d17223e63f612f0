#pragma once

// The import dialog's text area: a plain-text editor over TextAreaLines. It
// lays out and decodes only the lines on screen, so a file of a million
// lines opens at once and takes about its own size in memory. It edits as a
// plain text box does: typing, and input methods with their composition
// shown in place; Enter, Tab, Backspace and Delete; the arrow keys by whole
// characters (a letter with its accents, a character of two UTF-16 units)
// and Up and Down to the character under the cursor's horizontal position,
// whatever the widths of the characters before it; Home, End and the page
// keys, with Shift to select; the mouse to place the cursor and drag a
// selection; cut, copy, paste, select all, undo and redo through the
// keyboard and the context menu.

#include "exchange/TextAreaHistory.h"
#include "exchange/TextAreaLines.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QTextLayout>

namespace torvik::exchange {

class TLinesEdit : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Position = TextAreaLines::Position;

    explicit TLinesEdit(QWidget *parent = nullptr);
    ~TLinesEdit() override;

    QString toPlainText() const { return lines_.plainText(); }
    void setPlainText(const QString &text);
    // Replaces the lines, the cursor at the start; nothing to undo.
    void setLines(TextAreaLines lines);
    TextAreaLines &lines() { return lines_; }
    // Back to one empty line, giving the memory of the lines back.
    void clear() { setLines(TextAreaLines()); }

    Position cursorPosition() const { return cursor_; }
    QString selectedText() const;

    void selectAll();
    void copy() const;
    void cut();
    void paste();
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    void undo();
    void redo();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void changeEvent(QEvent *event) override;
    // Tab is typed into the text, as in a plain text box.
    bool focusNextPrevChild(bool) override { return false; }

private:
    using EditKind = TextAreaHistory::Kind;

    // The input method's composition, drawn at the cursor but not yet text.
    struct Composition {
        QString text;
        int cursor = 0;          // within the text
        bool caretShown = true;
        QList<QTextLayout::FormatRange> formats; // from the text's start
        bool active() const { return !text.isEmpty(); }
    };

    bool hasSelection() const { return cursor_ != anchor_; }
    std::pair<Position, Position> selection() const { return std::minmax(cursor_, anchor_); }
    int lineLength(int line) const { return int(lines_.text(line).size()); }

    // One line laid out without wrapping, as it is drawn: with the
    // composition at the cursor, unless it is left out.
    void layOut(int line, QTextLayout &layout, bool withComposition = true) const;
    // Where a column of a line is in its layout, the composition included.
    int layoutColumn(int line, int column) const;
    int lineHeight() const;
    int fullyVisibleLines() const;
    // Where a line is drawn, in the viewport.
    QPointF lineOrigin(int line) const;
    Position positionAt(const QPoint &point) const;
    // The caret's box in the viewport: at the cursor, or inside the composition.
    QRect caretRect() const;
    QRect caretRect(Position at, int layoutPosition) const;

    void moveTo(Position to, bool select);
    bool moveKey(const QKeyEvent &event);
    // The same horizontal position on another line.
    Position verticalMove(int lines) const;
    bool editKey(const QKeyEvent &event);

    void replace(Position from, Position to, const QString &text, EditKind kind);
    void insertText(const QString &typed, EditKind kind = EditKind::Typing);
    bool removeSelection();
    void deleteBackward();
    void deleteForward();
    void edited();
    void historyMoved(std::optional<Position> end);

    // Takes the composition as the input method decides, or drops it.
    void commitComposition();
    void takeComposition(const QInputMethodEvent &event);

    void updateScrollBars();
    void ensureCursorVisible();
    void restartBlink();
    void tellInputMethod() const;

    TextAreaLines lines_;
    TextAreaHistory history_;
    Position cursor_;
    Position anchor_;
    Composition composition_;
    mutable int widestSeen_ = 0; // in pixels, of the lines drawn so far
    bool caretShown_ = false;
    QBasicTimer blink_;
};

} // namespace torvik::exchange
