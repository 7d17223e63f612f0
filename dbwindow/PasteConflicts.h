#pragma once

// The rows of one paste, posted one after the other while another program
// may have changed some of them since they were read: the first row that
// meets such a change asks once, for all the paste's rows, whether the
// pasted values go over the other program's (全部是) or theirs stay (全部否);
// 取消 stops the paste on that row, its pasted values still in edit.

#include <QPointer>
#include <QWidget>

#include <optional>

namespace torvik::dataset {
class TDataSet;
}

namespace torvik::dbwindow {

class PasteConflicts {
public:
    explicit PasteConflicts(QWidget *owner) : owner_(owner) {}

    // Posts the row being edited, as leaving it would. False when the user
    // cancelled; other refusals throw.
    bool postRow(dataset::TDataSet &dataSet);

private:
    QPointer<QWidget> owner_;
    std::optional<bool> pastedWins_;
};

} // namespace torvik::dbwindow
