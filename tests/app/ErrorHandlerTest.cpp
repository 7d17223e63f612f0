/*
 * Checks that a failure raised anywhere in the program reaches the user as exactly one error box
 * whose text is the decoded message. The failures are raised through Qt event delivery (sent and
 * posted), signal connections wrapped by ui::guarded, dataset::reportingLater and the dataset
 * hooks. After each one, expectOneErrorBox reads the message requests gathered by the fixture's
 * dialogs member. Tests call dialogs.clear() between steps so each check counts only the boxes
 * since then. dataset::failureText and failureTextGbk are held to the same text the box shows.
 */
#include "dataset/Errors.h"
#include "dataset/FailureText.h"
#include "dataset/UiHooks.h"
#include "dbwindow/PowerTest.h"
#include "exchange/ParadoxCheck.h"
#include "tests/support/ScriptedModalUi.h"
#include "text/Gbk.h"
#include "ui/DatasetHooks.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

namespace torvik::app {
namespace {

// An object whose event handler fails the way a command handler can.
class FailingReceiver : public QObject {
public:
    // Each test sets this before sending the event; it is rethrown only for QEvent::User.
    std::exception_ptr toThrow;
    bool event(QEvent *e) override
    {
        // Any other event type goes on to QObject::event, so Qt's own events still behave
        // normally.
        if (e->type() == QEvent::User)
            std::rethrow_exception(toThrow);
        return QObject::event(e);
    }
};

class ErrorHandlerTest : public ::testing::Test {
protected:
    test::ScriptedModalUi dialogs;

    // ASSERT_EQ leaves the helper when the count is not one, so asked[0] is only read when it
    // exists; the caption, the Error icon and the lone Ok button are fixed for every error box.
    void expectOneErrorBox(const QString &text)
    {
        const auto asked = dialogs.messagesAsked();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, text);
        EXPECT_EQ(asked[0].caption, QCoreApplication::applicationName());
        EXPECT_EQ(asked[0].icon, ui::MessageIcon::Error);
        EXPECT_EQ(asked[0].buttons, ui::MessageButtons::Ok);
    }
};

TEST_F(ErrorHandlerTest, AnExceptionEscapingAnEventHandlerIsShownAsItsDecodedMessage)
{
    FailingReceiver receiver;
    // A CRLF and non-ASCII names go through toGbk and must come back equal, so the box shows the
    // text decoded exactly once.
    const QString engineText = QStringLiteral("no such table: 怪物\r\nSQL语句:select * from 怪物");
    receiver.toThrow = std::make_exception_ptr(dataset::EDatabaseError(text::toGbk(engineText)));
    QEvent event(QEvent::User);
    // The test expects true although event() threw, so the exception must not get out of
    // sendEvent.
    EXPECT_TRUE(QCoreApplication::sendEvent(&receiver, &event));
    expectOneErrorBox(engineText);
}

TEST_F(ErrorHandlerTest, PostedEventsAndOtherExceptionKindsReachTheSameHandler)
{
    FailingReceiver receiver;
    receiver.toThrow = std::make_exception_ptr(std::runtime_error("磁盘已满"));
    // Qt takes ownership of a posted event, and processEvents delivers it here.
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    expectOneErrorBox(QStringLiteral("磁盘已满"));
}

TEST_F(ErrorHandlerTest, AGuardedSlotReportsAndTheSignalGoesOnToTheNextSlot)
{
    QObject sender;
    bool laterSlotRan = false;
    // Both slots sit on the same signal and run in the order they were connected; the throwing one
    // comes first.
    QObject::connect(&sender, &QObject::objectNameChanged, &sender,
                     ui::guarded([] { throw dataset::ESqliteError(text::toGbk(QStringLiteral("未设置数据库"))); }));
    QObject::connect(&sender, &QObject::objectNameChanged, &sender, [&] { laterSlotRan = true; });
    // Changing the name from empty to "x" emits objectNameChanged once.
    sender.setObjectName(QStringLiteral("x"));
    EXPECT_TRUE(laterSlotRan);
    expectOneErrorBox(QStringLiteral("未设置数据库"));
}

TEST_F(ErrorHandlerTest, GuardedMembersTakeTheSignalsArguments)
{
    struct Target {
        int got = -1;
        void take(int v)
        {
            got = v;
            if (v < 0)
                throw std::runtime_error("negative");
        }
    } target;
    // The member form builds a callable that passes the signal's arguments on to the member.
    auto slot = ui::guarded(&target, &Target::take);
    slot(7);
    EXPECT_EQ(target.got, 7);
    // A call that does not throw must ask for no box at all.
    EXPECT_TRUE(dialogs.messagesAsked().empty());
    // take stores -1 before it throws, and the box must show the exception's own text.
    slot(-1);
    expectOneErrorBox(QStringLiteral("negative"));
}

// Every kind of failure, from the layer that raises it to the box the user
// reads: the dataset layer's GBK bytes (the engine's text among them)
// decoded once, the text layer's Unicode, everything else's UTF-8.
TEST_F(ErrorHandlerTest, EachKindOfFailureReachesTheBoxAsTheMessageTheUserReads)
{
    // This character lies outside GBK, so toGbk throws; the lambda below captures that real
    // exception.
    const QString emoji = QString::fromUtf8("😀");
    const QString engineText = QStringLiteral("no such table: 怪物\r\nSQL语句:select * from 怪物");
    const struct {
        const char *kind;
        std::exception_ptr error;
        QString shown;
    } cases[] = {
        {"engine text in a dataset error", std::make_exception_ptr(dataset::EDatabaseError(text::toGbk(engineText))),
         engineText},
        {"a message given word for word",
         std::make_exception_ptr(dataset::ESqliteError("Cannot post into a read-only dataset")),
         QStringLiteral("Cannot post into a read-only dataset")},
        {"a conversion error", std::make_exception_ptr(dataset::EConvertError(text::toGbk(QStringLiteral("'甲' 无效")))),
         QStringLiteral("'甲' 无效")},
        {"a character GBK lacks",
         [&] {
             try {
                 text::toGbk(emoji);
             } catch (...) {
                 return std::current_exception();
             }
             // Gives a null pointer when toGbk did not throw; ASSERT_TRUE(c.error) then stops the
             // loop.
             return std::exception_ptr();
         }(),
         QStringLiteral("字符“%1”无法以GBK编码保存").arg(emoji)},
        {"a damaged Paradox table", std::make_exception_ptr(exchange::ParadoxError(QStringLiteral("文件头已损坏"))),
         QStringLiteral("文件头已损坏")},
        {"a floating-point error", std::make_exception_ptr(dbwindow::EMathError("浮点数除以零")),
         QStringLiteral("浮点数除以零")},
        {"memory running out", std::make_exception_ptr(std::bad_alloc()), QStringLiteral("内存不足")},
        {"another std::exception", std::make_exception_ptr(std::runtime_error("磁盘已满")), QStringLiteral("磁盘已满")},
        {"something that is no std::exception", std::make_exception_ptr(42), QStringLiteral("未知错误")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(c.error);
        // Clearing here means expectOneErrorBox counts only this case's box.
        dialogs.clear();
        // guarded returns a callable, and it is called at once with no arguments.
        ui::guarded([&] { std::rethrow_exception(c.error); })();
        expectOneErrorBox(c.shown);
        // failureText must give the same text as the box, so both paths share one decoding.
        EXPECT_EQ(dataset::failureText(c.error), c.shown);
    }
}

// The import puts the reason of a refused row into a dataset error of its
// own: the dataset layer's bytes go in untouched (a damaged GBK byte
// included), and a character GBK lacks is named by its code.
TEST_F(ErrorHandlerTest, AReasonPassedOnAsGbkKeepsTheBytesAndNamesWhatGbkLacks)
{
    // Valid GBK bytes followed by a stray byte; failureTextGbk must return them unchanged and not
    // round-trip them through Unicode.
    const std::string damaged = text::toGbk(QStringLiteral("值")) + "\xFF";
    EXPECT_EQ(dataset::failureTextGbk(std::make_exception_ptr(dataset::EDatabaseError(damaged))), damaged);
    std::exception_ptr lacking;
    try {
        text::toGbk(QString::fromUtf8("한"));
    } catch (...) {
        lacking = std::current_exception();
    }
    // The missing character is named by its code point in the message.
    EXPECT_EQ(text::fromGbk(dataset::failureTextGbk(lacking)), QStringLiteral("字符“U+D55C”无法以GBK编码保存"));
    EXPECT_EQ(text::fromGbk(dataset::failureTextGbk(std::make_exception_ptr(std::bad_alloc()))), QStringLiteral("内存不足"));
}

// A failure inside a Qt virtual waits for the event loop: no box while the
// virtual runs, and the same failure met again before the loop turns (a view
// asks once per cell) is one box.
TEST_F(ErrorHandlerTest, AFailureInsideAVirtualIsShownOnceAfterTheEventLoopTurns)
{
    const auto failing = [] { throw dataset::EDatabaseError(text::toGbk(QStringLiteral("记录已被删除"))); };
    // reportingLater returns false when the callable throws and returns its result otherwise, as
    // the true case below shows.
    EXPECT_FALSE(dataset::reportingLater(failing));
    EXPECT_FALSE(dataset::reportingLater(failing));
    EXPECT_TRUE(dataset::reportingLater([] { return true; }));
    EXPECT_TRUE(dialogs.messagesAsked().empty()) << "no box inside the virtual";
    // Turning the event loop lets the deferred report run; both earlier failures give one box.
    QCoreApplication::processEvents();
    expectOneErrorBox(QStringLiteral("记录已被删除"));

    dialogs.clear();
    // After a box has been shown, the same failure is reported again.
    EXPECT_FALSE(dataset::reportingLater(failing));
    QCoreApplication::processEvents();
    expectOneErrorBox(QStringLiteral("记录已被删除")); // once shown, the next failure is shown again
}

TEST_F(ErrorHandlerTest, DatasetHooksShowMessagesAndReportErrorsThroughTheSeam)
{
    // Once installed, dataset::showMessage and dataset::reportError come out as message boxes; for
    // showMessage only the text and the Ok button are checked.
    ui::installDatasetHooks();
    dataset::showMessage(text::toGbk(QStringLiteral("物品 not found")));
    auto asked = dialogs.messagesAsked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("物品 not found"));
    EXPECT_EQ(asked[0].buttons, ui::MessageButtons::Ok);

    dialogs.clear();
    dataset::reportError(std::make_exception_ptr(dataset::EDatabaseError(text::toGbk(QStringLiteral("字段错误")))));
    expectOneErrorBox(QStringLiteral("字段错误"));
}

} // namespace
} // namespace torvik::app
