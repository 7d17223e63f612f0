#pragma once

// What the import dialog shows of a spreadsheet file before it is
// imported: a CSV file's text as it is, decoded; a workbook's rows, their
// cells separated by tabs. Only the first rows, so a sheet of any size
// shows at once.

#include "exchange/CsvFormat.h"
#include "exchange/SheetExport.h"

#include <QString>

namespace torvik::exchange {

// The preview, or what is wrong with the file (read errors are shown, not
// thrown: the user may still choose another file or encoding).
QString sheetPreviewText(const QString &path, SheetFormat format, CsvEncoding encoding, int maxRows);

} // namespace torvik::exchange
