/*
 * Helpers shared by the database-window tests. The fixture installs the codec VFS and dataset
 * hooks, shows a frame that hosts each window under test, and deletes that window afterwards.
 * Accessors read the grid's header titles, the table's field names and a page's label list, so
 * tests compare like with like. Two free functions use sqlite3 directly to create a database file
 * from SQL, or to read one value back, outside the window.
 */
#include "tests/dbwindow/DbWindowTestSupport.h"

#include "codec/CodecVfs.h"
#include "dataset/SqliteTable.h"
#include "dbwindow/GamePages.h"
#include "text/Gbk.h"
#include "ui/DatasetHooks.h"

#include "dbwindow/DbGrid.h"
#include "tests/support/NamedChild.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QTabBar>
#include <QTabWidget>

#include <sqlite3.h>

#include <stdexcept>

namespace torvik::dbwindow::testing {

DbWindowTest::DbWindowTest()
{
    // Both installs come before any window opens a file, and the frame is shown at 1000 by 700 so
    // grids have real geometry for clicks.
    codec::installCodecVfs();
    ui::installDatasetHooks();
    frame.resize(1000, 700);
    frame.show();
}

DbWindowTest::~DbWindowTest()
{
    // Deleting through data() is harmless when no window was opened, since deleting a null pointer
    // does nothing; pending deleteLater objects are then flushed so none outlive the test.
    delete window.data();
    processDeferredDeletes();
}

TFrmDBMain *DbWindowTest::openWindow(const QString &path)
{
    // Each call makes a new window; it is added to the frame and shown before openDatabase, so the
    // file opens in a visible window.
    window = new TFrmDBMain;
    window->setWindowTitle(path);
    frame.addSubWindow(window);
    window->show();
    window->openDatabase(path);
    return window;
}

void DbWindowTest::processDeferredDeletes()
{
    // sendPostedEvents with DeferredDelete runs pending deleteLater calls, and processEvents then
    // handles whatever those deletions posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QStringList DbWindowTest::titles(const TFrmDBMain &w) const
{
    QStringList out;
    const QAbstractItemModel *model = w.grid()->model();
    // Reads the horizontal header for each model column, so a window without a table gives an
    // empty list.
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->headerData(c, Qt::Horizontal).toString();
    return out;
}

QStringList DbWindowTest::fieldNames(const TFrmDBMain &w) const
{
    QStringList out;
    // Field names are held as GBK bytes and decoded here so they compare directly with the header
    // titles.
    for (int i = 0; i < w.table()->FieldCount(); ++i)
        out << text::fromGbk(w.table()->Fields()[i]->FieldName());
    return out;
}

void DbWindowTest::choosePage(TFrmDBMain &w, int page)
{
    test::child<QTabWidget>(w, "RzPageControl1")->tabBar()->setCurrentIndex(page);
}

QString makeDatabase(const test::ScratchDir &dir, const QString &name, const QString &sql)
{
    const QString path = dir.path(name);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot create " + path.toStdString());
    char *error = nullptr;
    // The SQL is converted to GBK before it runs, so Chinese literals land in the file as GBK
    // bytes; sqlite3_exec runs every statement in the string in turn.
    const int rc = sqlite3_exec(db, text::toGbk(sql).c_str(), nullptr, nullptr, &error);
    // The error text is copied before sqlite3_free releases it, and the database is closed before
    // any throw, so the file is never left open.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot fill " + path.toStdString() + ": " + message);
    return path;
}

std::string readBack(const QString &path, const std::string &sql)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path.toStdString());
    sqlite3_stmt *st = nullptr;
    // Returns "<no row>" when the statement fails to prepare or yields no row, and "<null>" for a
    // NULL first column; text is copied with its byte length so embedded zero bytes survive.
    std::string value = "<no row>";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        value = bytes ? std::string(bytes, size_t(sqlite3_column_bytes(st, 0))) : "<null>";
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

QStringList pageLabels(int page)
{
    QStringList out;
    for (const char16_t *label : columnLabelsOfPage(page))
        out << QString::fromUtf16(label);
    return out;
}

} // namespace torvik::dbwindow::testing
