#pragma once

// Stops typing and pasting in a cell editor at a length in GBK bytes: what
// the cell shows is then what is stored, and no typed character is dropped
// later without a word. Text that grows past the limit keeps as much of what
// was typed or pasted as fits, on whole characters; the rest of the value
// stays as it was.

#include <QObject>
#include <QString>

class QLineEdit;

namespace torvik::dbwindow {

class TypedLengthLimit : public QObject {
    Q_OBJECT
public:
    // Lives as long as the editor.
    TypedLengthLimit(QLineEdit *editor, int maxBytes);

    // The bytes a text takes in GBK: one for ASCII, two for any other
    // character GBK holds (a character it cannot hold is refused when posted).
    static int gbkLength(QStringView text);
    // What an edit from `before` to `after` may keep within maxBytes: the
    // inserted part cut on whole characters. Answers the cursor position too.
    static QString limitedEdit(const QString &before, const QString &after, int maxBytes, int *cursor);

private:
    QLineEdit *editor_;
    int maxBytes_;
    QString shown_;
    QString beforeChange_;
};

} // namespace torvik::dbwindow
