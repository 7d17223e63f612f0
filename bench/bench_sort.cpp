// Sorting a million-row item table through the engine, by a text column
// under the Chinese collation and by an integer column, against opening the
// same table into the dataset: a sorted view should cost no more than a reopen.

#include "bench/BenchSupport.h"
#include "bench/ItemsTable.h"
#include "dataset/FieldType.h"
#include "dataset/SqliteTable.h"
#include "query/SortOrder.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace torvik;

namespace {

constexpr int kRows = 1000000;

// Steps the sorted statement to its end, reading the rowid of each row: the
// engine's whole sort, without the dataset's copying of the rows.
double sortSeconds(dataset::TSqliteDB &db, const std::string &orderBy, long long &checksum)
{
    bench::Stopwatch clock;
    const engine::StatementHandle statement = db.CompileStatement("select rowid from StdItems " + orderBy);
    int rows = 0;
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        if (rows++ == 0)
            checksum += sqlite3_column_int64(statement.get(), 0);
    }
    if (rows != kRows)
        throw std::runtime_error("the sorted statement read " + std::to_string(rows) + " rows");
    return clock.seconds();
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("items.db");
    bench::writeItemsFile(path.toStdString(), kRows);

    dataset::TSqliteDB db;
    dataset::TSqliteTable table;
    bench::connectItemsTable(db, table, path);
    table.Open(); // warms the file into the page cache
    table.Close();
    bench::Stopwatch openClock;
    table.Open();
    table.FinishReading(); // the open shows the first rows; every row is what a sort reads
    const double open = openClock.seconds();
    table.Close();

    long long checksum = 0;
    double byName = 1e9;
    double byPrice = 1e9;
    const std::string nameOrder =
        query::orderByClause({"Name", dataset::ftString, {}}, query::SortDirection::Ascending);
    const std::string priceOrder =
        query::orderByClause({"Price", dataset::ftInteger, {}}, query::SortDirection::Descending);
    for (int round = 0; round < 2; ++round) {
        byName = std::min(byName, sortSeconds(db, nameOrder, checksum));
        byPrice = std::min(byPrice, sortSeconds(db, priceOrder, checksum));
    }
    db.Close();
    std::printf("sort of %d items: by Name (ZHCN) %.3f s, by Price %.3f s; open of the table %.3f s (checksum %lld)\n",
                kRows, byName, byPrice, open, checksum);
    bench::printRatio("sort_items_vs_open", std::max(byName, byPrice) / open, 1.0);
    return 0;
}
