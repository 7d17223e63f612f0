#pragma once

// Where an exported sheet's cells go: an .xlsx workbook or a CSV file. Cells
// come row by row, left to right; texts as the system's 8-bit (GBK) bytes.
// A number the format cannot hold exactly is written as its text instead,
// which the import reads back as that number in a number column; the
// writer says which form a number took.

#include <cstdint>
#include <string_view>

namespace torvik::exchange {

enum class CellForm { Number, Text };

class SheetWriter {
public:
    virtual ~SheetWriter() = default;
    virtual CellForm integer(int64_t value) = 0;
    virtual CellForm real(double value) = 0;
    // Throws ExportRefused for a text the format cannot hold (too long).
    virtual void text(std::string_view gbk) = 0;
    virtual void empty() = 0;
    virtual void endRow() = 0;
    // Completes the file and puts it in the target's place. Until then the
    // target is untouched; a writer destroyed unfinished leaves it so.
    virtual void finish() = 0;
};

} // namespace torvik::exchange
