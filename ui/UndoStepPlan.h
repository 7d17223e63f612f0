#pragma once

// Before a command writes: the name of its undo step, and the question when
// the history could not keep the rows it is about to change.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace torvik::dataset {
class TWriteHistory;
}

namespace torvik::ui {

struct UndoStepPlan {
    QString stepLabel;   // the label the command's step begins with
    QString description; // its name in the menus; empty: the label
    std::string table;
    int64_t rows = 0; // the rows the command may change
    // The columns it changes in each row; none: rows inserted or deleted whole.
    std::vector<std::string> changedColumns;
};

// Names the command's next step and, when its rows cannot all be kept for
// undo, asks whether to write them anyway without undo (the earlier steps
// stay). False: the user declined, and the command writes nothing. Without a
// history it answers true.
bool planUndoStep(QWidget *owner, dataset::TWriteHistory *history, const UndoStepPlan &plan);

} // namespace torvik::ui
