/*
 * A row counts as empty when every cell is Empty, and so does a row with no cells.
 */
#include "exchange/SheetReader.h"

#include <algorithm>

namespace torvik::exchange {

bool SheetRow::empty() const
{
    return std::all_of(cells.begin(), cells.end(), [](const SheetCell &cell) { return cell.kind == SheetCell::Kind::Empty; });
}

} // namespace torvik::exchange
