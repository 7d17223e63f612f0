// The import dialog's text area driven by keys and the mouse as a game
// master drives it, and what the import then reads from it.

#include "exchange/LinesEdit.h"
#include "exchange/TextAreaLoad.h"
#include "tests/support/ScriptedModalUi.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TypeText.h"
#include "text/Gbk.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextCharFormat>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace torvik;
using namespace torvik::exchange;
using Position = TLinesEdit::Position;

namespace {

// One step of a game master's typing: a key with its modifiers, or text.
struct Stroke {
    // Key_unknown is the marker play() reads as "type the text instead", so a text stroke keeps
    // this default and a key stroke must name a real key.
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Read only when key is Key_unknown; key strokes leave it empty.
    QString text;
};

Stroke key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    return {k, m, {}};
}

// fromUtf8 lets the tables write Chinese and escaped bytes as UTF-8 literals; each typed() stroke
// reaches the widget through one test::typeText call.
Stroke typed(const char *utf8)
{
    return {Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(utf8)};
}

// A base class, so ensureGuiApplication runs before Area's TLinesEdit member is built, since base
// constructors run before members.
struct Gui {
    Gui() { test::ensureGuiApplication(); }
};

struct Area : Gui {
    // Sized, shown and focused, so key clicks, input-method events and viewport grabs reach a
    // visible widget that holds the focus; at 400 wide, the click at x = 390 in the mouse test
    // falls inside the widget.
    Area()
    {
        edit.resize(400, 200);
        edit.show();
        edit.setFocus();
    }
    // Strokes run in order: text strokes through test::typeText, key strokes through
    // QTest::keyClick with their modifiers.
    void play(const std::vector<Stroke> &strokes)
    {
        for (const Stroke &stroke : strokes) {
            if (stroke.key == Qt::Key_unknown)
                test::typeText(&edit, stroke.text);
            else
                QTest::keyClick(&edit, stroke.key, stroke.modifiers);
        }
    }
    // The lines as the import reads them, in UTF-8 for readable failures.
    std::vector<std::string> importedLines()
    {
        std::vector<std::string> lines;
        std::string buffer;
        // line() is given the buffer and returns a view that may point into it, as the pointer
        // check in the undo test shows, so each view is converted before the next call reuses the
        // buffer.
        for (int i = 0; i < edit.lines().count(); ++i)
            lines.push_back(text::gbkToUtf8(edit.lines().line(i, buffer)));
        return lines;
    }
    // Built after the Gui base, so only once the application exists.
    TLinesEdit edit;
};

// One row of a table-driven edit test: the start text, the strokes, and the text and cursor
// expected after them.
struct EditCase {
    const char *name;
    const char *start; // the area's text, the cursor at its start
    std::vector<Stroke> strokes;
    const char *text;  // afterwards
    // {line, column}, the column counted in UTF-16 units: "\xF0\xA0\x80\x80" followed by a typed
    // "X" ends at column 3, two units for the character and one for X.
    Position cursor;
};

void expectEdits(const std::vector<EditCase> &cases)
{
    // Each case gets its own Area, so undo history and selection from one case never reach the
    // next; the case's name tags each failure.
    for (const EditCase &c : cases) {
        Area area;
        area.edit.setPlainText(QString::fromUtf8(c.start));
        area.play(c.strokes);
        EXPECT_EQ(area.edit.toPlainText().toStdString(), std::string(c.text)) << c.name;
        EXPECT_EQ(area.edit.cursorPosition(), c.cursor) << c.name;
    }
}

// An input method's event: the composition so far, or the text it commits.
void compose(QWidget *target, const QString &composition, const QList<QInputMethodEvent::Attribute> &attributes = {})
{
    // An empty composition with no attributes ends the composing without inserting anything, which
    // the test's given-up step checks.
    QInputMethodEvent event(composition, attributes);
    QApplication::sendEvent(target, &event);
}

void commit(QWidget *target, const QString &text)
{
    // A default event carries no composition, so setting only the commit string inserts the text
    // and leaves nothing being composed.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(target, &event);
}

QImage shown(TLinesEdit &edit)
{
    // The viewport's pixels, so tests compare what is drawn rather than the text, which a
    // composition leaves unchanged.
    return edit.viewport()->grab().toImage();
}

// What an input method asks of the focused widget.
QVariant asked(TLinesEdit &edit, Qt::InputMethodQuery query)
{
    // Sent synchronously: the widget fills in its answer to the query as it would for an input
    // method, and value() reads it back.
    QInputMethodQueryEvent event(query);
    QApplication::sendEvent(&edit, &event);
    return event.value(query);
}

QRect cursorRectangle(TLinesEdit &edit)
{
    // Where the widget says its caret is; an input method places its candidate window from this
    // rectangle.
    return asked(edit, Qt::ImCursorRectangle).toRect();
}

} // namespace

TEST(LinesEdit, KeysEditAsInAPlainTextBox)
{
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers control = Qt::ControlModifier;
    // In the Up and Down case, End puts the cursor at column 6, Down onto "ab" can only reach
    // column 2, and the next Down stays at column 2 rather than going back to 6, so X gives
    // "abXcdef". In the selection case, Right then two Shift+Downs select from {0, 1} to {2, 1},
    // and Z replaces all of it, leaving "aZ;3".
    expectEdits({
        {"typing into the empty area", "", {typed("1;屠龙")}, "1;屠龙", {0, 4}},
        {"Enter splits the line at the cursor", "ab;cd", {key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Return)},
         "ab\n;cd", {1, 0}},
        {"Backspace at a line's start joins it to the one before", "ab\ncd",
         {key(Qt::Key_Down), key(Qt::Key_Backspace)}, "abcd", {0, 2}},
        {"Delete at a line's end joins the next one", "ab\ncd", {key(Qt::Key_End), key(Qt::Key_Delete)}, "abcd", {0, 2}},
        {"Delete inside a line removes one character", "屠龙;1", {key(Qt::Key_Delete)}, "龙;1", {0, 0}},
        {"Up and Down keep the column within the line", "abcdef\nab\nabcdef",
         {key(Qt::Key_End), key(Qt::Key_Down), key(Qt::Key_Down), typed("X")}, "abcdef\nab\nabXcdef", {2, 3}},
        {"Left at a line's start goes to the end of the one before", "ab\ncd",
         {key(Qt::Key_Down), key(Qt::Key_Left), typed("X")}, "abX\ncd", {0, 3}},
        {"a selection over lines is replaced by what is typed", "a;1\nb;2\nc;3",
         {key(Qt::Key_Right), key(Qt::Key_Down, shift), key(Qt::Key_Down, shift), typed("Z")}, "aZ;3", {0, 2}},
        {"Ctrl+A and Delete empty the area", "a;1\nb;2", {key(Qt::Key_A, control), key(Qt::Key_Delete)}, "", {0, 0}},
        {"Ctrl+End goes to the end of the last line", "a;1\nb;2", {key(Qt::Key_End, control), typed("9")}, "a;1\nb;29",
         {1, 4}},
        {"Tab types a tab", "ab", {key(Qt::Key_Right), key(Qt::Key_Tab)}, "a\tb", {0, 2}},
        {"Backspace in the empty area does nothing", "", {key(Qt::Key_Backspace), key(Qt::Key_Delete)}, "", {0, 0}},
        {"Shift+End then Backspace removes the rest of the line", "ab;cd\nx",
         {key(Qt::Key_Right), key(Qt::Key_End, shift), key(Qt::Key_Backspace)}, "a\nx", {0, 1}},
        // A character of two UTF-16 units (U+20000) and a letter with a
        // combining accent (e, U+0301) are one step for the cursor.
        {"Right steps over a character of two UTF-16 units", "\xF0\xA0\x80\x80" "b", {key(Qt::Key_Right), typed("X")},
         "\xF0\xA0\x80\x80Xb", {0, 3}},
        {"Left steps back over a letter with its accent", "ae\xCC\x81",
         {key(Qt::Key_End), key(Qt::Key_Left), typed("X")},
         "aXe\xCC\x81", {0, 2}},
        {"Shift+Right selects a letter with its accent", "e\xCC\x81" "b", {key(Qt::Key_Right, shift), typed("X")}, "Xb",
         {0, 1}},
        {"Delete removes a letter with its accent", "e\xCC\x81" "b", {key(Qt::Key_Delete)}, "b", {0, 0}},
        {"Backspace removes both units of a character", "a\xF0\xA0\x80\x80", {key(Qt::Key_End), key(Qt::Key_Backspace)},
         "a", {0, 1}},
    });
}

TEST(LinesEdit, UndoAndRedoStepThroughTheEdits)
{
    const Qt::KeyboardModifiers control = Qt::ControlModifier;
    const Qt::KeyboardModifiers controlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Ctrl+Z undoes; both Ctrl+Y and Ctrl+Shift+Z redo, as the cases below check.
    const Stroke undo = key(Qt::Key_Z, control);
    const Stroke redo = key(Qt::Key_Y, control);
    // In "a typed block after Enter", "12", Return and "34" are three undo steps: one undo leaves
    // "12\n" with the cursor at {1, 0}, a second removes the line break, and three redos rebuild
    // "12\n34". In "a paste is undone", Ctrl+A and Ctrl+C copy "x", two pastes give "xxx", and one
    // undo takes back only the second paste.
    expectEdits({
        {"nothing to undo", "ab", {undo, redo}, "ab", {0, 0}},
        {"a typed block is undone at once", "ab", {key(Qt::Key_End), typed("cd;1"), undo}, "ab", {0, 2}},
        {"Ctrl+Y redoes it", "ab", {key(Qt::Key_End), typed("cd"), undo, redo}, "abcd", {0, 4}},
        {"Ctrl+Shift+Z redoes it", "ab", {key(Qt::Key_End), typed("cd"), undo, key(Qt::Key_Z, controlShift)}, "abcd",
         {0, 4}},
        {"a typed block after Backspace joined two lines", "ab\ncd",
         {key(Qt::Key_Down), key(Qt::Key_Backspace), typed("XY"), undo}, "abcd", {0, 2}},
        {"then the join", "ab\ncd", {key(Qt::Key_Down), key(Qt::Key_Backspace), typed("XY"), undo, undo}, "ab\ncd",
         {1, 0}},
        {"and both again", "ab\ncd",
         {key(Qt::Key_Down), key(Qt::Key_Backspace), typed("XY"), undo, undo, redo, redo}, "abXYcd", {0, 4}},
        {"a typed block after Enter", "", {typed("12"), key(Qt::Key_Return), typed("34"), undo}, "12\n", {1, 0}},
        {"then the Enter, then the first block", "", {typed("12"), key(Qt::Key_Return), typed("34"), undo, undo},
         "12", {0, 2}},
        {"Enter and the typing before and after it, undone and redone", "",
         {typed("12"), key(Qt::Key_Return), typed("34"), undo, undo, undo, redo, redo, redo}, "12\n34", {1, 2}},
        {"Backspaces in a row are undone together", "ab;12", {key(Qt::Key_End), key(Qt::Key_Backspace),
                                                              key(Qt::Key_Backspace), key(Qt::Key_Backspace), undo},
         "ab;12", {0, 5}},
        {"Deletes in a row are undone together", "ab;12", {key(Qt::Key_Delete), key(Qt::Key_Delete), undo}, "ab;12",
         {0, 2}},
        {"moving the cursor ends a typed block", "", {typed("ab"), key(Qt::Key_Left), typed("X"), undo}, "ab", {0, 1}},
        {"a new edit after an undo drops the redo", "a", {key(Qt::Key_End), typed("b"), undo, typed("c"), redo}, "ac",
         {0, 2}},
        {"text typed over a selection of lines gives the lines back", "a;1\nb;2\nc;3",
         {key(Qt::Key_Right), key(Qt::Key_End, control | Qt::ShiftModifier), typed("z"), undo}, "a;1\nb;2\nc;3",
         {2, 3}},
        {"a paste is undone", "x", {key(Qt::Key_A, control), key(Qt::Key_C, control), key(Qt::Key_End),
                                    key(Qt::Key_V, control), key(Qt::Key_V, control), undo}, "xx", {0, 2}},
    });
}

TEST(LinesEdit, UndoGivesALoadedLineBackAndKeepsTheFileLinesAsTheFileHeldThem)
{
    test::ScratchDir dir;
    const QString file = dir.path("items.txt");
    const int rows = 1000;
    // Each row ends with i % 7, so neighbouring lines differ and a line given back in the wrong
    // place would not match.
    const auto row = [](int i) { return std::to_string(i) + ";\xCD\xC0\xC1\xFA;" + std::to_string(i % 7); };
    std::string bytes;
    for (int i = 0; i < rows; ++i)
        bytes += row(i) + "\r\n";
    test::writeFileBytes(file, bytes);
    Area area;
    loadExportedText(area.edit, file);
    ASSERT_EQ(area.edit.lines().count(), rows);
    const Stroke undo = key(Qt::Key_Z, Qt::ControlModifier);
    std::string buffer;

    // An edited line comes back as the file held it.
    area.play({key(Qt::Key_Down), key(Qt::Key_End), key(Qt::Key_Backspace), typed("9"), key(Qt::Key_Home),
               key(Qt::Key_Delete)});
    EXPECT_EQ(std::string(area.edit.lines().line(1, buffer)), ";\xCD\xC0\xC1\xFA;9");
    // Three undos give the line back as row(1); the two redos after them redo only the Backspace
    // and the typing, so the leading 1 stays.
    area.play({undo, undo, undo});
    EXPECT_EQ(std::string(area.edit.lines().line(1, buffer)), row(1));
    area.play({key(Qt::Key_Y, Qt::ControlModifier), key(Qt::Key_Y, Qt::ControlModifier)});
    EXPECT_EQ(std::string(area.edit.lines().line(1, buffer)), "1;\xCD\xC0\xC1\xFA;9");

    // Every line removed and given back: the lines between the first and the
    // last read the file's bytes again, the history held no copy of them.
    loadExportedText(area.edit, file);
    area.play({key(Qt::Key_A, Qt::ControlModifier), key(Qt::Key_Delete)});
    EXPECT_EQ(area.edit.lines().count(), 0);
    area.play({undo});
    ASSERT_EQ(area.edit.lines().count(), rows);
    for (int i = 0; i < rows; ++i) {
        // Reset before each call, so a line left in the buffer by an earlier call cannot pass for
        // this one.
        buffer = "not from the file";
        const std::string_view line = area.edit.lines().line(i, buffer);
        ASSERT_EQ(std::string(line), row(i)) << i;
        // Only the lines strictly between the first and the last are held to the pointer check;
        // the first and last only have to read back right.
        if (i > 0 && i < rows - 1) {
            ASSERT_NE(line.data(), buffer.data()) << "line " << i << " was copied";
        }
    }
    // One redo removes all the lines again, as the single Ctrl+A and Delete did.
    area.play({key(Qt::Key_Y, Qt::ControlModifier)});
    EXPECT_EQ(area.edit.lines().count(), 0);
}

TEST(LinesEdit, TheContextMenuUndoesAndRedoes)
{
    Area area;
    area.edit.setPlainText(QStringLiteral("a;1"));
    area.play({key(Qt::Key_End), typed("2")});
    // Picks an entry of the menu once it is open; the answer tells the
    // entries and whether they were enabled.
    const auto pick = [&area](const QString &entry) {
        // Filled by the timer callback and read once sendEvent has returned.
        QStringList seen;
        // A zero timer acts on the menu from the event loop; if no popup is active when it fires,
        // seen stays empty and the ASSERT_GE below fails.
        QTimer::singleShot(0, [&seen, entry] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                // Separators are skipped, so entries 0 and 1 are the first two real entries; a
                // disabled entry gets " (off)", so one string carries both its text and its state.
                seen << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
                // The picked entry triggers after its state was recorded, so the list shows each
                // entry as it stood before the pick.
                if (action->text() == entry)
                    action->trigger();
            }
            // Closed whether or not an entry matched.
            menu->close();
        });
        const QPoint at(5, 5);
        // Sent to the viewport at (5, 5), with the matching global position.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, area.edit.viewport()->mapToGlobal(at));
        QApplication::sendEvent(area.edit.viewport(), &event);
        return seen;
    };
    // The typed "2" is the only undo step, so before the pick undo is on and redo off, and picking
    // undo gives "a;1" back.
    const QStringList entries = pick(QStringLiteral("撤销(&U)"));
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries[0], QStringLiteral("撤销(&U)"));
    EXPECT_EQ(entries[1], QStringLiteral("重做(&R) (off)"));
    EXPECT_EQ(area.edit.toPlainText(), QStringLiteral("a;1"));
    const QStringList after = pick(QStringLiteral("重做(&R)"));
    ASSERT_GE(after.size(), 2);
    // Recorded before the redo triggered: after the undo there was nothing left to undo, so the
    // undo entry reads off even though the redo then gives "a;12" back.
    EXPECT_EQ(after[0], QStringLiteral("撤销(&U) (off)"));
    EXPECT_EQ(area.edit.toPlainText(), QStringLiteral("a;12"));
}

TEST(LinesEdit, UpAndDownKeepTheHorizontalPositionOnLinesMixingChineseAndDigits)
{
    Area area;
    const QString mixed = QStringLiteral("屠龙刀;1");
    const QString digits = QStringLiteral("12345678;2");
    area.edit.setPlainText(mixed + QLatin1Char('\n') + digits + QLatin1Char('\n') + mixed);
    // The edit's own font, so the expected columns follow whatever font the widget draws with.
    const QFontMetricsF metrics(area.edit.font());
    // The column of `line` nearest to where `column` of `from` is drawn.
    const auto below = [&metrics](const QString &from, int column, const QString &line) {
        const qreal x = metrics.horizontalAdvance(from.left(column));
        int nearest = 0;
        for (int c = 1; c <= line.size(); ++c)
            if (std::abs(metrics.horizontalAdvance(line.left(c)) - x) <
                std::abs(metrics.horizontalAdvance(line.left(nearest)) - x))
                nearest = c;
        return nearest;
    };
    // A Chinese character is drawn about as wide as two digits, so keeping the
    // column would land far left of the cursor.
    const int underTwoChinese = below(mixed, 2, digits);
    // If the digits line's nearest column were only 2, keeping the column and keeping the drawn
    // position would give the same answer, and the moves below could not tell them apart.
    ASSERT_GE(underTwoChinese, 3);

    // Two Rights put the cursor after the second Chinese character, at column 2 of the first line.
    area.play({key(Qt::Key_Right), key(Qt::Key_Right), key(Qt::Key_Down)});
    EXPECT_EQ(area.edit.cursorPosition(), (Position{1, underTwoChinese}));
    area.play({key(Qt::Key_Down)});
    EXPECT_EQ(area.edit.cursorPosition(), (Position{2, below(digits, underTwoChinese, mixed)}));
    // Each expected column below is measured from where the cursor stands before the move, not
    // from the first x, so the test expects no x remembered across moves.
    const int onThirdLine = area.edit.cursorPosition().column;
    area.play({key(Qt::Key_Up)});
    const int onDigits = below(mixed, onThirdLine, digits);
    EXPECT_EQ(area.edit.cursorPosition(), (Position{1, onDigits}));
    area.play({key(Qt::Key_Up)});
    EXPECT_EQ(area.edit.cursorPosition(), (Position{0, below(digits, onDigits, mixed)}));

    // From the digits' end up onto the Chinese line, with Shift: the selection
    // ends under the cursor's place.
    area.play({key(Qt::Key_Down), key(Qt::Key_End), key(Qt::Key_Up, Qt::ShiftModifier)});
    // End on the digits line is column digits.size(); Shift+Up goes to the column of the first
    // line drawn nearest to that line's full width.
    const int aboveTheEnd = below(digits, int(digits.size()), mixed);
    EXPECT_EQ(area.edit.cursorPosition(), (Position{0, aboveTheEnd}));
    // The selection runs from that column to the digits line's end, across the line break between
    // them.
    EXPECT_EQ(area.edit.selectedText(), mixed.mid(aboveTheEnd) + QLatin1Char('\n') + digits);
}

TEST(LinesEdit, AnInputMethodsCompositionIsDrawnInPlaceBeforeItIsCommitted)
{
    Area area;
    area.edit.setPlainText(QStringLiteral("1;\n2;"));
    area.play({key(Qt::Key_End)});
    const QImage before = shown(area.edit);
    const QRect caretBefore = cursorRectangle(area.edit);
    // Width of the two composed characters in the edit's font; the reported caret is expected
    // within 2 pixels of where this width puts it.
    const qreal composedWidth = QFontMetricsF(area.edit.font()).horizontalAdvance(QStringLiteral("屠龙"));

    // Composing: drawn, not yet text; the input method's window goes where
    // the method puts its cursor within the composition.
    compose(&area.edit, QStringLiteral("屠龙"));
    // Composing leaves the text and the cursor position untouched; only the drawing and the
    // reported caret move.
    EXPECT_EQ(area.edit.toPlainText(), QStringLiteral("1;\n2;"));
    EXPECT_EQ(area.edit.cursorPosition(), (Position{0, 2}));
    EXPECT_NE(shown(area.edit), before);
    EXPECT_NEAR(cursorRectangle(area.edit).x(), caretBefore.x() + composedWidth, 2);
    EXPECT_EQ(cursorRectangle(area.edit).y(), caretBefore.y());
    // The Cursor attribute at 1 puts the input method's caret after the first composed character,
    // about half the composition's width along, as the test takes both characters to draw equally
    // wide.
    compose(&area.edit, QStringLiteral("屠龙"), {{QInputMethodEvent::Cursor, 1, 1, {}}});
    EXPECT_NEAR(cursorRectangle(area.edit).x(), caretBefore.x() + composedWidth / 2, 2);
    // The surrounding text is the cursor's line without the composition, and the cursor position
    // is still column 2.
    EXPECT_EQ(asked(area.edit, Qt::ImSurroundingText).toString(), QStringLiteral("1;"));
    EXPECT_EQ(asked(area.edit, Qt::ImCursorPosition).toInt(), 2);

    // Given up: the area looks as before.
    compose(&area.edit, QString());
    EXPECT_EQ(shown(area.edit), before);
    EXPECT_EQ(cursorRectangle(area.edit), caretBefore);

    // Composed in the method's own look (plain here), then committed: the
    // composition looked as the text does once it is typed.
    compose(&area.edit, QStringLiteral("屠龙"),
            {{QInputMethodEvent::TextFormat, 0, 2, QTextCharFormat()},
             {QInputMethodEvent::Cursor, 2, 1, {}}});
    // The composition was given a default QTextCharFormat over both characters and its caret at
    // the end, so this picture is expected to match the one after the commit.
    const QImage composing = shown(area.edit);
    // The commit inserts at column 2 and moves the cursor past both characters to column 4.
    commit(&area.edit, QStringLiteral("屠龙"));
    EXPECT_EQ(area.edit.toPlainText(), QStringLiteral("1;屠龙\n2;"));
    EXPECT_EQ(area.edit.cursorPosition(), (Position{0, 4}));
    EXPECT_EQ(shown(area.edit), composing);

    // A composition replaces the selection, and a commit is undone as typing is.
    area.play({key(Qt::Key_Home, Qt::ShiftModifier)});
    // Shift+Home selected "1;屠龙" back to column 0; the composition replaces that selection at
    // once, before any commit.
    compose(&area.edit, QStringLiteral("刀"));
    EXPECT_EQ(area.edit.toPlainText(), QStringLiteral("\n2;"));
    commit(&area.edit, QStringLiteral("刀"));
    EXPECT_EQ(area.edit.toPlainText(), QStringLiteral("刀\n2;"));
    // Two undo steps: the first removes the committed character, the second gives back the text
    // the composition replaced.
    area.play({key(Qt::Key_Z, Qt::ControlModifier)});
    EXPECT_EQ(area.edit.toPlainText(), QStringLiteral("\n2;"));
    area.play({key(Qt::Key_Z, Qt::ControlModifier)});
    EXPECT_EQ(area.edit.toPlainText(), QStringLiteral("1;屠龙\n2;"));
}

TEST(LinesEdit, AnEditedLineIsImportedAsItsGbkAndTheOthersAsTheFileHeldThem)
{
    test::ScratchDir dir;
    const QString file = dir.path("items.txt");
    // A title line, two rows (one with a name of the user-defined GBK area,
    // which must reach the database as these very bytes) and the last empty line.
    const std::string row1 = "1;\xCD\xC0\xC1\xFA;5";
    const std::string row2 = "2;\xAA\xA1;6";
    // A title line, row1, row2, an empty line and the final CRLF; lines() then holds three lines,
    // the two rows and the empty one, with the title line not among them.
    test::writeFileBytes(file, ";Idx;Name;Weight\r\n" + row1 + "\r\n" + row2 + "\r\n\r\n");
    Area area;
    loadExportedText(area.edit, file);
    ASSERT_EQ(area.edit.lines().lineCount(), 3);
    area.play({key(Qt::Key_End), key(Qt::Key_Backspace), typed("7")});

    std::string buffer;
    // The untouched GBK bytes of the edited line come back as the file held them; only the typed
    // digit is new.
    EXPECT_EQ(std::string(area.edit.lines().line(0, buffer)), "1;\xCD\xC0\xC1\xFA;7");
    // row2, with its user-defined-area name, is returned byte for byte.
    EXPECT_EQ(std::string(area.edit.lines().line(1, buffer)), row2);
    EXPECT_EQ(std::string(area.edit.lines().line(2, buffer)), "");
    // The empty last line counts as an imported line too.
    EXPECT_EQ(area.importedLines().size(), 3u);

    // Emptied and typed again: the file's bytes are let go, the new line is read.
    area.play({key(Qt::Key_A, Qt::ControlModifier), key(Qt::Key_Delete), typed("9;x"), key(Qt::Key_Return),
               typed("10;y")});
    // After Ctrl+A, Delete and typing, only the typed lines are read, "9;x" and "10;y", with no
    // empty line after them.
    EXPECT_EQ(area.importedLines(), (std::vector<std::string>{"9;x", "10;y"}));
}

TEST(LinesEdit, TheMousePlacesTheCursorAndDragsASelectionThatCopiesAndPastes)
{
    Area area;
    area.edit.setPlainText(QStringLiteral("first;1\nsecond;2\nthird;3"));
    QWidget *view = area.edit.viewport();
    // Each click is aimed at the middle of a line, lineSpacing apart.
    const int lineHeight = area.edit.fontMetrics().lineSpacing();
    // Left of the text on the second line: its start.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(1, lineHeight + lineHeight / 2));
    EXPECT_EQ(area.edit.cursorPosition(), (Position{1, 0}));
    // Far right on the third line: its end, the second and third lines selected.
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(390, 2 * lineHeight + lineHeight / 2));
    EXPECT_EQ(area.edit.cursorPosition(), (Position{2, 7}));
    EXPECT_EQ(area.edit.selectedText(), QStringLiteral("second;2\nthird;3"));

    QTest::keyClick(&area.edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("second;2\nthird;3"));
    QTest::keyClick(&area.edit, Qt::Key_Home, Qt::ControlModifier);
    // Ctrl+Home went to {0, 0}; the paste inserts both copied lines there, joining "third;3" to
    // "first;1", and leaves the cursor after the pasted text at {1, 7}.
    QTest::keyClick(&area.edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(area.edit.toPlainText(), QStringLiteral("second;2\nthird;3first;1\nsecond;2\nthird;3"));
    EXPECT_EQ(area.edit.cursorPosition(), (Position{1, 7}));

    // A drag from the start of the first line into the second selects across them.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(1, lineHeight / 2));
    // NoButton is the event's own button and LeftButton the buttons held, which is how Qt marks a
    // move during a drag.
    QMouseEvent drag(QEvent::MouseMove, QPointF(1, lineHeight + lineHeight / 2), view->mapToGlobal(QPointF(1, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drag);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(1, lineHeight + lineHeight / 2));
    EXPECT_EQ(area.edit.selectedText(), QStringLiteral("second;2\n"));
}

TEST(LinesEdit, AMillionLineFileScrollsToItsLastLine)
{
    test::ScratchDir dir;
    const QString file = dir.path("big.txt");
    std::string bytes;
    const int rows = 1000000;
    // i % 97 makes the rows' ends vary.
    const auto row = [](int i) { return std::to_string(i) + ";\xCD\xC0\xC1\xFA;" + std::to_string(i % 97); };
    for (int i = 0; i < rows; ++i)
        bytes += row(i) + "\r\n";
    test::writeFileBytes(file, bytes);
    Area area;
    loadExportedText(area.edit, file);
    EXPECT_EQ(area.edit.lines().count(), rows);

    QTest::keyClick(&area.edit, Qt::Key_End, Qt::ControlModifier);
    // The expected column is the last line's length in UTF-16 units, found by converting its GBK
    // bytes.
    EXPECT_EQ(area.edit.cursorPosition(), (Position{rows - 1, int(text::fromGbk(row(rows - 1)).size())}));
    const QScrollBar *vertical = area.edit.verticalScrollBar();
    EXPECT_EQ(vertical->value(), vertical->maximum());
    // The maximum is compared with a line count, and at the end the value is compared with a line
    // index, so the test expects the vertical scroll bar to count lines.
    EXPECT_GT(vertical->maximum(), rows - 20);
    // Typing on the last line changes that line only.
    test::typeText(&area.edit, QStringLiteral("1"));
    std::string buffer;
    EXPECT_EQ(std::string(area.edit.lines().line(rows - 1, buffer)), row(rows - 1) + "1");
    EXPECT_EQ(std::string(area.edit.lines().line(rows - 2, buffer)), row(rows - 2));
    QTest::keyClick(&area.edit, Qt::Key_PageUp);
    EXPECT_LT(area.edit.cursorPosition().line, rows - 2);
    // After Page Up, the scroll value equals the cursor's line.
    EXPECT_EQ(vertical->value(), area.edit.cursorPosition().line);
}
