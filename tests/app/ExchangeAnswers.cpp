/*
 * Helpers that answer the export wizard as a user does: clickMark clicks a button's mark, and
 * answerExportAsTextWithTitles queues the reply for the next modal dialog shown.
 */
#include "tests/app/ExchangeAnswers.h"

#include "exchange/GuideUnit.h"
#include "exchange/RadioGroup.h"
#include "tests/support/NamedChild.h"
#include "tests/support/ScriptedModalUi.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

namespace torvik::app::answers {

void clickMark(QAbstractButton *button)
{
    // x = 6 puts the click on the mark at the left edge, half way down; processEvents lets toggle
    // handlers run before the next click.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    QCoreApplication::processEvents();
}

void answerExportAsTextWithTitles(test::ScriptedModalUi &dialogs)
{
    dialogs.replyDialog([](QDialog &dialog) {
        auto &guide = dynamic_cast<exchange::TGuideForm &>(dialog);
        clickMark(test::child<exchange::TRadioGroup>(guide, "rg1")->button(2));
        clickMark(test::child<QCheckBox>(guide, "chk1"));
        QTest::mouseClick(test::child<QPushButton>(guide, "btn1"), Qt::LeftButton);
        // btn1 is expected to close the dialog, and its result becomes the reply.
        return dialog.result();
    });
}

} // namespace torvik::app::answers
