/*
 * Runs torvik-db as a child process, either directly or through `sh -c` with TORVIK_DB naming its
 * path, and both ways share one wait that collects the exit code and both output streams. A run
 * still going after 60 seconds is killed and fails the test, returning -1 with empty output.
 */
#include "tests/cli/TorvikDbProcess.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace torvik::test {

namespace {

ProcessResult finished(QProcess &process)
{
    if (!process.waitForFinished(60000)) {
        process.kill();
        ADD_FAILURE() << "torvik-db did not finish";
        return {-1, {}, {}};
    }
    // A crash still returns its code and output, but the test is already marked failed here.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

} // namespace

ProcessResult torvikDb(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(TORVIK_DB_EXE), args);
    return finished(process);
}

ProcessResult shellWithTorvikDb(const QString &script)
{
    QProcess process;
    // The script keeps the whole inherited environment, PATH included; only TORVIK_DB is added.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TORVIK_DB"), QStringLiteral(TORVIK_DB_EXE));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
    return finished(process);
}

} // namespace torvik::test
