// torvik-db import: adds rows to a table as the editor's import does.

#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "cli/ExchangeOptions.h"
#include "cli/Failure.h"
#include "exchange/ParadoxTable.h"
#include "exchange/SheetImport.h"
#include "exchange/TableImport.h"
#include "exchange/TextFileStream.h"

#include <cstdio>

namespace torvik::cli {

namespace {

// For example, "1 row added", "3 rows added", "0 rows added". Flushed at once so the count comes
// out before any error message.
void printAdded(int rows)
{
    std::printf("%d %s added\n", rows, rows == 1 ? "row" : "rows");
    std::fflush(stdout);
}

// The import subcommand. It sends sheets (xlsx, ods, csv) to importSheet, and text or Paradox
// files to the exclusive-transaction path in run.
class ImportCommand : public Command {
public:
    std::string name() const override { return "import"; }
    std::string synopsis() const override
    {
        return "import FILE TABLE IN [--format text|paradox|xlsx|ods|csv] [--separator C | --paradox]\n"
               "       [--encoding utf-8|gbk] [--sheet NAME] [--password P]";
    }
    std::string description() const override
    {
        return "Adds the rows of IN to TABLE as the editor's import does, in one exclusive\n"
               "transaction, and prints how many it added. IN is exported text: title lines\n"
               "(first character \";\"), empty lines and lines without the separator are skipped;\n"
               "each value goes to the next field, blobs from hexadecimal. With --paradox, IN is\n"
               "a Paradox table (\"Q7数据库\"): fields by name, ignoring case. A row the table\n"
               "refuses ends the import with exit status 1 and a message naming its line and\n"
               "field; the rows before it stay. Refused too: text that is not exact GBK or holds\n"
               "a NUL byte, and a blob with an odd number of hexadecimal digits; a Paradox table\n"
               "whose memo file (.MB) is missing or damaged, or that shares no field name with\n"
               "TABLE, is refused whole before anything is written. IN is read as it goes.\n"
               "A file ending in .xlsx, .ods or .csv (or --format xlsx|ods|csv) is a sheet: its\n"
               "first row names the columns, matched to TABLE's by name in any order, letter\n"
               "case ignored; columns TABLE lacks are left out and named in a \"note:\" line.\n"
               "The first sheet is read, or the one --sheet names; a CSV file is UTF-8 (a\n"
               "byte-order mark is skipped) unless --encoding gbk, separated by \",\" unless\n"
               "--separator. The whole sheet is read and checked first: a value its column\n"
               "cannot take (a text in a number column, a character GBK cannot hold) refuses\n"
               "the import, naming the sheet row and the column, and the file is left as it\n"
               "was; otherwise every row is added in one transaction. A whole number (100.0)\n"
               "goes into an INTEGER column as the integer; an empty cell is NULL.";
    }
    std::vector<OptionSpec> options() const override
    {
        return {{"separator", "C", "the field separator: one character, or tab"},
                {"paradox", "", "IN is a Paradox table"},
                {"format", "F", "text, paradox, xlsx, ods or csv (by default from IN's extension)"},
                {"encoding", "E", "csv: utf-8 (the default) or gbk"},
                {"sheet", "NAME", "xlsx, ods: the sheet to read (the first by default)"},
                passwordOption()};
    }
    // Order: positional count, format check, sheet dispatch, option checks for the text and
    // Paradox paths, then the database is opened and the source is opened before the table.
    int run(const Arguments &args) override
    {
        args.expectPositional(3, synopsis());
        const QString in = QString::fromUtf8(args.positional()[2].c_str());
        const std::optional<std::string> format = args.option("format");
        // --format is checked against the five names before it is used as an extension below.
        if (format && *format != "text" && *format != "paradox" && *format != "xlsx" && *format != "ods"
            && *format != "csv")
            throw UsageError("--format is text, paradox, xlsx, ods or csv");
        // With --format, a made-up name "in.<format>" is tested, so --format csv makes "in.csv"
        // whatever IN is called. Without it, IN's own name decides: data.xlsx is a sheet, data.txt
        // is not.
        const std::optional<exchange::SheetFormat> sheet =
            exchange::sheetFormatOfFile(format ? QStringLiteral("in.") + QString::fromUtf8(format->c_str()) : in);
        if (sheet.has_value())
            return importSheet(args, sheet.value(), in);
        // These options make sense only for sheets, so they are refused on the text and Paradox
        // paths.
        if (args.option("encoding") || args.option("sheet"))
            throw UsageError("--encoding and --sheet are for sheets (xlsx, ods, csv)");
        // Comparing the optional with "paradox" is false when --format is absent, so --paradox
        // alone or --format paradox each choose Paradox.
        const bool paradox = args.flag("paradox") || format == "paradox";
        if (paradox && args.option("separator"))
            throw UsageError("--separator and --paradox exclude each other");
        // Defaults to ';'. On the Paradox path no --separator was given, so this value is never
        // used there.
        const char separator = separatorOption(args.option("separator"));

        CliDatabase db(args.positional()[0], args.option("password"));
        db.requireReadable();
        // The source is read before anything changes.
        std::unique_ptr<exchange::ParadoxTable> source;
        std::unique_ptr<exchange::TextFileStream> lines;
        // Exactly one of source and lines is set, and the lambda below tests source to choose the
        // import.
        if (paradox)
            source = std::make_unique<exchange::ParadoxTable>(in);
        else
            lines = std::make_unique<exchange::TextFileStream>(in);
        // NoRows: the table only takes added rows and reads none.
        CliTable table(db, args.positional()[1], CliTable::Reading::NoRows);
        exchange::NoProgress quiet;
        // Dropped is passed to both imports so added rows are not kept, as the CliTable header
        // notes.
        constexpr auto dropped = exchange::AddedRows::Dropped;
        try {
            // Both imports run inside inExclusiveImport, one exclusive transaction, and its
            // outcome holds the count of rows added.
            const exchange::ImportOutcome outcome = exchange::inExclusiveImport(db.connection(), quiet, [&] {
                if (source)
                    return exchange::importParadoxRows(table.table(), *source, quiet, [] {}, dropped);
                return exchange::importTextRows(table.table(), *lines, separator, quiet, dropped);
            });
            printAdded(outcome.rowsAdded);
        } catch (const exchange::ImportRefused &refused) {
            printAdded(refused.rowsAdded());
            throw;
        }
        return 0;
    }

private:
    // Refuses --paradox. It allows --separator and --encoding only for csv (separator ',' by
    // default) and --sheet only for xlsx and ods, all before the database is opened.
    static int importSheet(const Arguments &args, exchange::SheetFormat format, const QString &in)
    {
        if (args.flag("paradox"))
            throw UsageError("--paradox and a sheet format exclude each other");
        exchange::CsvOptions csv;
        if (format == exchange::SheetFormat::Csv) {
            csv.separator = separatorOption(args.option("separator"), ',');
            csv.encoding = encodingOption(args.option("encoding"));
        } else if (args.option("separator") || args.option("encoding")) {
            throw UsageError("--separator and --encoding are for text and csv files");
        }
        std::optional<QString> sheetName;
        // Without --sheet, sheetName stays nullopt and the first sheet is read.
        if (const std::optional<std::string> name = args.option("sheet")) {
            if (format == exchange::SheetFormat::Csv)
                throw UsageError("--sheet is for xlsx and ods files");
            sheetName = QString::fromUtf8(name->c_str());
        }
        CliDatabase db(args.positional()[0], args.option("password"));
        db.requireReadable();
        // The sheet is opened before anything changes: a file that is no
        // workbook ends the import here.
        const std::unique_ptr<exchange::SheetReader> reader = exchange::openSheet(in, format, csv, sheetName);
        const CliTable table(db, args.positional()[1], CliTable::Reading::NoRows);
        exchange::NoProgress quiet;
        // The row count is printed before the notes. A refused value throws out of importSheet, so
        // neither line is printed.
        const exchange::SheetImportResult result = exchange::importSheet(db.connection(), table.name(), *reader, quiet);
        printAdded(int(result.rowsAdded));
        printNotes(result.notes);
        return 0;
    }
};

const CommandRegistration<ImportCommand> registration;

} // namespace

} // namespace torvik::cli
