#pragma once

// Stored GBK text as the UTF-8 a spreadsheet file holds, for loops over
// every cell of a table: one decoder for all, and plain ASCII (most cells)
// copied as it is.

#include <QStringDecoder>

#include <string>
#include <string_view>

namespace torvik::exchange {

class CellText {
public:
    CellText();
    // The UTF-8 form; valid until the next call. Bytes that are not GBK
    // become U+FFFD.
    std::string_view utf8(std::string_view gbk);

private:
    QStringDecoder decoder_;
    std::string out_;
};

} // namespace torvik::exchange
