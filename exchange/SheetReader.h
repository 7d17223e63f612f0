#pragma once

// A worksheet read row by row, whatever file it comes from (.xlsx, .ods,
// .csv): each row is its cells from the first column on, as the file gives
// them. A reader holds one row at a time, so a sheet of any size takes the
// memory of its longest row (and of an .xlsx file's shared strings).

#include <QString>

#include <cstdint>
#include <vector>

namespace torvik::exchange {

struct SheetCell {
    enum class Kind { Empty, Number, Text };
    Kind kind = Kind::Empty;
    // A number: its text as the file writes it ("100", "1.5E+20"); a text:
    // the text.
    QString text;
};

struct SheetRow {
    int64_t number = 0; // the sheet's row number, from 1
    std::vector<SheetCell> cells;
    bool empty() const;
};

// The most columns a sheet may have (the spreadsheet programs' limit) and
// the longest text of a cell that is read; either beyond refuses the file.
constexpr int kSheetMaxColumns = 16384;
constexpr int kSheetMaxCellChars = 1 << 24;

class SheetReader {
public:
    virtual ~SheetReader() = default;
    // The name of the sheet read (a CSV file's: its file name).
    virtual QString sheetName() const = 0;
    // The next row with any cell in it; false at the sheet's end. Throws
    // dataset::EDatabaseError naming the file and what is wrong.
    virtual bool next(SheetRow &row) = 0;
    // How much of the sheet has been read, in thousandths.
    virtual int permilleRead() const = 0;
};

} // namespace torvik::exchange
