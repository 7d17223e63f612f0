#pragma once

// The first sheet (or the one named) of an .xlsx workbook, read as it is
// inflated. The parts are found through the package's relationships, whose
// targets may be relative to their part or absolute within the package (as
// openpyxl writes them). Cells: numbers as they are written; shared strings
// (held in memory, one copy each), inline strings and formula strings as
// texts, rich text joined, phonetic hints left out; booleans as 1 and 0.

#include "exchange/SheetReader.h"
#include "exchange/ZipArchive.h"
#include "exchange/ZipXmlPart.h"

#include <memory>
#include <optional>
#include <vector>

namespace torvik::exchange {

class XlsxReader : public SheetReader {
public:
    // Throws EDatabaseError naming the file and what is wrong with it; a
    // sheet named but missing lists the sheets there are.
    XlsxReader(const QString &path, const std::optional<QString> &sheet = std::nullopt);

    QString sheetName() const override { return sheetName_; }
    bool next(SheetRow &row) override;
    int permilleRead() const override { return sheet_->permilleRead(); }

private:
    void readSharedStrings(const QString &member);
    void readCell(SheetRow &row, int &column);

    ZipArchive archive_;
    QString sheetName_;
    std::vector<QString> shared_;
    std::unique_ptr<ZipXmlPart> sheet_;
    int64_t lastRow_ = 0;
};

} // namespace torvik::exchange
