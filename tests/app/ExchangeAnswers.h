#pragma once

// Answers the export wizard and the import dialog the way a user does, for
// the tests of the main window's exchange commands.

class QAbstractButton;

namespace torvik::test {
class ScriptedModalUi;
}

namespace torvik::app::answers {

// A click on a radio button's or check box's mark.
void clickMark(QAbstractButton *button);

// The next wizard shown is answered: a text file, titles on, the finish button.
void answerExportAsTextWithTitles(test::ScriptedModalUi &dialogs);

} // namespace torvik::app::answers
