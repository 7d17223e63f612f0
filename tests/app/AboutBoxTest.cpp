/*
 * Checks the about box's title, fixed size, labels and default OK button, then opens it through
 * the main form's about command and closes it from inside its modal loop.
 */
#include "app/About.h"
#include "app/MainUnit.h"
#include "tests/support/ScriptedModalUi.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace torvik::app {
namespace {

TEST(AboutBoxTest, ShowsTheProgramLinesAndClosesWithOk)
{
    test::ScriptedModalUi dialogs;
    TMainForm form;
    TAboutBox box(&form);
    form.setAboutBox(&box);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("关于"));
    EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "fixed size";
    const struct {
        const char *name;
        const char16_t *text;
    } lines[] = {{"ProductName", u"KelmarTorvik引擎数据库管理工具"}, {"Version", u"版本:20230525"}, {"Copyright", u"支持Torvik数据库导入"}};
    for (const auto &line : lines)
        EXPECT_EQ(box.findChild<QLabel *>(QLatin1String(line.name))->text(), QString::fromUtf16(line.text));
    EXPECT_TRUE(box.findChild<QLabel *>(QStringLiteral("Comments"))->wordWrap());
    auto *ok = box.findChild<QPushButton *>(QStringLiteral("OKButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());

    bool shownModally = false;
    // trigger blocks until the box closes. This zero-delay timer runs inside that modal loop,
    // records whether the box is the active modal widget, and clicks OK to end it.
    QTimer::singleShot(0, [&] {
        shownModally = QApplication::activeModalWidget() == &box;
        ok->click();
    });
    form.aboutAction->trigger();
    EXPECT_TRUE(shownModally);
    // The OK click must have hidden the box by the time trigger returns.
    EXPECT_FALSE(box.isVisible());
}

} // namespace
} // namespace torvik::app
