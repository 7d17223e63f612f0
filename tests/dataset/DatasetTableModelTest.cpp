/*
 * Checks DatasetTableModel, a Qt item model, against a table opened on a copy of the game-plain.db
 * fixture. The fixture binds the table to a TDataSource, opens it, and sends every reported
 * exception into a list of messages. That lets a test tell what the model refused from what it
 * reported, and when it reported it. Reading tests compare cells and headers with the table's
 * fields after GBK decoding. Editing tests drive setData, submit, revert, insertRows and
 * removeRows, then read the file back with queryValue; failures show only as false returns and as
 * reports delivered once the event loop turns.
 */
#include "DatasetTestSupport.h"
#include "dataset/DatasetTableModel.h"
#include "dataset/Errors.h"
#include "dataset/SqliteTable.h"
#include "dataset/UiHooks.h"
#include "tests/support/TestSupport.h"
#include "text/Gbk.h"

#include <QApplication>
#include <QTableView>

#include <gtest/gtest.h>

using namespace torvik::dataset;
using namespace torvik::test;

namespace {

// Function-local statics build one QApplication on the first call and keep it for the whole test
// process; argc and argv are static too because QApplication needs them to stay valid for its
// lifetime.
QApplication &app()
{
    static int argc = 1;
    static char name[] = "dataset_model_tests";
    static char *argv[] = {name, nullptr};
    static QApplication instance(argc, argv);
    return instance;
}

class Model : public TableOnFile {
protected:
    void SetUp() override
    {
        // The QApplication must exist before any test creates a QTableView.
        app();
        connectTo(dir.copyFixture("game-plain.db"));
        table.setTableName("StdItems");
        // The source is bound before Open; the close-and-reopen test shows the model also picks up
        // an Open made after binding.
        source.setDataSet(&table);
        table.Open();
        // Rethrowing the exception_ptr is how the handler reaches what(); each report becomes one
        // string, so tests can count reports and search their text.
        setErrorReporter([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception &ex) {
                errors.push_back(ex.what());
            }
        });
    }
    // The reporter lambda captures this, so it is cleared before the fixture object goes away.
    void TearDown() override { setErrorReporter(nullptr); }

    // Relies on model columns following the table's field order, which the header test checks for
    // columns 0 and 1.
    int column(const char *name) const { return table.FieldByName(name)->Index(); }

    // Declared before model, so the source exists when model is built from its address and is
    // destroyed after it.
    TDataSource source{&owner};
    DatasetTableModel model{&source};
    std::vector<std::string> errors;
};

} // namespace

TEST_F(Model, ShowsTheItemsWithFieldNamesAsTitlesAndDecodedTexts)
{
    // The fixture file holds 25 rows of 39 fields.
    EXPECT_EQ(model.rowCount(), 25);
    ASSERT_EQ(model.columnCount(), 39);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Idx");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Name");
    for (int row = 0; row < model.rowCount(); ++row) {
        // RecNo is 1-based while model rows are 0-based, so row 0 is record 1.
        table.setRecNo(row + 1);
        EXPECT_EQ(model.data(model.index(row, 1)).toString(),
                  torvik::text::fromGbk(table.FieldByName("Name")->AsString()));
    }
    int headers = 0;
    // Counting headerDataChanged shows that one display-label change emits exactly one signal.
    QObject::connect(&model, &QAbstractItemModel::headerDataChanged, [&] { ++headers; });
    table.Fields()[1]->setDisplayLabel(torvik::text::toGbk(QStringLiteral("名称")));
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    // An empty display label falls back to the field name.
    table.Fields()[1]->setDisplayLabel("");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Name");
}

TEST_F(Model, LeavingAnEditedRowInAViewPostsItToTheFile)
{
    QTableView view;
    view.setModel(&model);
    view.show();
    // Making row 0 current first keeps the edit on the dataset's current record; a cell on another
    // row would be refused.
    view.setCurrentIndex(model.index(0, 1));
    const QString name = QStringLiteral("新名字");
    ASSERT_TRUE(model.setData(model.index(0, 1), name));
    EXPECT_EQ(table.State(), TDataSetState::dsEdit);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), name);
    // The rowid of row 0 lets the file be queried directly, outside the dataset.
    const std::string rowid = std::to_string(table.RowidAt(0));
    // Before the post, the new name lives only in the dataset's edit buffer and not in the file.
    EXPECT_NE(queryValue(path, "select Name from StdItems where rowid=" + rowid), torvik::text::toGbk(name));
    view.setCurrentIndex(model.index(1, 1)); // the view calls submit() when its current row changes
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(queryValue(path, "select Name from StdItems where rowid=" + rowid), torvik::text::toGbk(name));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Model, TextGbkCannotHoldIsRefusedAndReported)
{
    // Model row 2 is record 3, which setRecNo makes current so the edit may start.
    const QModelIndex cell = model.index(2, 1);
    const QString before = model.data(cell).toString();
    table.setRecNo(3);
    EXPECT_FALSE(model.setData(cell, QString::fromUtf8("\xF0\x9F\x98\x80"))); // an emoji
    // The model defers its reports; nothing reaches the reporter until processEvents runs the
    // queued work.
    EXPECT_TRUE(errors.empty()) << "no report from inside the model call";
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.size(), 1u);
    // The refused edit leaves the table browsing and the cell showing its old text.
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(model.data(cell).toString(), before);
}

TEST_F(Model, AFailureMetAgainBeforeTheEventLoopTurnsIsReportedOnce)
{
    table.setRecNo(3);
    const QModelIndex cell = model.index(2, 1);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_FALSE(model.setData(cell, emoji));
    // Two identical failures before the loop turns count as one report, but a different failure
    // gets its own, so 2 reports are expected with the integer error second.
    EXPECT_FALSE(model.setData(cell, emoji)); // a view trying the same edit again
    EXPECT_FALSE(model.setData(model.index(2, column("Stdmode")), "abc"));
    EXPECT_TRUE(errors.empty()) << "no report from inside the model calls";
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.size(), 2u) << "one report a failure, in the order met";
    EXPECT_NE(errors[1].find("is not a valid integer value"), std::string::npos);
}

TEST_F(Model, FailingPostIsReportedNotThrown)
{
    // Stdmode is an integer field, so the text abc is refused when the value is set.
    ASSERT_TRUE(model.setData(model.index(0, column("Stdmode")), "abc") == false);
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.size(), 1u) << "an integer field refuses a non-number";
    EXPECT_NE(errors[0].find("is not a valid integer value"), std::string::npos);
    // Cancel drops the half-done edit before the next case starts a fresh one.
    table.Cancel();
    errors.clear();
    // The trigger aborts every update, so setData still succeeds but the post inside submit fails.
    db.ExecSQL("create trigger no_edit before update on StdItems begin select raise(abort, 'refused'); end");
    ASSERT_TRUE(model.setData(model.index(0, column("Price")), "5"));
    EXPECT_FALSE(model.submit());
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.size(), 1u);
    // The report starts with the message raised by the trigger, followed by a CRLF.
    EXPECT_EQ(errors[0].rfind("refused\r\n", 0), 0u);
    // After a failed post the row stays in edit state, so it can be posted again or cancelled.
    EXPECT_EQ(table.State(), TDataSetState::dsEdit);
}

TEST_F(Model, ACellOfAnotherRowThanTheCurrentRecordIsNotWritten)
{
    // Writing into row 3 while the dataset is on row 1 would put the text
    // into the wrong record.
    const std::string before = queryValue(path, "select Name from StdItems where rowid=4");
    const QString current = model.data(model.index(0, 1)).toString();
    // Row 3 is not record 1, the current one, so setData returns false without moving the dataset
    // or starting an edit.
    EXPECT_FALSE(model.setData(model.index(3, 1), QStringLiteral("错")));
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), current);
    EXPECT_EQ(queryValue(path, "select Name from StdItems where rowid=4"), before);
}

TEST_F(Model, InsertAndDeleteRowsGoThroughTheDataset)
{
    QTableView view;
    view.setModel(&model);
    // Inserting at row 25, one past the last row, puts the table into dsInsert and adds a model
    // row before anything is posted.
    ASSERT_TRUE(model.insertRows(25, 1));
    EXPECT_EQ(table.State(), TDataSetState::dsInsert);
    EXPECT_EQ(model.rowCount(), 26);
    ASSERT_TRUE(model.setData(model.index(25, 0), "900"));
    ASSERT_TRUE(model.setData(model.index(25, 1), QStringLiteral("新")));
    EXPECT_TRUE(model.submit());
    EXPECT_EQ(model.rowCount(), 26);
    EXPECT_EQ(queryValue(path, "select count(*) from StdItems where Idx=900"), "1");
    EXPECT_EQ(model.data(model.index(25, 1)).toString(), QStringLiteral("新"));

    // The blank record shows at row 3; revert cancels it and the count drops back to 26.
    ASSERT_TRUE(model.insertRows(3, 1));
    EXPECT_EQ(model.rowCount(), 27);
    EXPECT_TRUE(model.data(model.index(3, 0)).toString().isEmpty()) << "the new row shows at its place";
    model.revert();
    EXPECT_EQ(model.rowCount(), 26);

    // The rowid is read before the removal so the file can be checked for it afterwards.
    const std::string firstRowid = std::to_string(table.RowidAt(0));
    ASSERT_TRUE(model.removeRows(0, 1));
    EXPECT_EQ(model.rowCount(), 25);
    EXPECT_EQ(queryValue(path, "select count(*) from StdItems where rowid=" + firstRowid), "0");
}

TEST_F(Model, FollowsTheDatasetsCurrentRecordAndItsClose)
{
    std::vector<int> current;
    // The model announces the current record as a 0-based row, so after Locate the last value is
    // RecNo minus one.
    QObject::connect(&model, &DatasetTableModel::currentRecordChanged, [&](int row) { current.push_back(row); });
    ASSERT_TRUE(table.Locate("Name", {"Sword"}, 0));
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current.back(), table.RecNo() - 1);
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // Closing resets the model exactly once and leaves no rows or columns; reopening refills it.
    table.Close();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    table.Open();
    EXPECT_EQ(model.rowCount(), 25);
    // Detaching the dataset from the source empties the model.
    source.setDataSet(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}
