/*
 * Keeps a line edit's text within a GBK byte count. textChanged records the text each change
 * starts from. A user edit (textEdited) that goes past the limit is cut back by limitedEdit, which
 * keeps the unchanged head and tail and as much of the inserted middle as fits. The text, the
 * cursor and the modified flag are then set again.
 */
#include "dbwindow/TypedLengthLimit.h"

#include <QLineEdit>

#include <algorithm>
#include <cassert>

namespace torvik::dbwindow {

TypedLengthLimit::TypedLengthLimit(QLineEdit *editor, int maxBytes)
    : QObject(editor), editor_(editor), maxBytes_(maxBytes), shown_(editor->text())
{
    assert(maxBytes >= 0);
    // textChanged comes before textEdited: it keeps the text an edit started from.
    connect(editor, &QLineEdit::textChanged, this, [this](const QString &text) {
        beforeChange_ = shown_;
        shown_ = text;
    });
    connect(editor, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (gbkLength(text) <= maxBytes_)
            return;
        int cursor = 0;
        const QString kept = limitedEdit(beforeChange_, text, maxBytes_, &cursor);
        // setText emits textChanged but not textEdited, so the cut text is recorded as shown and
        // is not cut a second time.
        editor_->setText(kept);
        editor_->setCursorPosition(cursor);
        editor_->setModified(true); // still the user's edit, which setText forgets
    });
}

int TypedLengthLimit::gbkLength(QStringView text)
{
    int bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : 2; // a surrogate pair counts four
    return bytes;
}

QString TypedLengthLimit::limitedEdit(const QString &before, const QString &after, int maxBytes, int *cursor)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may not overlap the prefix. Before "ab" and after "abb" give prefix 2, suffix 0
    // and inserted "b".
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QStringView inserted = QStringView(after).mid(prefix, after.size() - prefix - suffix);
    int budget = maxBytes - gbkLength(QStringView(after).left(prefix)) - gbkLength(QStringView(after).right(suffix));
    qsizetype taken = 0;
    while (taken < inserted.size()) {
        // A surrogate pair is taken whole or not at all, and counts four bytes.
        const qsizetype width = inserted[taken].isHighSurrogate() && taken + 1 < inserted.size() ? 2 : 1;
        const int bytes = gbkLength(inserted.mid(taken, width));
        if (bytes > budget)
            break;
        budget -= bytes;
        taken += width;
    }
    if (cursor)
        *cursor = int(prefix + taken);
    return after.left(prefix) + inserted.left(taken).toString() + after.right(suffix);
}

} // namespace torvik::dbwindow
