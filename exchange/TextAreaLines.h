#pragma once

// The lines of the import dialog's text area. A loaded file stays as its GBK
// bytes: a million-line export takes about its own size in memory, only the
// lines on screen are ever decoded, and the lines the import takes reach it
// byte for byte as the file held them. A line the user edits is held as
// Unicode and turned back into GBK when it is imported. Text taken out of
// the area (to be put back by undo) keeps its whole lines from the file as
// references into the file's bytes, so removing a million loaded lines
// copies none of them.

#include "exchange/TableImport.h"
#include "text/Gbk.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvik::exchange {

class TextAreaLines : public ImportLines {
    static constexpr int32_t kFromFile = -1;
    struct Line {
        size_t offset = 0;         // of the file's bytes, for a line from the file
        uint32_t length = 0;       // in bytes, for a line from the file
        int32_t edited = kFromFile; // or the index of its text in edited_
    };

public:
    struct Position {
        int line = 0;
        int column = 0; // in UTF-16 units of the line's text
        auto operator<=>(const Position &) const = default;
    };

    // A piece of text between two positions, taken out of the area or to be
    // put into it.
    class Span {
    public:
        Span() = default;
        // Typed or pasted text; "\n" breaks lines.
        explicit Span(const QString &text);
        Span(Span &&) noexcept = default;
        Span &operator=(Span &&) noexcept = default;

        bool isEmpty() const { return !broken_ && head_.isEmpty(); }
        // Holds no line break, so it joins another such span.
        bool withinLine() const { return !broken_; }
        // Both within a line: `other` follows this span's text.
        void append(const Span &other);
        void prepend(const Span &other);

    private:
        friend class TextAreaLines;
        QString head_;                // up to the first line break, or all
        std::vector<Line> lines_;     // whole lines between the first and the last break
        std::vector<QString> texts_;  // the typed ones among them
        std::shared_ptr<const std::string> bytes_; // that the file's ones read
        QString tail_;                // after the last line break
        bool broken_ = false;
    };

    // One empty line, as an empty text area shows.
    TextAreaLines();
    TextAreaLines(TextAreaLines &&) noexcept = default;
    TextAreaLines &operator=(TextAreaLines &&) noexcept = default;

    // The lines of an exported file, without its title lines (first character
    // ";"). Every line must be GBK text that reads back as the same bytes;
    // otherwise the answer is empty and *badLine is the first such line's
    // number in the file, from 1.
    static std::optional<TextAreaLines> fromExportedBytes(std::string bytes, int *badLine);
    // The lines of a text, split at line breaks.
    static TextAreaLines fromText(const QString &text);

    // The lines the area shows: at least one.
    int lineCount() const { return int(lines_.size()); }
    QString text(int index) const;
    // The text with its lines joined by "\n".
    QString plainText() const;
    // The longest line, in characters or bytes, whichever is larger: enough
    // to size a scroll range without decoding every line.
    int widestLineEstimate() const { return widest_; }

    void setText(int index, const QString &text);
    // The lines are inserted before line `at` (lineCount() appends).
    void insertLines(int at, const QStringList &texts);
    void removeLines(int first, int count);
    // Takes the text from `from` up to `to` out of the area.
    Span take(Position from, Position to);
    // Puts the span's text in at `at`; the answer is where it ends.
    Position put(Position at, Span span);

    // ImportLines: an area holding one empty line has no lines to import.
    int count() const override;
    // Throws text::GbkEncodingError for a typed character GBK cannot hold.
    std::string_view line(int index, std::string &buffer) override;

private:
    Line editedLine(QString text);
    // The line's text slot is free for the next edited line.
    QString releaseText(const Line &line);
    void droppedFromFile(int lines);

    std::shared_ptr<const std::string> bytes_;
    std::vector<Line> lines_;
    std::vector<QString> edited_;
    std::vector<int32_t> freeTexts_; // slots of edited_ no line uses
    int fromFile_ = 0; // lines that read bytes_
    int widest_ = 0;
    text::GbkBatchEncoder encoder_;
};

} // namespace torvik::exchange
