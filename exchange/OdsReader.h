#pragma once

// The first table (or the one named) of an OpenDocument spreadsheet's
// content.xml, read as it is inflated. Repeated rows and cells are
// expanded only where they hold something (a sheet ends in a million
// repeated empty rows); a cell's paragraphs are joined with line breaks;
// spaces, tabs and line breaks written as elements come back as
// characters; annotations are left out. Numbers (float, percentage,
// currency) as their value, booleans as 1 and 0, dates and times as their
// ISO text.

#include "exchange/SheetReader.h"
#include "exchange/ZipArchive.h"
#include "exchange/ZipXmlPart.h"

#include <memory>
#include <optional>

namespace torvik::exchange {

class OdsReader : public SheetReader {
public:
    // Throws EDatabaseError naming the file and what is wrong with it.
    OdsReader(const QString &path, const std::optional<QString> &sheet = std::nullopt);

    QString sheetName() const override { return sheetName_; }
    bool next(SheetRow &row) override;
    int permilleRead() const override { return content_->permilleRead(); }

private:
    // Reads the row element at hand into pending_; false past the table.
    bool readRow();
    void readCell(int repeat);
    QString paragraphText();

    ZipArchive archive_;
    std::unique_ptr<ZipXmlPart> content_;
    QString sheetName_;
    SheetRow pending_;
    int64_t pendingRepeats_ = 0; // copies of pending_ still to hand out
    int64_t rowNumber_ = 0;      // of the last row read
    int pendingEmptyCells_ = 0;
    bool tableEnded_ = false;
};

} // namespace torvik::exchange
