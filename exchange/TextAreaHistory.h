#pragma once

// The undo history of the import dialog's text area. Each step holds only
// what one edit replaced, as a span of the area's lines, and where the text
// that replaced it lies; undoing a step swaps the two, and so does redoing
// it. A step costs what the edit touched, never the size of the file: lines
// removed from a loaded file stay references into its bytes.

#include "exchange/TextAreaLines.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace torvik::exchange {

class TextAreaHistory {
public:
    using Position = TextAreaLines::Position;
    using Span = TextAreaLines::Span;

    // How an edit joins the step before it: characters typed one after
    // another, and Backspace or Delete pressed one after another within a
    // line, are undone together.
    enum class Kind { Typing, DeletingBackward, DeletingForward, Other };

    // Replaces the text from `from` up to `to` with `text`, remembering it;
    // the answer is where the new text ends.
    Position replace(TextAreaLines &lines, Position from, Position to, Span text, Kind kind);

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    // The answers are where the text put back ends, or nothing.
    std::optional<Position> undo(TextAreaLines &lines);
    std::optional<Position> redo(TextAreaLines &lines);

    // The next edit starts a step of its own (the cursor moved away).
    void closeStep() { open_ = false; }
    void clear();

private:
    struct Step {
        Position from;
        Position to;  // the text now in the area lies from `from` to here
        Span replaced; // what it replaced
        Kind kind;
    };
    static Position swap(TextAreaLines &lines, Step &step);
    bool joinsLastStep(Position from, Position to, const Span &text, Kind kind) const;

    std::vector<Step> steps_;
    size_t done_ = 0; // steps_[done_...] are undone, to be redone
    bool open_ = false;
};

} // namespace torvik::exchange
