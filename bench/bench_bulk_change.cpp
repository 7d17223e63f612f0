// A bulk change of every item of a million in a database window, as a game
// master makes it: Ctrl+A, 批量修改, Price*2, OK; then its undo. Each time
// is against the sqlite3 shell running UPDATE StdItems SET Price=Price*2 on
// a copy of the same file in the same run (best of three each).

#include "bench/BenchSupport.h"
#include "bench/EditorBench.h"
#include "dataset/SqliteDB.h"
#include "dbwindow/BulkChangeDialog.h"
#include "dbwindow/DBCUnitWin.h"
#include "dbwindow/DbGrid.h"
#include "query/BulkChange.h"
#include "query/TableColumns.h"
#include "ui/ModalUi.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>

using namespace torvik;

namespace {

// Fixed at a million; unlike rowCount, it does not read TORVIK_BENCH_ROWS.
constexpr int kRows = 1000000;
constexpr int kRuns = 3;

// Answers the editor's dialogs without a human: the bulk change's dialog
// through `onDialog`, every question with Yes.
class BenchModalUi : public ui::ModalUi {
public:
    // Installs itself as the seam for its lifetime and puts back whichever seam was installed
    // before when it is destroyed.
    BenchModalUi() { previous_ = ui::installModalUi(this); }
    ~BenchModalUi() override { ui::installModalUi(previous_); }
    ui::MessageResult message(const ui::MessageRequest &request) override
    {
        // Each question is printed and answered Yes, so the bulk change's confirmations go ahead
        // without stopping the run.
        std::printf("asked: %s\n", request.text.toUtf8().constData());
        return ui::MessageResult::Yes;
    }
    QString openFile(const ui::FileRequest &) override { return {}; }
    QString saveFile(const ui::FileRequest &) override { return {}; }
    // File and password requests are answered as cancelled.
    bool password(const ui::PasswordRequest &, QString &) override { return false; }
    bool newPassword(QString &) override { return false; }
    // Modal dialogs go to onDialog, which the loop sets anew each run. If it were still empty
    // here, calling it would throw std::bad_function_call.
    int dialog(QDialog &dialog) override { return onDialog(dialog); }

    std::function<int(QDialog &)> onDialog;

private:
    ui::ModalUi *previous_ = nullptr;
};

double shellUpdate(const QString &file)
{
    // The time includes starting the shell process and opening the file.
    const std::string command = "sqlite3 '" + file.toStdString() + "' 'UPDATE StdItems SET Price=Price*2'";
    bench::Stopwatch clock;
    // Any non-zero status from system, including a shell that cannot be found, ends the benchmark
    // with an exception.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("the sqlite3 shell failed");
    return clock.seconds();
}

void readToTheEnd(dbwindow::TFrmDBMain &window)
{
    // Pumps events while the table reports it is still reading, so every row is in the grid before
    // Ctrl+A.
    while (window.table()->StillReading())
        QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    bench::EditorBench editor(argc, argv);
    BenchModalUi modal;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("items.db"));
    const QString shellCopy = dir.filePath(QStringLiteral("shell.db"));
    // Both files start the same. The shell copy's Price is then doubled three times before the
    // statement-alone run changes it again.
    bench::writeItemsFile(path.toStdString(), kRows);
    QFile::copy(path, shellCopy);

    // Starts far above any real time so that the first run's time becomes the best.
    double shell = 1e9;
    for (int run = 0; run < kRuns; ++run)
        shell = std::min(shell, shellUpdate(shellCopy));
    std::printf("sqlite3 shell, UPDATE StdItems SET Price=Price*2 on %d rows: %.3f s (best of %d)\n", kRows, shell,
                kRuns);

    {
        // The statement alone on a connection of its own, no undo history
        // kept: what the row function costs against the shell.
        dataset::TSqliteDB db;
        db.setDatabase(shellCopy);
        db.setCharacterEncoding("STANDARD");
        db.Open();
        const auto columns = query::tableColumns(db, "StdItems");
        // The schema defines Price, so the lookup finds it.
        const query::ColumnInfo price = *query::findColumn(columns, "Price");
        const query::BulkChange change{"StdItems", price, query::bulkValueExpression(columns, price, "Price*2")};
        // Reading the columns and building the expression happen before the clock starts; only
        // applyBulkChange is timed.
        bench::Stopwatch clock;
        query::applyBulkChange(db, change, query::SqlCondition{});
        std::printf("the bulk change's statement alone, no undo history: %.3f s\n", clock.seconds());
    }
    dbwindow::TFrmDBMain *window = editor.addWindow();
    window->openDatabase(path);
    double dialogOpen = 1e9;
    double change = 1e9;
    double undo = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        readToTheEnd(*window);
        window->grid()->setFocus();
        // The selection that the bulk change dialog counts comes from this key press on the
        // focused grid.
        QTest::keyClick(window->grid(), Qt::Key_A, Qt::ControlModifier);
        bench::Stopwatch clock;
        double opened = 0;
        modal.onDialog = [&](QDialog &dialog) {
            // The time from the clock's start to the dialog's appearance is the dialog-open
            // figure.
            opened = clock.seconds();
            auto *columns = dialog.findChild<QComboBox *>(QStringLiteral("BulkColumn"));
            // MatchStartsWith accepts an entry that carries more text after the column name.
            columns->setCurrentIndex(columns->findText(QStringLiteral("Price"), Qt::MatchStartsWith));
            dialog.findChild<QLineEdit *>(QStringLiteral("BulkValue"))->setText(QStringLiteral("Price*2"));
            const auto *count = dialog.findChild<QLabel *>(QStringLiteral("BulkRowCount"));
            if (run == 0)
                std::printf("dialog: %s\n", count->text().toUtf8().constData());
            dialog.findChild<QDialogButtonBox *>(QStringLiteral("BulkButtons"))->button(QDialogButtonBox::Ok)->click();
            // Answers the result that the OK click left on the dialog, in place of the return
            // value of exec.
            return dialog.result();
        };
        window->bulkChange();
        // The change time leaves out the dialog-open span: bulkChange returning at 4.2 s after a
        // dialog opened at 0.3 s counts as 3.9 s.
        const double applied = clock.seconds() - opened;
        // Pending events are handled here so that they are not counted in the undo time.
        QApplication::processEvents();
        bench::Stopwatch undoClock;
        // Undoing restores Price, so each run starts from the same values.
        window->undo();
        const double undone = undoClock.seconds();
        std::printf("run %d: dialog open %.3f s, change %.3f s, undo %.3f s\n", run + 1, opened, applied, undone);
        dialogOpen = std::min(dialogOpen, opened);
        change = std::min(change, applied);
        undo = std::min(undo, undone);
    }
    // Each ratio is the best editor time divided by the best shell time. A goal of 0.1 asks the
    // dialog to open within a tenth of the shell's UPDATE time.
    bench::printRatio("bulk_change_dialog_open_all_selected_vs_shell_update", dialogOpen / shell, 0.1);
    bench::printRatio("bulk_change_vs_shell_update", change / shell, 1.5);
    bench::printRatio("bulk_change_undo_vs_shell_update", undo / shell, 2.0);
    window->close();
    return 0;
}
