// A million items in a database window: how soon the first rows show, how
// soon a page the window turned away from shows again, how long Ctrl+End
// right after the open takes, and what the rows cost in memory once every
// row is read. Each time is against a bare read of the whole table in the
// same run: the engine stepping "select *" and fetching every column.

#include "bench/BenchSupport.h"
#include "bench/EditorBench.h"
#include "codec/CodecVfs.h"
#include "dataset/SqliteTable.h"
#include "dbwindow/DBCUnitWin.h"
#include "dbwindow/DbGrid.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace torvik;

namespace {

constexpr int kRows = 1000000;

// The item table grown as a game grows it: mostly zeros and small numbers,
// a few larger ones (durability, price, looks), two columns NULL.
void fillGameLikeItems(sqlite3 *db)
{
    bench::check(sqlite3_exec(db, bench::kStdItemsSchema, nullptr, nullptr, nullptr), db, "create");
    bench::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    std::string sql = "INSERT INTO StdItems VALUES (?";
    for (int i = 1; i < bench::kStdItemsColumns; ++i)
        sql += ",?";
    sql += ")";
    sqlite3_stmt *stmt = nullptr;
    bench::check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db, "prepare insert");
    for (int r = 0; r < kRows; ++r) {
        sqlite3_bind_int(stmt, 1, r);
        const std::string name = "\xCE\xEF\xC6\xB7" + std::to_string(r % 5000); // 物品
        sqlite3_bind_text(stmt, 2, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        for (int c = 3; c <= bench::kStdItemsColumns; ++c) {
            int value = 0;
            switch (c) {
            case 3: value = r % 50; break;           // Stdmode
            case 4: value = r % 10; break;           // Shape
            case 5: value = 1 + r % 30; break;       // Weight
            case 9: value = r % 3000; break;         // Looks
            case 10: value = 1000 + r % 20000; break; // DuraMax
            case 11: case 12: case 15: case 16: value = r % 7; break;
            case 22: value = r % 60; break;          // NeedLevel
            case 23: value = 10 + (r * 37) % 90000; break; // Price
            default: break;
            }
            if (c == 29 || c == 30) // Jin and Mu are NULL in the engine's data
                sqlite3_bind_null(stmt, c);
            else
                sqlite3_bind_int(stmt, c, value);
        }
        bench::check(sqlite3_step(stmt), db, "insert");
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    bench::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
}

// The bare read: every row, every column fetched in its own storage class.
double bareRead(const std::string &file)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(file.c_str(), &db), db, "open");
    sqlite3_stmt *stmt = nullptr;
    bench::check(sqlite3_prepare_v2(db, "select * from StdItems", -1, &stmt, nullptr), db, "prepare");
    bench::Stopwatch clock;
    size_t checksum = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER: checksum += size_t(sqlite3_column_int64(stmt, c)); break;
            case SQLITE_TEXT: checksum += size_t(sqlite3_column_bytes(stmt, c)) + *sqlite3_column_text(stmt, c); break;
            default: break;
            }
        }
    }
    const double seconds = clock.seconds();
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (checksum == 42)
        std::printf(" ");
    return seconds;
}

struct Window {
    explicit Window(bench::EditorBench &editor) : window(editor.addWindow()) {}
    ~Window() { window->close(); }
    void shown() const { window->grid()->viewport()->repaint(); }
    void readToTheEnd() const
    {
        while (window->table()->StillReading())
            QApplication::processEvents();
    }
    void choosePage(int page) const { window->findChild<QTabWidget *>(QStringLiteral("RzPageControl1"))->tabBar()->setCurrentIndex(page); }
    dbwindow::TFrmDBMain *window;
};

} // namespace

int main(int argc, char **argv)
{
    bench::EditorBench editor(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("items.db"));
    {
        sqlite3 *db = nullptr;
        bench::check(sqlite3_open(path.toUtf8().constData(), &db), db, "create");
        fillGameLikeItems(db);
        bench::check(sqlite3_exec(db, "CREATE TABLE Monster (Name CHAR(14), NameColor INTEGER)", nullptr, nullptr, nullptr),
                     db, "monsters");
        sqlite3_close(db);
    }
    const double fileBytes = double(QFileInfo(path).size());
    bareRead(path.toStdString()); // warms the file into the page cache
    const double bare = std::min(bareRead(path.toStdString()), bareRead(path.toStdString()));
    std::printf("items: %d rows, file %.1f MB; bare read of every column %.3f s\n", kRows, fileBytes / 1e6, bare);


    {
        const long long before = bench::residentBytes();
        Window w(editor);
        bench::Stopwatch clock;
        w.window->openDatabase(path);
        w.shown();
        const double firstRows = clock.seconds();
        std::printf("open to the first rows shown: %.3f s\n", firstRows);
        bench::printRatio("large_table_first_rows_vs_bare_read", firstRows / bare, 0.2);

        w.readToTheEnd();
        const double allRows = clock.seconds();
        const double memory = double(bench::residentBytes() - before);
        std::printf("resident growth once every row is read: %.1f MB\n", memory / 1e6);
        bench::printRatio("large_table_memory_vs_file", memory / fileBytes, 2.0);

        w.choosePage(1);
        w.shown();
        bench::Stopwatch back;
        w.choosePage(0);
        w.shown();
        const double roundTrip = back.seconds();
        std::printf("back to the items page: %.3f s\n", roundTrip);
        bench::printRatio("large_table_page_back_vs_bare_read", roundTrip / bare, 0.2);

        // A click on the Price title, to the sorted rows shown, against the
        // open that read every row.
        dbwindow::TDbGrid *grid = w.window->grid();
        const int price = w.window->table()->FieldByName("Price")->Index();
        grid->scrollTo(grid->model()->index(0, price));
        QHeaderView *titles = grid->horizontalHeader();
        const QPoint onPrice(titles->sectionViewportPosition(price) + titles->sectionSize(price) / 2,
                             titles->viewport()->height() / 2);
        bench::Stopwatch sortClock;
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, onPrice);
        // The sort runs once the header is done with the click.
        while (w.window->table()->View().orderBy.empty() && sortClock.seconds() < 60)
            QApplication::processEvents();
        if (w.window->table()->View().orderBy.empty()) {
            std::printf("the title click did not sort\n");
            return 1;
        }
        w.shown();
        const double sorted = sortClock.seconds();
        std::printf("sort by a title click: %.3f s; the open read every row in %.3f s\n", sorted, allRows);
        bench::printRatio("large_table_sort_vs_open", sorted / allRows, 1.0);
    }
    QApplication::processEvents();
    {
        Window w(editor);
        w.window->openDatabase(path);
        w.shown();
        w.window->grid()->setFocus();
        bench::Stopwatch clock;
        QTest::keyClick(w.window->grid(), Qt::Key_End, Qt::ControlModifier);
        w.shown();
        const double toLast = clock.seconds();
        std::printf("Ctrl+End right after the open to the last row shown: %.3f s (row %d)\n", toLast,
                    w.window->table()->RecNo());
        bench::printRatio("large_table_ctrl_end_vs_bare_read", toLast / bare, 1.0);
    }
    return 0;
}
