#pragma once

// The escapes of a workbook's texts: "_xHHHH_" stands for the character of
// that hexadecimal code (how CR and the control characters XML cannot hold
// are written), and "_x005F_" for an underscore that would otherwise start
// such an escape. libxlsxwriter writes the first kind but leaves a literal
// "_x0041_" in a text as it is, which a spreadsheet program would show as
// "A"; the exporter escapes such underscores itself.

#include <QString>

#include <string>
#include <string_view>

namespace torvik::exchange {

// The UTF-8 text with the underscore of each "_xHHHH_" in it written as
// "_x005F_"; the text itself when it holds none (the common case).
std::string_view escapeLiteralEscapes(std::string_view utf8, std::string &buffer);

// The text with every "_xHHHH_" replaced by its character.
QString unescapeXlsxText(const QString &text);

} // namespace torvik::exchange
