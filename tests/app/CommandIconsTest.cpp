// The commands' pictures: the desktop theme's standard icons first, the
// bundled Tango pictures without a theme, and pictures of their own for the
// commands no standard icon describes.

#include "app/MainUnit.h"
#include "app/ProgramIcon.h"
#include "tests/support/ScriptedModalUi.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMdiSubWindow>
#include <QStyle>

#include <gtest/gtest.h>

namespace torvik::app {
namespace {

// Renders at the given size and converts to one pixel format, so two icons compare pixel by pixel
// whatever format their pixmaps have.
QImage picture(const QIcon &icon, int size)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage bundled(const QString &name, int size)
{
    // Resource path e.g. ":/icons/22x22/edit-cut.png"; a missing picture fails the test by name.
    const QImage image(QStringLiteral(":/icons/%1x%1/%2.png").arg(size).arg(name));
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Icon lookups follow the theme in force when the form is built; each test
// sets its own and the process-wide one comes back afterwards.
class ThemeGuard {
public:
    // Saves the current search paths and theme name before installing the given ones; the
    // destructor puts the saved ones back.
    ThemeGuard(const QStringList &searchPaths, const QString &name)
        : paths_(QIcon::themeSearchPaths()), name_(QIcon::themeName())
    {
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(name);
    }
    ~ThemeGuard()
    {
        QIcon::setThemeSearchPaths(paths_);
        QIcon::setThemeName(name_);
    }

private:
    QStringList paths_;
    QString name_;
};

class CommandIconsTest : public ::testing::Test {
protected:
    test::ScriptedModalUi dialogs;
    test::ScratchDir scratch;
};

TEST_F(CommandIconsTest, EveryCommandHasAPictureOfItsOwn)
{
    // A theme named "none" in an empty scratch directory finds no icons, so every command falls
    // back to its bundled picture.
    ThemeGuard noTheme({scratch.path(QString())}, QStringLiteral("none"));
    TMainForm form;
    ASSERT_EQ(form.commands.size(), 19);
    for (int size : {16, 22}) {
        QList<QImage> seen;
        for (const QAction *action : form.commands) {
            const QImage image = picture(action->icon(), size);
            ASSERT_EQ(image.size(), QSize(size, size)) << action->objectName().toStdString();
            int opaque = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    opaque += qAlpha(image.pixel(x, y)) > 128;
            EXPECT_GT(opaque, size * size / 8) << action->objectName().toStdString() << " is nearly empty at " << size;
            // Each picture is compared with every earlier one at the same size, so no two commands
            // may share one.
            for (int i = 0; i < seen.size(); ++i)
                EXPECT_NE(image, seen[i]) << action->objectName().toStdString() << " looks like "
                                          << form.commands[i]->objectName().toStdString() << " at " << size;
            seen.append(image);
        }
    }
}

TEST_F(CommandIconsTest, WithoutADesktopThemeStandardCommandsShowTheBundledTangoPictures)
{
    ThemeGuard noTheme({scratch.path(QString())}, QStringLiteral("none"));
    TMainForm form;
    const struct {
        QAction *action;
        const char *tango;
        QStyle::StandardPixmap wrongBefore; // what the toolbar showed by mistake
    } cases[] = {
        {form.cutAction, "edit-cut", QStyle::SP_DialogDiscardButton},
        {form.copyAction, "edit-copy", QStyle::SP_FileDialogContentsView},
        {form.pasteAction, "edit-paste", QStyle::SP_DialogApplyButton},
        {form.openAction, "document-open", QStyle::SP_DialogOpenButton},
        {form.exitAction, "system-log-out", QStyle::SP_TitleBarCloseButton},
        {form.aboutAction, "dialog-information", QStyle::SP_MessageBoxInformation},
    };
    for (const auto &c : cases) {
        for (int size : {16, 22})
            EXPECT_EQ(picture(c.action->icon(), size), bundled(QLatin1String(c.tango), size)) << c.tango << " " << size;
        // At 22 pixels the icon must also differ from the style's standard pixmap listed for it.
        EXPECT_NE(picture(c.action->icon(), 22), picture(form.style()->standardIcon(c.wrongBefore), 22)) << c.tango;
    }
}

TEST_F(CommandIconsTest, TheDesktopThemesStandardIconsComeFirst)
{
    // A desktop theme with a plain colour per freedesktop name.
    const struct {
        // Pointers to members let the cases be listed before the form exists, since the form must
        // be built after the theme is installed.
        QAction *TMainForm::*action;
        const char *name;
        QRgb colour;
    } cases[] = {
        {&TMainForm::openAction, "document-open", qRgb(200, 0, 0)},
        {&TMainForm::closeAction, "window-close", qRgb(0, 200, 0)},
        {&TMainForm::exitAction, "application-exit", qRgb(0, 0, 200)},
        {&TMainForm::cutAction, "edit-cut", qRgb(200, 200, 0)},
        {&TMainForm::copyAction, "edit-copy", qRgb(0, 200, 200)},
        {&TMainForm::pasteAction, "edit-paste", qRgb(200, 0, 200)},
        {&TMainForm::aboutAction, "help-about", qRgb(90, 90, 90)},
    };
    const QString root = scratch.path(QStringLiteral("desk"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/22x22/actions")));
    QFile index(root + QStringLiteral("/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // The theme declares a single fixed 22-pixel actions directory, where one plain picture per
    // name is saved below.
    index.write("[Icon Theme]\nName=desk\nDirectories=22x22/actions\n\n[22x22/actions]\nSize=22\nType=Fixed\n");
    index.close();
    for (const auto &c : cases) {
        QImage plain(22, 22, QImage::Format_ARGB32);
        plain.fill(c.colour);
        ASSERT_TRUE(plain.save(QStringLiteral("%1/22x22/actions/%2.png").arg(root, QLatin1String(c.name))));
    }

    // The guard comes before the form, because the form looks its icons up when it is built.
    ThemeGuard desk({scratch.path(QString())}, QStringLiteral("desk"));
    TMainForm form;
    for (const auto &c : cases)
        EXPECT_EQ(picture((form.*c.action)->icon(), 22).pixel(11, 11), c.colour) << c.name;
}

TEST_F(CommandIconsTest, DatabaseWindowsShowTheProgramsIcon)
{
    TMainForm form;
    form.show();
    dialogs.replyFile(scratch.copyFixture(QStringLiteral("game-plain.db")));
    form.openAction->trigger();
    ASSERT_EQ(form.childWindows().size(), 1);
    QMdiSubWindow *child = form.childWindows().front();
    // The child's icon must match the program icon at both 16 and 32 pixels.
    for (int size : {16, 32})
        EXPECT_EQ(picture(child->windowIcon(), size), picture(programIcon(), size)) << size;
    // The title bar paints the icon the window had when it was made; giving it
    // the program's icon by hand must change nothing on screen.
    const QImage shown = child->grab().toImage();
    child->setWindowIcon(programIcon());
    EXPECT_EQ(shown, child->grab().toImage()) << "the title bar shows another icon";
}

} // namespace
} // namespace torvik::app
