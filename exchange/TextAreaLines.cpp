/*
 * Each line is either an offset and length into the shared loaded bytes, or an index into edited_.
 * edited_ is a pool of Unicode strings, and freeTexts_ recycles its freed slots. A file line is
 * decoded from GBK only when its text is asked for. Editing it turns it into an edited line and
 * lowers fromFile_, and at zero the area lets go of the bytes, though a Span may still hold them.
 * take and put move text out and back as Spans, keeping whole file lines as references, so undo
 * restores them without copying. line() hands the import a file line's stored bytes or an edited
 * line encoded to GBK.
 */
#include "exchange/TextAreaLines.h"

#include "exchange/LineValues.h"
#include "exchange/TextFileLines.h"

#include <QStringList>

#include <algorithm>
#include <cassert>
#include <climits>
#include <limits>
#include <utility>

namespace torvik::exchange {

TextAreaLines::TextAreaLines()
{
    lines_.push_back(editedLine(QString()));
}

std::optional<TextAreaLines> TextAreaLines::fromExportedBytes(std::string bytes, int *badLine)
{
    TextAreaLines area;
    area.bytes_ = std::make_shared<const std::string>(std::move(bytes));
    // The constructor's single empty line is dropped here; if the file gives no line, one is added
    // back below.
    area.lines_.clear();
    area.edited_.clear();
    const std::string_view all = *area.bytes_;
    int lineNumber = 0;
    for (const std::string_view line : splitLines(all)) {
        ++lineNumber;
        if (isTitleLine(line))
            continue;
        // Lengths are stored as uint32_t, so a longer line is refused just like one that is not
        // exact GBK.
        if (!text::isExactGbk(line) || line.size() > std::numeric_limits<uint32_t>::max()) {
            if (badLine)
                *badLine = lineNumber;
            return std::nullopt;
        }
        // splitLines yields views into `all`, so the pointer difference is the line's offset in
        // the shared bytes.
        area.lines_.push_back({size_t(line.data() - all.data()), uint32_t(line.size()), kFromFile});
        ++area.fromFile_;
        area.widest_ = std::max(area.widest_, int(std::min<size_t>(line.size(), INT_MAX)));
    }
    if (area.lines_.empty())
        area.lines_.push_back(area.editedLine(QString()));
    return area;
}

TextAreaLines TextAreaLines::fromText(const QString &text)
{
    TextAreaLines area;
    area.lines_.clear();
    area.edited_.clear();
    area.insertLines(0, text.split(QLatin1Char('\n')));
    return area;
}

TextAreaLines::Line TextAreaLines::editedLine(QString text)
{
    // widest_ only ever grows, even when lines shrink or are removed, so it stays an upper
    // estimate.
    widest_ = std::max(widest_, int(text.size()));
    if (freeTexts_.empty()) {
        edited_.push_back(std::move(text));
        return {0, 0, int32_t(edited_.size() - 1)};
    }
    const int32_t slot = freeTexts_.back();
    freeTexts_.pop_back();
    edited_[size_t(slot)] = std::move(text);
    return {0, 0, slot};
}

QString TextAreaLines::releaseText(const Line &line)
{
    assert(line.edited != kFromFile);
    freeTexts_.push_back(line.edited);
    // The slot is emptied so a freed slot holds no memory, and its text goes to the caller.
    return std::exchange(edited_[size_t(line.edited)], QString());
}

QString TextAreaLines::text(int index) const
{
    assert(index >= 0 && index < lineCount());
    const Line &line = lines_[size_t(index)];
    if (line.edited != kFromFile)
        return edited_[size_t(line.edited)];
    return text::fromGbk(std::string_view(*bytes_).substr(line.offset, line.length));
}

QString TextAreaLines::plainText() const
{
    QString all;
    for (int i = 0; i < lineCount(); ++i) {
        if (i > 0)
            all += QLatin1Char('\n');
        all += text(i);
    }
    return all;
}

void TextAreaLines::setText(int index, const QString &text)
{
    assert(index >= 0 && index < lineCount());
    Line &line = lines_[size_t(index)];
    if (line.edited == kFromFile) {
        line = editedLine(text);
        // The line no longer reads the file's bytes.
        droppedFromFile(1);
    } else {
        edited_[size_t(line.edited)] = text;
        widest_ = std::max(widest_, int(text.size()));
    }
}

void TextAreaLines::insertLines(int at, const QStringList &texts)
{
    assert(at >= 0 && at <= lineCount());
    std::vector<Line> added;
    added.reserve(size_t(texts.size()));
    for (const QString &text : texts)
        added.push_back(editedLine(text));
    lines_.insert(lines_.begin() + at, added.begin(), added.end());
}

void TextAreaLines::removeLines(int first, int count)
{
    assert(first >= 0 && count >= 0 && first + count <= lineCount());
    int fromFile = 0;
    for (auto line = lines_.begin() + first; line != lines_.begin() + first + count; ++line) {
        if (line->edited == kFromFile)
            ++fromFile;
        else
            releaseText(*line);
    }
    droppedFromFile(fromFile);
    lines_.erase(lines_.begin() + first, lines_.begin() + first + count);
    // The area always keeps at least one line.
    if (lines_.empty())
        lines_.push_back(editedLine(QString()));
}

void TextAreaLines::droppedFromFile(int lines)
{
    assert(lines <= fromFile_);
    fromFile_ -= lines;
    // No line reads the file's bytes any more (the area was emptied, say):
    // their memory goes back.
    if (fromFile_ == 0)
        bytes_.reset();
}

TextAreaLines::Span TextAreaLines::take(Position from, Position to)
{
    assert(from <= to && from.line >= 0 && to.line < lineCount());
    Span span;
    const QString first = text(from.line);
    if (from.line == to.line) {
        span.head_ = first.mid(from.column, to.column - from.column);
        // Taking nothing leaves the line alone, so a file line is not turned into an edited copy
        // by an empty take.
        if (!span.head_.isEmpty())
            setText(from.line, first.left(from.column) + first.mid(to.column));
        return span;
    }
    const QString last = text(to.line);
    span.broken_ = true;
    span.head_ = first.mid(from.column);
    span.tail_ = last.left(to.column);
    // The whole lines between move into the span as they are: a line from the
    // file stays a reference to its bytes, which the span keeps alive.
    int fromFile = 0;
    span.lines_.reserve(size_t(to.line - from.line - 1));
    for (int index = from.line + 1; index < to.line; ++index) {
        const Line &line = lines_[size_t(index)];
        if (line.edited == kFromFile) {
            span.lines_.push_back(line);
            ++fromFile;
        } else {
            span.texts_.push_back(releaseText(line));
            // The span's Line indexes the span's own texts_, not edited_.
            span.lines_.push_back({0, 0, int32_t(span.texts_.size() - 1)});
        }
    }
    if (fromFile > 0)
        span.bytes_ = bytes_;
    // The last line is erased too; its part after `to` is joined onto the first line below.
    if (lines_[size_t(to.line)].edited == kFromFile)
        ++fromFile;
    else
        releaseText(lines_[size_t(to.line)]);
    lines_.erase(lines_.begin() + from.line + 1, lines_.begin() + to.line + 1);
    droppedFromFile(fromFile);
    setText(from.line, first.left(from.column) + last.mid(to.column));
    return span;
}

TextAreaLines::Position TextAreaLines::put(Position at, Span span)
{
    assert(at.line >= 0 && at.line < lineCount());
    const QString text = this->text(at.line);
    assert(at.column >= 0 && at.column <= text.size());
    const QString after = text.mid(at.column);
    if (!span.broken_) {
        if (!span.head_.isEmpty())
            setText(at.line, text.left(at.column) + span.head_ + after);
        // Example: putting "ab" at (4,2) leaves the end at (4,4).
        return {at.line, at.column + int(span.head_.size())};
    }
    std::vector<Line> added;
    added.reserve(span.lines_.size() + 1);
    int fromFile = 0;
    for (const Line &line : span.lines_) {
        if (line.edited == kFromFile) {
            added.push_back(line);
            ++fromFile;
            widest_ = std::max(widest_, int(std::min<size_t>(line.length, INT_MAX)));
        } else {
            added.push_back(editedLine(std::move(span.texts_[size_t(line.edited)])));
        }
    }
    const int column = int(span.tail_.size());
    // The span's tail is joined with the rest of the line it was put into, and the cursor ends
    // after the tail.
    added.push_back(editedLine(span.tail_ + after));
    if (fromFile > 0) {
        // Lines taken out of this area come back: they read the same bytes.
        assert(!bytes_ || bytes_ == span.bytes_);
        // An area that had released its bytes takes the span's pointer back.
        bytes_ = span.bytes_;
        fromFile_ += fromFile;
    }
    setText(at.line, text.left(at.column) + span.head_);
    lines_.insert(lines_.begin() + at.line + 1, added.begin(), added.end());
    return {at.line + int(added.size()), column};
}

TextAreaLines::Span::Span(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('\n'));
    // split always returns at least one piece, even for an empty text.
    head_ = pieces.front();
    if (pieces.size() == 1)
        return;
    broken_ = true;
    tail_ = pieces.back();
    for (qsizetype i = 1; i + 1 < pieces.size(); ++i) {
        texts_.push_back(pieces[i]);
        lines_.push_back({0, 0, int32_t(texts_.size() - 1)});
    }
}

void TextAreaLines::Span::append(const Span &other)
{
    assert(withinLine() && other.withinLine());
    head_ += other.head_;
}

void TextAreaLines::Span::prepend(const Span &other)
{
    assert(withinLine() && other.withinLine());
    head_.prepend(other.head_);
}

int TextAreaLines::count() const
{
    // The single empty line of an empty area counts as no line to import.
    if (lineCount() == 1 && text(0).isEmpty())
        return 0;
    return lineCount();
}

std::string_view TextAreaLines::line(int index, std::string &buffer)
{
    assert(index >= 0 && index < lineCount());
    const Line &line = lines_[size_t(index)];
    if (line.edited == kFromFile)
        return std::string_view(*bytes_).substr(line.offset, line.length);
    const QString &text = edited_[size_t(line.edited)];
    // The batch encoder is tried first; text::toGbk runs only when the batch encoder reports
    // failure.
    if (!encoder_.encode(text, buffer))
        buffer = text::toGbk(text); // throws, naming the character
    return buffer;
}

} // namespace torvik::exchange
