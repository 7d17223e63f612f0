// The transaction guards under another program's lock: every write begins as
// a write, so it waits out the connection's time-out and then lands, or is
// refused with the lock message having changed nothing, and leaves no
// transaction open either way. The file is read back through a connection
// of its own.

#include "DatasetTestSupport.h"
#include "dataset/Errors.h"
#include "dataset/Transaction.h"
#include "dataset/UiHooks.h"
#include "tests/support/LockHolder.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace torvik::dataset;
using namespace torvik::test;
using namespace std::chrono_literals;

namespace {

struct GuardCase {
    const char *name;
    std::function<void(TSqliteDB &)> write;
};
void PrintTo(const GuardCase &c, std::ostream *out)
{
    *out << c.name;
}

// The work reads before it writes: begun as a read, the engine would refuse
// the write at once instead of waiting for the lock.
void readThenWrite(TSqliteDB &db)
{
    db.ExecSQL("select count(*) from t");
    db.ExecSQL("insert into t values (2, 'two')");
}

class GuardUnderLock : public ::testing::TestWithParam<GuardCase> {
protected:
    void SetUp() override
    {
        path = dir.path("locked.db");
        execRaw(path, "create table t (a integer, b text); insert into t values (1, 'one')");
        db.setDatabase(path);
        db.Open();
    }
    std::vector<std::vector<std::string>> rows() const
    {
        return queryRaw(path, "select typeof(a), quote(a), typeof(b), quote(b) from t order by rowid");
    }
    bool transactionOpen() const { return !sqlite3_get_autocommit(db.Handle()); }

    ScratchDir dir;
    QString path;
    TSqliteDB db;
};

const std::vector<std::vector<std::string>> kBefore = {{"integer", "1", "text", "'one'"}};
const std::vector<std::vector<std::string>> kAfter = {{"integer", "1", "text", "'one'"},
                                                      {"integer", "2", "text", "'two'"}};

} // namespace

TEST_P(GuardUnderLock, AWriteWaitsForALockThatGoesWithinTheTimeOutAndLands)
{
    db.setTimeOut(5000);
    LockHolder server(path, LockHolder::Kind::Write, 300ms);
    GetParam().write(db);
    EXPECT_FALSE(server.held()) << "it waited for the lock";
    EXPECT_EQ(rows(), kAfter);
    EXPECT_FALSE(transactionOpen());
}

TEST_P(GuardUnderLock, AWriteRefusedByALockThatOutlastsTheTimeOutSaysSoAndChangesNothing)
{
    db.setTimeOut(100);
    {
        LockHolder server(path, LockHolder::Kind::Write, 10s);
        EXPECT_EQ(thrownMessage<EFileInUse>([&] { GetParam().write(db); }), fileInUseMessage("database is locked"));
        EXPECT_FALSE(transactionOpen()) << "a refused write keeps no lock of its own";
        EXPECT_TRUE(server.held());
    }
    EXPECT_EQ(rows(), kBefore);
    GetParam().write(db);
    EXPECT_EQ(rows(), kAfter) << "once the lock is gone the same write lands";
}

INSTANTIATE_TEST_SUITE_P(
    Guards, GuardUnderLock,
    ::testing::Values(GuardCase{"ImmediateTransaction",
                                [](TSqliteDB &db) { InTransaction(db, TBegin::Immediate, [&] { readThenWrite(db); }); }},
                      GuardCase{"ExclusiveTransaction",
                                [](TSqliteDB &db) { InTransaction(db, TBegin::Exclusive, [&] { readThenWrite(db); }); }},
                      GuardCase{"SavepointOnItsOwn", [](TSqliteDB &db) { InSavepoint(db, "work", [&] { readThenWrite(db); }); }},
                      GuardCase{"SavepointInsideATransaction",
                                [](TSqliteDB &db) {
                                    InTransaction(db, TBegin::Immediate,
                                                  [&] { InSavepoint(db, "work", [&] { readThenWrite(db); }); });
                                }}),
    [](const ::testing::TestParamInfo<GuardCase> &info) { return std::string(info.param.name); });

// While a connection waits, the program's hook runs between short sleeps,
// and nothing may use the connection from there: the engine forbids it.
TEST(LockWait, TheHookRunsBetweenSleepsAndTheWaitingConnectionRefusesStatementsThere)
{
    ScratchDir dir;
    const QString path = dir.path("hook.db");
    execRaw(path, "create table t (a integer)");
    TSqliteDB db;
    db.setDatabase(path);
    db.Open();
    db.setTimeOut(5000);
    int slices = 0;
    int refusedInside = 0;
    bool waitingSeen = true;
    setLockWaitHandler([&] {
        ++slices;
        waitingSeen = waitingSeen && waitingForLock();
        try {
            db.ExecSQL("select 1");
        } catch (const EFileInUse &) {
            ++refusedInside;
        }
    });
    {
        LockHolder server(path, LockHolder::Kind::Exclusive, 300ms);
        db.ExecSQL("insert into t values (7)");
    }
    setLockWaitHandler(nullptr);
    EXPECT_GT(slices, 1) << "the wait is cut into slices";
    EXPECT_EQ(refusedInside, slices);
    EXPECT_TRUE(waitingSeen);
    EXPECT_FALSE(waitingForLock());
    EXPECT_EQ(queryRaw(path, "select typeof(a), quote(a) from t"), (std::vector<std::vector<std::string>>{{"integer", "7"}}));

    // A question that may go unanswered does not wait: the write mark.
    LockHolder server(path, LockHolder::Kind::Exclusive, 10s);
    slices = 0;
    setLockWaitHandler([&] { ++slices; });
    const TWriteMark first = db.WriteMark("t");
    const TWriteMark second = db.WriteMark("t");
    setLockWaitHandler(nullptr);
    EXPECT_EQ(slices, 0);
    EXPECT_NE(first, second) << "an unknown data version matches nothing";
}
