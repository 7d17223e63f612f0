/*
 * Resolves the focus widget to a line edit, either the widget itself or the edit inside a spin
 * box, and routes cut, copy and paste to it. Paste falls back to the grid. The can-functions give
 * the commands their enabled state.
 */
#include "app/TextFieldCommands.h"

#include "dbwindow/DbGrid.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

namespace torvik::app {

QLineEdit *focusedTextField()
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *edit = qobject_cast<QLineEdit *>(focus))
        return edit;
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus))
        return spin->findChild<QLineEdit *>();
    return nullptr;
}

void cutFocusedText()
{
    if (QLineEdit *edit = focusedTextField())
        edit->cut();
}

void copyFocusedText()
{
    if (QLineEdit *edit = focusedTextField())
        edit->copy();
}

void pasteIntoFocusedText()
{
    if (QLineEdit *edit = focusedTextField())
        edit->paste();
    else if (auto *grid = qobject_cast<dbwindow::TDbGrid *>(QApplication::focusWidget()))
        grid->pasteClipboard(); // a cell that is not being edited
}

bool canCopyFocusedText()
{
    const QLineEdit *edit = focusedTextField();
    // Any echo mode other than Normal blocks copying, so masked text cannot be copied to the
    // clipboard.
    return edit && edit->hasSelectedText() && edit->echoMode() == QLineEdit::Normal;
}

bool canCutFocusedText()
{
    // Calling focusedTextField again is non-null here, because canCopyFocusedText returned true
    // only with a field.
    return canCopyFocusedText() && !focusedTextField()->isReadOnly();
}

bool clipboardHoldsText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace torvik::app
