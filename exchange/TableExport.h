#pragma once

// Export of a table dataset's rows: the rows walked, their texts laid out
// (ExportLayout.h) and written as they come into a file that appears only
// once complete (ExportFile.h). The editor's wizard and the command line
// both come here, so they write the same bytes.

#include "exchange/ExchangeProgress.h"
#include "exchange/ExportLayout.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace torvik::dataset {
class TDataSet;
class TField;
} // namespace torvik::dataset

namespace torvik::exchange {

// The name the file is written under: a text file's name gets ".txt" unless
// it holds ".TXT" anywhere (in any letter case, folders included); an XML or
// HTML file's name gets ".xml" or ".html" unless it already ends so (".htm"
// too).
QString exportFileName(const QString &chosen, ExportType type);

// The save dialog's filter for the type.
QString exportFileFilter(ExportType type);

// Writes the rows of the open dataset to path: all rows from the first, or
// with `selected` the rows of those bookmarks in ascending order. Progress:
// total rows + fields + 2; one step before the title, one per field name
// written, one per row, one after the file is saved. The file is created or
// replaced only when every row has been written; on any failure the old file
// stays as it was. Throws the dataset layer's errors, ExportRefused for a
// value the text layout cannot carry, and EDatabaseError when the file
// cannot be written. Returns the number of rows written.
int exportTable(dataset::TDataSet &table, const std::string &tableName, const ExportOptions &options,
                 const std::vector<int32_t> *selected, const QString &path, ExchangeProgress &progress);

} // namespace torvik::exchange
