#include "comparewindow/CompareCommand.h"

#include "compare/CompareErrors.h"
#include "compare/ComparedFile.h"
#include "comparewindow/CompareWindow.h"
#include "dbwindow/DBCUnitWin.h"
#include "text/Gbk.h"
#include "ui/ModalUi.h"

#include <QFileInfo>
#include <QMdiArea>

namespace torvik::comparewindow {

namespace {

const QString kCaption = QStringLiteral("比较数据库");

// The other file, opened read-only: asked for its password while it does
// not read as a database; none when the user cancels.
std::unique_ptr<compare::ComparedFile> openOtherFile(QWidget *owner, const QString &path)
{
    QString password;
    QString prompt = QStringLiteral("输入 %1 的密码:").arg(QFileInfo(path).fileName());
    for (;;) {
        try {
            return std::make_unique<compare::ComparedFile>(
                path.toStdString(), password.isEmpty() ? std::nullopt : std::optional(text::toGbk(password)));
        } catch (const compare::CompareNeedsPassword &) {
            QString entered;
            if (!ui::modalUi().password({owner, kCaption, prompt, {}}, entered))
                return nullptr;
            password = entered;
            // Asked again, the user learns the last one was wrong (or that
            // the file is no database at all).
            prompt = QStringLiteral("密码错误或不是数据库文件，请重新输入 %1 的密码:").arg(QFileInfo(path).fileName());
        }
    }
}

} // namespace

CompareWindow *compareWithAnotherFile(QMdiArea &frame, dbwindow::TFrmDBMain &window)
{
    const QString path = ui::modalUi().openFile({&window, QStringLiteral("选择要比较的数据库文件"), {}, QStringLiteral("All files (*.*)"), {}});
    if (path.isEmpty())
        return nullptr;
    std::unique_ptr<compare::ComparedFile> other = openOtherFile(&window, path);
    if (!other)
        return nullptr;
    auto *compareWindow = new CompareWindow(window, std::move(other));
    frame.addSubWindow(compareWindow);
    compareWindow->show();
    frame.setActiveSubWindow(compareWindow);
    compareWindow->compareStalePages();
    return compareWindow;
}

dbwindow::TFrmDBMain *databaseWindowOfActiveChild(const QMdiArea &frame)
{
    QMdiSubWindow *active = frame.activeSubWindow();
    if (auto *window = qobject_cast<dbwindow::TFrmDBMain *>(active))
        return window;
    if (auto *comparison = qobject_cast<CompareWindow *>(active))
        return comparison->databaseWindow();
    return nullptr;
}

} // namespace torvik::comparewindow
