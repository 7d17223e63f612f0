/*
 * Command-line helpers that export and import share: turning --separator and --encoding into
 * exchange values, printing note lines, and opening a CliTable. CliTable's constructor checks the
 * name against sqlite_master before anything else, then sets the table up as the editor does and
 * opens it in the chosen reading mode.
 */
#include "cli/ExchangeOptions.h"

#include "cli/Failure.h"
#include "exchange/EditorTable.h"
#include "text/Gbk.h"

#include <sqlite3.h>

#include <cstdio>
#include <utility>

namespace torvik::cli {

// "tab" gives '\t' and ";" gives ';'. An empty value, "ab", a control byte, DEL and any UTF-8
// letter of two or more bytes, such as "é", are refused.
char separatorOption(const std::optional<std::string> &value, char byDefault)
{
    if (!value)
        return byDefault;
    if (*value == "tab")
        return '\t';
    // One byte, as the editor's box allows: a wider character would split.
    if (value->size() != 1 || static_cast<unsigned char>((*value)[0]) < 0x20
        || static_cast<unsigned char>((*value)[0]) >= 0x7F)
        throw UsageError("--separator takes one printable ASCII character or the word tab");
    return (*value)[0];
}

// Without --encoding, CSV is UTF-8. Otherwise csvEncodingNamed decides, and an unknown name is a
// usage error.
exchange::CsvEncoding encodingOption(const std::optional<std::string> &value)
{
    if (!value)
        return exchange::CsvEncoding::Utf8;
    const std::optional<exchange::CsvEncoding> encoding = exchange::csvEncodingNamed(QString::fromUtf8(value->c_str()));
    if (!encoding)
        throw UsageError("--encoding is utf-8 or gbk");
    return *encoding;
}

void printNotes(const QStringList &notes)
{
    for (const QString &note : notes)
        std::printf("note: %s\n", note.toUtf8().constData());
    // Flushed so the notes are out before the command returns.
    std::fflush(stdout);
}

namespace {

// The table's statements are built from its name, so a name that is not one
// table of the file ("StdItems;drop table Monster") never gets that far.
void requireTable(const CliDatabase &database, const std::string &gbkName, const std::string &utf8Name)
{
    // The name is bound as a parameter, not put into the SQL text, and matched ignoring letter
    // case.
    engine::StatementHandle statement =
        database.prepare("select 1 from sqlite_master where type = 'table' and name = ?1 collate nocase");
    sqlite3_bind_text(statement.get(), 1, gbkName.data(), int(gbkName.size()), SQLITE_TRANSIENT);
    bool found = false;
    // found is set only by the row callback, so one returned row is enough.
    if (!database.runToEnd(std::move(statement), [&found](sqlite3_stmt *) { found = true; }))
        database.failWithEngineError();
    if (!found)
        throw Failure("表 " + utf8Name + " 不存在");
}

} // namespace

// name_ is converted to GBK first, so the check and setTableName use the stored encoding while the
// error message shows the UTF-8 name.
CliTable::CliTable(CliDatabase &database, const std::string &utf8Name, Reading reading) : name_(text::utf8ToGbk(utf8Name))
{
    requireTable(database, name_, utf8Name);
    exchange::setUpEditorTable(table_, database.connection());
    // Only ForwardOnly makes the table unidirectional; Cached and NoRows leave it as
    // setUpEditorTable set it.
    table_.setUniDirectional(reading == Reading::ForwardOnly);
    if (reading == Reading::NoRows) {
        // The filter "0", with filtering on, matches no row, so Open loads nothing for an import
        // or a sheet export.
        table_.setFilter("0");
        table_.setFiltered(true);
    }
    // The name and reading mode are all set before Open.
    table_.setTableName(name_);
    table_.Open();
}

} // namespace torvik::cli
