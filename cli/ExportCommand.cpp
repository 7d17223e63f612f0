// torvik-db export: writes a table's rows as the editor's export does.

#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "cli/ExchangeOptions.h"
#include "cli/Failure.h"
#include "exchange/SheetExport.h"
#include "exchange/TableExport.h"

#include <cstdio>
#include <variant>

namespace torvik::cli {

namespace {

using Format = std::variant<exchange::ExportType, exchange::SheetFormat>;

// Text, xml and html map to the editor's ExportType, and xlsx and csv map to a SheetFormat. run
// dispatches on which alternative the variant holds. No --format means text, and anything else is
// a usage error.
Format formatOption(const std::optional<std::string> &value)
{
    if (!value || *value == "text")
        return exchange::ExportType::Text;
    if (*value == "xml")
        return exchange::ExportType::Xml;
    if (*value == "html")
        return exchange::ExportType::Html;
    if (*value == "xlsx")
        return exchange::SheetFormat::Xlsx;
    if (*value == "csv")
        return exchange::SheetFormat::Csv;
    throw UsageError("--format is text, xml, html, xlsx or csv");
}

// The export subcommand. Text, XML and HTML go through exportTable on a forward-only CliTable,
// while sheets go through exportSheet in the private helper.
class ExportCommand : public Command {
public:
    std::string name() const override { return "export"; }
    std::string synopsis() const override
    {
        return "export FILE TABLE OUT [--format text|xml|html|xlsx|csv] [--separator C] [--titles]\n"
               "       [--encoding utf-8|gbk] [--password P]";
    }
    std::string description() const override
    {
        return "Writes every row of TABLE to the file OUT (replaced if it exists, only once\n"
               "complete), byte for byte as the editor's export writes it: in text, the fields\n"
               "of each row joined by the separator (\";\" unless --separator gives one character\n"
               "or the word tab), blobs in hexadecimal, CR LF line ends and an empty last line;\n"
               "with --titles a first line of \";\" and the field names. XML and HTML hold the\n"
               "same rows. xlsx writes a workbook of one sheet named after the table: a header\n"
               "row of the column names, numbers as number cells (integers past 2^53 and reals\n"
               "that need 17 digits as text cells, so they come back exact), texts as text\n"
               "cells, NULL as empty cells, blobs as hexadecimal text; a table of more than\n"
               "1048575 rows is refused. csv writes the same as RFC 4180 text (\",\" unless\n"
               "--separator; quoted where needed), in UTF-8 with a byte-order mark or, with\n"
               "--encoding gbk, in GBK. Values their column's type does not take are named in\n"
               "\"note:\" lines. OUT is used as given: no extension is added.";
    }
    std::vector<OptionSpec> options() const override
    {
        return {{"separator", "C", "the field separator: one character, or tab"},
                {"titles", "", "start with the title line (text)"},
                {"format", "F", "text (the default), xml, html, xlsx or csv"},
                {"encoding", "E", "csv: utf-8 (the default) or gbk"},
                passwordOption()};
    }
    // Every option check happens before CliDatabase is built, so a misused option fails before
    // FILE is opened.
    int run(const Arguments &args) override
    {
        args.expectPositional(3, synopsis());
        const Format format = formatOption(args.option("format"));
        const QString out = QString::fromUtf8(args.positional()[2].c_str());
        // Sheet formats leave here, before --encoding is refused for the other formats.
        if (const auto *sheet = std::get_if<exchange::SheetFormat>(&format))
            return exportSheet(args, *sheet, out);
        exchange::ExportOptions options;
        options.type = std::get<exchange::ExportType>(format);
        // Any --encoding is refused for text, xml and html, even a valid one.
        if (args.option("encoding"))
            throw UsageError("--encoding is for the csv format");
        // Only the text format takes --separator (default ';') and --titles; xml and html refuse
        // both.
        if (options.type == exchange::ExportType::Text) {
            options.separator = separatorOption(args.option("separator"));
            options.titles = args.flag("titles");
        } else if (args.option("separator") || args.flag("titles")) {
            throw UsageError("--separator and --titles are for the text format");
        }
        CliDatabase db(args.positional()[0], args.option("password"));
        db.requireReadable();
        // ForwardOnly, so exportTable walks the rows once without caching them, as the CliTable
        // header describes.
        CliTable table(db, args.positional()[1], CliTable::Reading::ForwardOnly);
        exchange::NoProgress quiet;
        exchange::exportTable(table.table(), table.name(), options, nullptr, out, quiet);
        // Failures leave as exceptions; reaching this line means OUT was written.
        return 0;
    }

private:
    // Takes the format the variant held. It refuses --titles outright, and allows --separator and
    // --encoding only for csv, where the separator defaults to ','.
    static int exportSheet(const Arguments &args, exchange::SheetFormat format, const QString &out)
    {
        if (args.flag("titles"))
            throw UsageError("--titles is for the text format (a sheet always starts with the column names)");
        exchange::CsvOptions csv;
        if (format == exchange::SheetFormat::Csv) {
            csv.separator = separatorOption(args.option("separator"), ',');
            csv.encoding = encodingOption(args.option("encoding"));
        } else if (args.option("separator") || args.option("encoding")) {
            throw UsageError("--separator and --encoding are for the text and csv formats");
        }
        CliDatabase db(args.positional()[0], args.option("password"));
        db.requireReadable();
        // NoRows: the CliTable here checks the name and opens no rows, and exportSheet is given
        // the connection and the GBK name to read with.
        const CliTable table(db, args.positional()[1], CliTable::Reading::NoRows);
        exchange::NoProgress quiet;
        const exchange::SheetExportResult result =
            exchange::exportSheet(db.connection(), table.name(), {}, format, csv, out, quiet);
        // Notes name values their column's type does not take; they follow the export and come out
        // even when there are none to print.
        printNotes(result.notes);
        return 0;
    }
};

const CommandRegistration<ExportCommand> registration;

} // namespace

} // namespace torvik::cli
