#pragma once

// Import of a worksheet (.xlsx, .ods, .csv) into a table. The first row
// names the columns; each is matched to the table's column of that name,
// letter case ignored, in any order; columns the table lacks are left out
// and named in the notes. The whole sheet is read and every value checked
// against its column's type before the write begins, so a refusal (naming
// the sheet, the row and the column) changes nothing, and a game server
// waits only for the writing. The rows are then added in one transaction
// and one undoable step, each with a new row id; columns the sheet lacks
// take the schema's defaults. A stopped import adds nothing.

#include "exchange/CsvFormat.h"
#include "exchange/ExchangeProgress.h"
#include "exchange/SheetColumns.h"
#include "exchange/SheetExport.h"
#include "exchange/SheetReader.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torvik::dataset {
class TSqliteDB;
}

namespace torvik::exchange {

// The reader a file's extension asks for (.xlsx, .ods, .csv, any letter
// case); none for another.
std::optional<SheetFormat> sheetFormatOfFile(const QString &path);

// Opens the sheet (the first, or the one named); CSV takes its options.
// Throws EDatabaseError.
std::unique_ptr<SheetReader> openSheet(const QString &path, SheetFormat format, const CsvOptions &csv,
                                       const std::optional<QString> &sheet = std::nullopt);

// The parts each phase (reading, writing) shows its progress in.
constexpr int kSheetProgressParts = 1000;

// A sheet's rows, read and checked, ready to be added: the values in a
// compact form, each stored exactly as it will be bound.
class CheckedSheet {
public:
    std::vector<size_t> targets; // the table column of each value of a row
    int64_t rows = 0;
    QStringList notes;
    std::string values; // SheetValues.h

};

// Reads the whole sheet and converts every value as its column's type
// takes it: an empty cell is NULL; a number column takes numbers and
// texts that are numbers (a whole number as an integer, so 100.0 is 100,
// a text of digits past 2^53 the exact integer); a text column takes
// texts (as GBK; a character GBK cannot hold is refused) and numbers as
// their text; a blob column takes hexadecimal text. Progress: a total of
// kSheetProgressParts, moved on as the file is read. Throws EDatabaseError
// naming sheet, row and column; a stop by the user gives none.
std::optional<CheckedSheet> readCheckedSheet(SheetReader &reader, const std::vector<SheetColumn> &columns,
                                             ExchangeProgress &progress);

struct SheetImportResult {
    int64_t rowsAdded = 0;
    bool stopped = false; // by the user: nothing was added
    QStringList notes;
};

// Adds the rows in one exclusive transaction and one step of the
// connection's write history ("导入"): all of them, or on any failure or
// stop none. Progress: a total of kSheetProgressParts, moved on as rows are
// added. Throws the engine's error (EDatabaseError) naming the row that
// failed.
SheetImportResult writeCheckedSheet(dataset::TSqliteDB &db, const std::string &tableName,
                                    const std::vector<SheetColumn> &columns, const CheckedSheet &sheet,
                                    ExchangeProgress &progress);

// Both, with the progress shown throughout (the editor asks about its undo
// step between the two).
SheetImportResult importSheet(dataset::TSqliteDB &db, const std::string &tableName, SheetReader &reader,
                              ExchangeProgress &progress);

} // namespace torvik::exchange
