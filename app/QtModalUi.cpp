/*
 * Implements the modal dialog seam with Qt widgets. A message request's enums are mapped to
 * QMessageBox icons and buttons, and the clicked button is mapped back to a seam result. File
 * requests go to QFileDialog, and password requests go to the password input functions. Each call
 * blocks until the user answers, and a cancelled file dialog answers an empty string.
 */
#include "app/QtModalUi.h"

#include "passwords/InputNewPassword.h"
#include "passwords/InputPassword.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>

namespace torvik::app {

namespace {

QMessageBox::Icon boxIcon(ui::MessageIcon icon)
{
    switch (icon) {
    case ui::MessageIcon::Information: return QMessageBox::Information;
    case ui::MessageIcon::Warning: return QMessageBox::Warning;
    case ui::MessageIcon::Error: return QMessageBox::Critical;
    case ui::MessageIcon::Question: return QMessageBox::Question;
    // None, and any value outside the listed ones, falls through to no icon.
    case ui::MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(ui::MessageButtons buttons)
{
    switch (buttons) {
    case ui::MessageButtons::Ok: return QMessageBox::Ok;
    case ui::MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case ui::MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case ui::MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case ui::MessageButtons::YesToAllNoToAllCancel:
        return QMessageBox::YesToAll | QMessageBox::NoToAll | QMessageBox::Cancel;
    }
    // Reached only for a value outside the enumeration; the box then shows a single OK button.
    return QMessageBox::Ok;
}

ui::MessageResult seamResult(int button)
{
    switch (button) {
    case QMessageBox::Ok: return ui::MessageResult::Ok;
    case QMessageBox::Yes: return ui::MessageResult::Yes;
    case QMessageBox::No: return ui::MessageResult::No;
    case QMessageBox::YesToAll: return ui::MessageResult::YesToAll;
    case QMessageBox::NoToAll: return ui::MessageResult::NoToAll;
    default: return ui::MessageResult::Cancel; // Cancel, Esc, the close box
    }
}

} // namespace

ui::MessageResult QtModalUi::message(const ui::MessageRequest &request)
{
    QMessageBox box(boxIcon(request.icon), request.caption, request.text, boxButtons(request.buttons),
                    request.owner);
    // The answers for all cases read as the question means them.
    if (QAbstractButton *all = box.button(QMessageBox::YesToAll))
        all->setText(QStringLiteral("全部是"));
    if (QAbstractButton *none = box.button(QMessageBox::NoToAll))
        none->setText(QStringLiteral("全部否"));
    return seamResult(box.exec());
}

QString QtModalUi::openFile(const ui::FileRequest &request)
{
    return QFileDialog::getOpenFileName(request.owner, request.caption, request.directory, request.filter);
}

QString QtModalUi::saveFile(const ui::FileRequest &request)
{
    QFileDialog dialog(request.owner, request.caption, request.directory, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added when the user types a name without one, for example "items" with the
    // suffix "db" becomes "items.db".
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A rejected dialog answers an empty string, and so does an accepted dialog with no selected
    // file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool QtModalUi::password(const ui::PasswordRequest &request, QString &entered)
{
    // Works on a copy so that entered is written only when InputPassword succeeds. On refusal the
    // caller's string is left as it was.
    QString value = request.value;
    if (!passwords::InputPassword(request.caption, request.prompt, value))
        return false;
    entered = value;
    return true;
}

bool QtModalUi::newPassword(QString &entered)
{
    return passwords::InputNewPassword(entered);
}

} // namespace torvik::app
