/*
 * Posts a row by calling CheckBrowseMode in a loop. When a SQLite table raises EAnswerNeeded with
 * a pending conflict, the loop answers it with the user's choice and tries again. The choice is
 * asked through a modal message only while pastedWins_ is unset; after that the same answer serves
 * every later row posted through this object. Cancel, or any answer other than the two "to all"
 * buttons, returns false. A refusal with no pending conflict is rethrown as it came, and so is one
 * still raised after kAnswersPerRow answers.
 */
#include "dbwindow/PasteConflicts.h"

#include "dataset/Errors.h"
#include "dataset/SqliteTable.h"
#include "text/Gbk.h"
#include "ui/ModalUi.h"

namespace torvik::dbwindow {

namespace {

// The other program writing the same rows over and over: after this many
// answers the refusal is shown as it is.
constexpr int kAnswersPerRow = 3;

} // namespace

bool PasteConflicts::postRow(dataset::TDataSet &dataSet)
{
    auto *table = dynamic_cast<dataset::TSqliteTable *>(&dataSet);
    for (int answered = 0;; ++answered) {
        try {
            dataSet.CheckBrowseMode();
            return true;
        } catch (const dataset::EAnswerNeeded &) {
            const dataset::TPostConflict *conflict = table ? table->PendingConflict() : nullptr;
            if (!conflict || answered == kAnswersPerRow)
                throw;
            if (!pastedWins_) {
                const QString question =
                    text::fromGbk(dataset::ConflictText(*conflict)) +
                    QStringLiteral("\n\n粘贴的其他行遇到同样的情况时按同一回答处理。\n"
                                   "全部是：写入粘贴的值\n全部否：保留另一个程序的值\n取消：停在这一行");
                const ui::MessageResult answer =
                    ui::modalUi().message({owner_, QStringLiteral("数据已被修改"), question, ui::MessageIcon::Question,
                                           ui::MessageButtons::YesToAllNoToAllCancel});
                if (answer != ui::MessageResult::YesToAll && answer != ui::MessageResult::NoToAll)
                    return false;
                pastedWins_ = answer == ui::MessageResult::YesToAll;
            }
            // table is not null here: a null table gives a null conflict, which rethrew above.
            table->AnswerConflict(*pastedWins_);
        }
    }
}

} // namespace torvik::dbwindow
