// torvik-db diff: compares the game tables of two database files.

#include "cli/Command.h"
#include "cli/DiffReport.h"
#include "cli/Failure.h"
#include "compare/CompareErrors.h"
#include "compare/ComparedFile.h"
#include "compare/SyncScript.h"
#include "compare/TableDifference.h"
#include "compare/TableScan.h"
#include "text/Gbk.h"

#include <iostream>

namespace torvik::cli {

namespace {

// The three outputs: counts per table, counts plus lone rows and changed fields, or an SQL script.
// formOf picks one, and compareFiles switches on it for each table.
enum class Form { Summary, Text, Sql };

// Exit statuses as diff(1) has them.
constexpr int kSame = 0;
constexpr int kDiffers = 1;
constexpr int kTrouble = 2;

// --summary stands only alone: given with any --format, even --format text, it is a usage error.
// No --format means Text, and any other value is refused by name, e.g. --format json throws with
// "json" in the message.
Form formOf(const Arguments &args)
{
    const std::optional<std::string> format = args.option("format");
    if (args.flag("summary")) {
        if (format)
            throw UsageError("--summary and --format exclude each other");
        return Form::Summary;
    }
    if (!format || *format == "text")
        return Form::Text;
    if (*format == "sql")
        return Form::Sql;
    throw UsageError("--format is text or sql, not \"" + *format + "\"");
}

// Reads --password or --password-b and converts it with utf8ToGbk, as run does for --key and
// --table. An absent option stays nullopt, so that side is opened without a password.
std::optional<std::string> gbkPassword(const Arguments &args, const std::string &name)
{
    const std::optional<std::string> password = args.option(name);
    if (!password)
        return std::nullopt;
    return text::utf8ToGbk(*password);
}

// A table differs when rows differ or B has columns A lacks (a script adds
// them); A's own columns are only named.
bool differs(const compare::TableDifference &difference)
{
    // For example, identical rows with an extra column in B count as different (exit 1), while
    // identical rows with an extra column only in A count as the same (exit 0).
    return !difference.same() || !difference.plan.onlyInB.empty();
}

// The diff subcommand: run checks and converts the options, and compareFiles opens, reads and
// prints. It becomes known through the CommandRegistration object at the end of this namespace.
class DiffCommand : public Command {
public:
    std::string name() const override { return "diff"; }
    std::string synopsis() const override
    {
        return "diff A B [--table T]... [--key COLUMNS] [--password P] [--password-b Q] [--summary | --format text|sql]";
    }
    std::string description() const override
    {
        return "Compares the five game tables (or those named with --table) of A and B. Both\n"
               "files are opened read-only, each plain or encrypted (A with --password, B with\n"
               "--password-b), and read in short read transactions. Rows pair by the declared\n"
               "primary key, else by the game key (StdItems Idx, Monster Name, Magic MagID,\n"
               "Evil Idx, TaoistPet Name,Level), else by rowid; --key names the key of every\n"
               "table compared (\"rowid\" pairs by rowid). Rows whose key repeats or is NULL pair\n"
               "in rowid order. Values are the same only with the same storage class and bytes\n"
               "(3, '3' and 3.0 differ); columns one file has alone are named, not compared.\n"
               "--summary prints \"TABLE: N changed, N only in A, N only in B, N same\" and\n"
               "\"TABLE key: COLUMNS\" per table; the text form adds each row only in A or B by\n"
               "its key and each changed field as \"field: old → new\"; --format sql prints a\n"
               "script that, run on A (sqlite3 A < script, or torvik-db sql A --script PATH),\n"
               "makes A's tables hold B's rows. Exit status: 0 same, 1 different, 2 trouble.";
    }
    std::vector<OptionSpec> options() const override
    {
        return {{"table", "T", "compare this table (again for more)"},
                {"key", "COLUMNS", "pair rows by these columns (comma-separated), or rowid"},
                passwordOption("A's password (UTF-8)"),
                {"password-b", "Q", "B's password (UTF-8)"},
                {"summary", "", "print only the counts per table"},
                {"format", "FORM", "text (the default) or sql"}};
    }
    // The form, --key and --table are worked out before the try block. A UsageError from formOf or
    // keyColumnsOf therefore leaves run as it is, and only failures inside compareFiles become
    // exit status 2 here.
    int run(const Arguments &args) override
    {
        args.expectPositional(2, synopsis());
        const Form form = formOf(args);
        // Stays nullopt without --key, so each plan falls back to the declared or game key. With
        // --key, keyColumnsOf turns the GBK text into the column list, and that same list is used
        // for every table.
        std::optional<std::vector<std::string>> key;
        if (const std::optional<std::string> given = args.option("key"))
            key = compare::keyColumnsOf(text::utf8ToGbk(*given));
        std::vector<std::string> tables;
        for (const std::string &table : args.values("table"))
            tables.push_back(text::utf8ToGbk(table));
        // Only with no --table at all does the default list from gameTables apply. The description
        // names five tables.
        if (tables.empty())
            tables = compare::gameTables();
        try {
            return compareFiles(args.positional()[0], args.positional()[1], gbkPassword(args, "password"),
                                gbkPassword(args, "password-b"), tables, key, form);
        } catch (const std::exception &e) {
            // Any failure is trouble (2): 1 says the files differ.
            std::cout.flush();
            // The flush just above sends earlier tables' output out before this message reaches
            // stderr.
            std::cerr << "torvik-db diff: " << e.what() << "\n";
            return kTrouble;
        }
    }

private:
    // Opens both files, plans every table, then compares one table at a time and writes each
    // result at once. The exit status is kDiffers if differs() held for any table, else kSame;
    // exceptions go back to run.
    static int compareFiles(const std::string &pathA, const std::string &pathB, const std::optional<std::string> &passwordA,
                            const std::optional<std::string> &passwordB, const std::vector<std::string> &tables,
                            const std::optional<std::vector<std::string>> &key, Form form)
    {
        // Both files stay open for the whole call, since readTableShape, compareTable and every
        // writer read through them.
        const compare::ComparedFile a(pathA, passwordA);
        const compare::ComparedFile b(pathB, passwordB);
        // Every table is checked before any is read: a missing one is
        // trouble, not a difference.
        std::vector<compare::ComparePlan> plans;
        // planComparison gets the shapes of the same table name from A and B, plus the one --key.
        for (const std::string &table : tables)
            plans.push_back(compare::planComparison(compare::readTableShape(a, table), compare::readTableShape(b, table), key));
        std::ostream &out = std::cout;
        // All tables' statements sit between writeScriptStart and writeScriptEnd. If a later table
        // throws, the end is never written and run returns 2.
        if (form == Form::Sql)
            compare::writeScriptStart(out);
        bool anyDiffers = false;
        for (const compare::ComparePlan &plan : plans) {
            // Progress and work are made fresh for each table.
            compare::ScanProgress progress;
            compare::CompareWork work;
            // withExtraColumns is set only for Sql, and keepRows for Text and Sql; Summary asks
            // for neither.
            work.withExtraColumns = form == Form::Sql;
            work.keepRows = form != Form::Summary;
            const compare::TableDifference difference = compare::compareTable(a, b, plan, work, progress);
            // differs() is checked in every form, so --summary exits 1 on a difference just as the
            // text form does.
            anyDiffers |= differs(difference);
            switch (form) {
            case Form::Summary:
                writeSummary(out, difference);
                break;
            case Form::Text:
                writeTextForm(out, a, b, difference);
                break;
            case Form::Sql:
                compare::writeTableScript(out, a, b, difference);
                break;
            }
        }
        if (form == Form::Sql)
            compare::writeScriptEnd(out);
        out.flush();
        // With three tables where only one has a changed row, anyDiffers ends true and the status
        // is 1.
        return anyDiffers ? kDiffers : kSame;
    }
};

// A namespace-scope object of CommandRegistration for this command, built at static
// initialization.
const CommandRegistration<DiffCommand> registration;

} // namespace

} // namespace torvik::cli
