#pragma once

// A CSV file (RFC 4180) written as a sheet: a field holding the separator, a
// double quote, CR or LF is put in double quotes with its quotes doubled;
// every record ends in CR LF. UTF-8 files start with a byte-order mark (the
// spreadsheet programs need it to tell the encoding); GBK files carry the
// stored bytes as they are. Numbers are written in full (the shortest form
// that reads back exactly), never with a decimal comma.

#include "exchange/CellText.h"
#include "exchange/CsvFormat.h"
#include "exchange/ExportFile.h"
#include "exchange/SheetWriter.h"

#include <string>

namespace torvik::exchange {

class CsvWriter : public SheetWriter {
public:
    // Throws EDatabaseError when the file cannot be written.
    CsvWriter(const QString &path, const CsvOptions &options);

    CellForm integer(int64_t value) override;
    CellForm real(double value) override;
    void text(std::string_view gbk) override;
    void empty() override;
    void endRow() override;
    void finish() override;

private:
    void field(std::string_view bytes);
    void flushWhenFull();

    CsvOptions options_;
    ExportFile file_;
    std::string out_;
    CellText utf8_;
    bool firstInRow_ = true;
};

} // namespace torvik::exchange
