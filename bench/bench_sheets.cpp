// Spreadsheets on a million-row item table, through torvik-db as a game
// master runs it: an .xlsx export against our CSV export of the same rows
// (the library's own cost is about ten times), the memory of the workbook's
// export and import, and CSV both ways against the sqlite3 shell.

#include "bench/BenchSupport.h"
#include "bench/MeasuredRun.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using namespace torvik;
using bench::rowCount;
using bench::measured;
using bench::Run;

namespace {

constexpr double kMB = 1024.0 * 1024.0;

void report(const char *what, const Run &run, const QString &file = {})
{
    std::printf("  %s: %.2f s, peak resident %lld MB", what, run.seconds, run.peakBytes >> 20);
    if (!file.isEmpty())
        std::printf(", %lld bytes", (long long)QFileInfo(file).size());
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString db = dir.filePath("items.db");
    {
        bench::Stopwatch clock;
        bench::writeItemsFile(db.toStdString(), rowCount());
        std::printf("  generated %d rows in %.2f s\n", rowCount(), clock.seconds());
    }
    const QString csv = dir.filePath("items.csv");
    const QString xlsx = dir.filePath("items.xlsx");
    const QString shellCsv = dir.filePath("shell.csv");

    const Run csvExport = measured(TORVIK_DB_EXE, {"export", db, "StdItems", csv, "--format", "csv"});
    report("torvik-db csv export", csvExport, csv);
    const Run xlsxExport = measured(TORVIK_DB_EXE, {"export", db, "StdItems", xlsx, "--format", "xlsx"});
    report("torvik-db xlsx export", xlsxExport, xlsx);
    const Run shellExport =
        measured("sqlite3", {"-header", "-csv", db, "select * from StdItems"}, shellCsv);
    report("sqlite3 .mode csv", shellExport, shellCsv);
    bench::printRatio("xlsx_export_vs_our_csv_export", xlsxExport.seconds / csvExport.seconds, 12.0);
    bench::printRatio("xlsx_export_peak_memory_vs_100MB", xlsxExport.peakBytes / (100 * kMB), 1.0);
    bench::printRatio("csv_export_vs_sqlite3_mode_csv", csvExport.seconds / shellExport.seconds, 1.5);

    const QString xlsxTarget = dir.filePath("xlsx.db");
    const QString csvTarget = dir.filePath("csv.db");
    const QString shellTarget = dir.filePath("shell.db");
    for (const QString &target : {xlsxTarget, csvTarget, shellTarget})
        bench::createEmptyItems(target.toStdString());
    const Run xlsxImport = measured(TORVIK_DB_EXE, {"import", xlsxTarget, "StdItems", xlsx});
    report("torvik-db xlsx import", xlsxImport);
    const Run csvImport = measured(TORVIK_DB_EXE, {"import", csvTarget, "StdItems", csv});
    report("torvik-db csv import", csvImport);
    // The shell's file has its header row, which .import --csv --skip 1 leaves out.
    const Run shellImport =
        measured("sqlite3", {shellTarget, ".import --csv --skip 1 " + shellCsv + " StdItems"});
    report("sqlite3 .import --csv", shellImport);
    bench::printRatio("xlsx_import_peak_memory_vs_200MB", xlsxImport.peakBytes / (200 * kMB), 1.0);
    bench::printRatio("csv_import_vs_sqlite3_import_csv", csvImport.seconds / shellImport.seconds, 1.5);
    return 0;
}
