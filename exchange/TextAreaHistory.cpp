/*
 * Each edit is recorded as a step, and undo and redo both swap the text in the area with the
 * step's saved span, so one swap routine serves both directions. Undo moves done_ down and redo
 * moves it up. replace either widens the last step, for consecutive typing or deletions within a
 * line, or drops every undone step and pushes a new one. Undo and redo close the open step, so no
 * later edit can join a step across them.
 */
#include "exchange/TextAreaHistory.h"

#include <cassert>
#include <cstddef>
#include <utility>

namespace torvik::exchange {

// Takes out the text now lying from `from` to `to` and puts the saved span back at `from`. It
// keeps what it removed, so the next swap on this step reverses this one exactly. step.to becomes
// the end of the restored text.
TextAreaHistory::Position TextAreaHistory::swap(TextAreaLines &lines, Step &step)
{
    Span now = lines.take(step.from, step.to);
    step.to = lines.put(step.from, std::move(step.replaced));
    step.replaced = std::move(now);
    return step.to;
}

bool TextAreaHistory::joinsLastStep(Position from, Position to, const Span &text, Kind kind) const
{
    // A step can be widened only while it is the newest, nothing after it has been undone, and no
    // undo, redo or cursor move has closed it.
    if (!open_ || done_ == 0 || done_ != steps_.size() || kind == Kind::Other)
        return false;
    const Step &last = steps_.back();
    if (last.kind != kind || !text.withinLine() || !last.replaced.withinLine())
        return false;
    switch (kind) {
    case Kind::Typing:
        // Example: the step inserted "ab" from (0,3) to (0,5). A keystroke inserting at (0,5) with
        // nothing selected joins it, and last.to becomes (0,6).
        return from == to && from == last.to;
    case Kind::DeletingBackward:
        // The previous deletion inserted nothing, and this removal ends where it began, so the
        // removed text goes in front of what the step saved.
        return text.isEmpty() && last.from == last.to && to == last.from && from.line == to.line;
    case Kind::DeletingForward:
        return text.isEmpty() && last.from == last.to && from == last.from && from.line == to.line;
    case Kind::Other:
        break;
    }
    return false;
}

TextAreaHistory::Position TextAreaHistory::replace(TextAreaLines &lines, Position from, Position to, Span text,
                                                   Kind kind)
{
    assert(from <= to);
    if (joinsLastStep(from, to, text, kind)) {
        Step &last = steps_.back();
        Span removed = lines.take(from, to);
        const Position end = lines.put(from, std::move(text));
        if (kind == Kind::Typing) {
            last.to = end;
        } else {
            if (kind == Kind::DeletingBackward)
                last.replaced.prepend(removed);
            else
                last.replaced.append(removed);
            // After a joined deletion the step's inserted text is empty and sits at the new
            // `from`.
            last.from = last.to = from;
        }
        return end;
    }
    // What was undone can no longer be redone.
    steps_.erase(steps_.begin() + std::ptrdiff_t(done_), steps_.end());
    // `to` starts as `from` and is set to the end of the inserted text once put returns.
    Step step{from, from, lines.take(from, to), kind};
    step.to = lines.put(from, std::move(text));
    steps_.push_back(std::move(step));
    done_ = steps_.size();
    open_ = true;
    return steps_.back().to;
}

std::optional<TextAreaHistory::Position> TextAreaHistory::undo(TextAreaLines &lines)
{
    open_ = false;
    if (!canUndo())
        return std::nullopt;
    return swap(lines, steps_[--done_]);
}

std::optional<TextAreaHistory::Position> TextAreaHistory::redo(TextAreaLines &lines)
{
    open_ = false;
    if (!canRedo())
        return std::nullopt;
    return swap(lines, steps_[done_++]);
}

void TextAreaHistory::clear()
{
    steps_.clear();
    done_ = 0;
    open_ = false;
}

} // namespace torvik::exchange
