#pragma once

// Export of a table's rows to a spreadsheet file (.xlsx, or CSV): a header
// row of the column names in table order, then one row per table row, the
// stored values read as the engine holds them (storage class and bytes), so
// that the import gives the same rows back: numbers as number cells, texts
// decoded from GBK as text cells, NULL as an empty cell, blobs as
// hexadecimal text. What would not come back as it is gets named in the
// result's notes. The editor's wizard and the command line both come here.

#include "exchange/CsvFormat.h"
#include "exchange/ExchangeProgress.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace torvik::dataset {
class TSqliteDB;
}

namespace torvik::exchange {

enum class SheetFormat { Xlsx, Ods, Csv };

// The rows to write: those of a condition (GBK SQL after "where"; empty:
// all), or those of the row ids given, in their order.
struct SheetExportRows {
    std::string filter;
    const std::vector<int64_t> *rowids = nullptr;
};

struct SheetExportResult {
    int64_t rows = 0;
    bool stopped = false; // by the user: nothing was written
    // What the user should know: values written as text that an import
    // would refuse, numbers written as text to keep every digit.
    QStringList notes;
};

// The most data rows a worksheet holds below its header row.
constexpr int64_t kSheetMaxDataRows = 1048575;

// Writes the rows to path as the format (Xlsx or Csv) says. The file takes
// the target's place only once complete. Progress: rows + 2 parts, and the
// user may stop between rows. A workbook of more rows than a sheet holds is
// refused before anything is written. Throws EDatabaseError (the engine's,
// the file's) and ExportRefused for a text too long for a cell.
SheetExportResult exportSheet(dataset::TSqliteDB &db, const std::string &tableName, const SheetExportRows &rows,
                              SheetFormat format, const CsvOptions &csv, const QString &path,
                              ExchangeProgress &progress);

} // namespace torvik::exchange
