/*
 * Registers a command's next undo step with the write history before the command writes. When the
 * history's size estimate for the changed rows exceeds its limit, the user is asked through the
 * modal seam whether to write without undo.
 */
#include "ui/UndoStepPlan.h"

#include "dataset/WriteHistory.h"
#include "text/Gbk.h"
#include "ui/ModalUi.h"

#include <QCoreApplication>
#include <QLocale>

namespace torvik::ui {

namespace {

QString sizeText(size_t bytes)
{
    return QLocale::c().formattedDataSize(qint64(bytes), 0, QLocale::DataSizeTraditionalFormat);
}

} // namespace

bool planUndoStep(QWidget *owner, dataset::TWriteHistory *history, const UndoStepPlan &plan)
{
    if (!history)
        return true;
    const QString description = plan.description.isEmpty() ? plan.stepLabel : plan.description;
    dataset::TStepPlan step{text::toGbk(plan.stepLabel), text::toGbk(description), true};
    const size_t needed = history->estimateStepBytes(plan.table, plan.rows, plan.changedColumns);
    // Only a strictly larger estimate asks; an estimate equal to the limit passes. For example, an
    // estimate of 2 MB against a 1 MB limit asks.
    if (needed > history->maxBytes()) {
        const QString question =
            QStringLiteral("「%1」将改动 %2 行，撤销它需要约 %3 的数据，超过撤销记录的上限 %4。"
                           "此操作的数据过大，完成后无法撤销（之前的操作仍可撤销）。\n\n是否继续？")
                .arg(description)
                .arg(plan.rows)
                .arg(sizeText(needed), sizeText(history->maxBytes()));
        const MessageResult answer = modalUi().message(
            {owner, QCoreApplication::applicationName(), question, MessageIcon::Warning, MessageButtons::YesNo});
        if (answer != MessageResult::Yes) {
            // On refusal the history is handed an empty plan instead of this command's step.
            history->planNextStep({});
            return false;
        }
        // On Yes the step keeps its name but is marked not kept, so the write goes ahead without
        // undo data.
        step.keep = false;
    }
    history->planNextStep(std::move(step));
    return true;
}

} // namespace torvik::ui
