// Export and import of a million-row item table: the command-line companion
// against the sqlite3 shell in time, and in peak memory against 100 MB; and
// the editor's import through its dialog's text area on the offscreen
// platform, with its peak memory.

#include "bench/BenchSupport.h"
#include "bench/MeasuredRun.h"
#include "dataset/DataSource.h"
#include "dataset/SqliteDB.h"
#include "dataset/SqliteTable.h"
#include "exchange/EditorTable.h"
#include "exchange/ExchangeCommands.h"
#include "exchange/ImportGridsUnit.h"
#include "tests/support/NamedChild.h"
#include "ui/ModalUi.h"
#include "ui/ProgressPane.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>


using namespace torvik;
using bench::rowCount;
using bench::measured;
using bench::Run;

namespace {

double timed(const QString &program, const QStringList &args, const QString &outputFile = {})
{
    // Keeps only the time of the run; outputFile is passed through to measured unchanged.
    return measured(program, args, outputFile).seconds;
}

// 100 MiB in bytes, that is 104857600.
constexpr double kMemoryGoal = 100.0 * 1024 * 1024;

// Parses the VmHWM line of /proc/self/status, a kB figure, into bytes: "VmHWM:   12345 kB" gives
// 12345 × 1024 = 12641280. If the line is missing or the file cannot be read, the result is 0.
long long peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

// The import dialog answered as a game master answers it: the file chosen
// with its open button, then "开始导入数据库".
class BenchModalUi : public ui::ModalUi {
public:
    explicit BenchModalUi(QString file) : file_(std::move(file)) {}
    ui::MessageResult message(const ui::MessageRequest &request) override
    {
        // Any message box during the import ends the run with an exception.
        throw std::runtime_error("unexpected message: " + request.text.toStdString());
    }
    // Every open-file request is answered with the exported file. Save requests get an empty name,
    // and password prompts are refused.
    QString openFile(const ui::FileRequest &) override { return file_; }
    QString saveFile(const ui::FileRequest &) override { return {}; }
    bool password(const ui::PasswordRequest &, QString &) override { return false; }
    bool newPassword(QString &) override { return false; }
    int dialog(QDialog &dialog) override
    {
        // Any dialog other than the import form throws std::bad_cast here.
        auto &form = dynamic_cast<exchange::TImportForm &>(dialog);
        form.show();
        bench::Stopwatch clock;
        // Only the btn1 click is timed, as the dialog's load time.
        test::child<QPushButton>(form, "btn1")->click();
        loadSeconds = clock.seconds();
        // Lets queued events finish before btn2 starts the import.
        QApplication::processEvents();
        test::child<QPushButton>(form, "btn2")->click();
        return form.result();
    }
    double loadSeconds = 0;

private:
    QString file_;
};

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, since the platform is chosen there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string itemsPath = dir.filePath("items.db").toStdString();
    {
        bench::Stopwatch clock;
        sqlite3 *db = nullptr;
        sqlite3_open(itemsPath.c_str(), &db);
        bench::fillStdItems(db, rowCount());
        sqlite3_close(db);
        std::printf("  generated %d rows in %.2f s\n", rowCount(), clock.seconds());
    }
    const QString db = QString::fromStdString(itemsPath);
    const QString exported = dir.filePath("items.txt");
    const QString shellOut = dir.filePath("shell.txt");

    // The shell writes the query result with ';' between fields into shellOut.
    const double shellExport =
        timed("sqlite3", {"-separator", ";", db, "select * from StdItems"}, shellOut);
    const double cliExport = timed(TORVIK_DB_EXE, {"export", db, "StdItems", exported});
    const qint64 fileSize = QFileInfo(exported).size();
    std::printf("  export: sqlite3 %.2f s, torvik-db %.2f s (%lld bytes)\n", shellExport, cliExport,
                (long long)fileSize);
    bench::printRatio("cli_export_vs_sqlite3", cliExport / shellExport, 1.0);

    const QString xml = dir.filePath("items.xml");
    // Only its peak memory is judged against the goal; the XML file is removed afterwards.
    const Run xmlExport = measured(TORVIK_DB_EXE, {"export", db, "StdItems", xml, "--format", "xml"});
    std::printf("  xml export: torvik-db %.2f s (%lld bytes), peak resident %lld MB\n", xmlExport.seconds,
                (long long)QFileInfo(xml).size(), xmlExport.peakBytes >> 20);
    bench::printRatio("cli_export_xml_peak_memory_vs_100MB", double(xmlExport.peakBytes) / kMemoryGoal, 1.0);
    QFile::remove(xml);

    const std::string shellCopy = dir.filePath("shell.db").toStdString();
    const std::string cliCopy = dir.filePath("cli.db").toStdString();
    const std::string editorCopy = dir.filePath("editor.db").toStdString();
    // Each importer gets its own empty copy, so no import lands on rows another one wrote.
    for (const std::string &copy : {shellCopy, cliCopy, editorCopy})
        bench::createEmptyItems(copy);
    // The shell reads the exported file as CSV with ';' as the separator.
    const double shellImport = timed("sqlite3", {QString::fromStdString(shellCopy), ".mode csv", ".separator ;",
                                                 ".import " + exported + " StdItems"});
    const Run cliImport =
        measured(TORVIK_DB_EXE, {"import", QString::fromStdString(cliCopy), "StdItems", exported});
    std::printf("  import: sqlite3 .import %.2f s, torvik-db %.2f s, peak resident %lld MB\n", shellImport,
                cliImport.seconds, cliImport.peakBytes >> 20);
    bench::printRatio("cli_import_vs_sqlite3", cliImport.seconds / shellImport, 1.0);
    bench::printRatio("cli_import_peak_memory_vs_100MB", double(cliImport.peakBytes) / kMemoryGoal, 1.0);

    // The editor: the table of a window on the empty copy, the dialog, the import.
    QWidget owner;
    dataset::TSqliteDB connection(&owner);
    dataset::TSqliteTable table(&owner);
    dataset::TDataSource dataSource(&owner);
    ui::FileRequest dlgSave;
    ui::ProgressPane pane(&owner);
    exchange::setUpEditorConnection(connection);
    connection.setDatabase(QString::fromStdString(editorCopy));
    connection.Open();
    exchange::setUpEditorTable(table, connection);
    table.setTableName("StdItems");
    // The editor's table is opened on the empty copy before the dialog fills it.
    table.Open();
    dataSource.setDataSet(&table);
    BenchModalUi modal(exported);
    // Installing the modal UI makes ImportTable's dialog run through BenchModalUi. It is
    // uninstalled right after the import.
    ui::installModalUi(&modal);
    // VmHWM never falls, so before is the process's peak so far and peak is the highest at any
    // point, including earlier work.
    const long long before = peakResidentBytes();
    bench::Stopwatch clock;
    exchange::ImportTable({&owner, &table, &dataSource, table.FieldCount(), {}, &dlgSave, &pane});
    const double editorImport = clock.seconds();
    ui::installModalUi(nullptr);
    const long long peak = peakResidentBytes();
    std::printf("  editor import: %.2f s (the dialog loaded the file in %.2f s), %d rows; peak resident %lld MB "
                "(%lld MB before)\n",
                editorImport, modal.loadSeconds, table.RecordCount(), peak >> 20, before >> 20);
    bench::printRatio("editor_import_vs_sqlite3", editorImport / shellImport, 2.0);
    // The peak is divided by the text file's size, with a goal of 3.
    bench::printRatio("editor_import_peak_memory_vs_file", double(peak) / double(fileSize), 3.0);
    // A ratio of 1.0 means the dialog loaded the file in 3 seconds.
    bench::printRatio("import_dialog_load_seconds_vs_3s", modal.loadSeconds / 3.0, 1.0);
    return 0;
}
