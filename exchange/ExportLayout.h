#pragma once

// The bytes of an exported file, handed on in pieces as they are made, so an
// export of any size holds no more than one piece in memory.
//
// Text: an optional title line (";" and the field names joined by the
// separator), one line per row (the field texts joined by the separator,
// blobs in hexadecimal, nothing quoted), every line ending in CR LF, and one
// empty line at the end. Nothing is escaped, so a value that the import
// would read back otherwise is refused (ExportRefused): one holding the
// separator or a line break, or a row's first value starting with ";"
// (the import skips such a line as a title line).
//
// XML and HTML hold the same rows, with names and values escaped and the
// encoding declared as what the bytes are (GBK). Blobs, and texts that a
// parser could not take (bytes that are not GBK, control characters), are
// written in hexadecimal and marked so.

#include "dataset/Errors.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace torvik::exchange {

// Takes the file's bytes in the order they are written.
using ExportSink = std::function<void(std::string_view bytes)>;

// A value the text layout cannot carry; the message names the row and the
// field and says what to choose instead.
class ExportRefused : public dataset::EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The order is the wizard's list of file types.
enum class ExportType { Xml = 0, Html = 1, Text = 2 };

struct ExportOptions {
    ExportType type = ExportType::Text;
    char separator = ';';
    bool titles = false; // text only: the title line
};

class ExportWriter {
public:
    // Names are the system's 8-bit (GBK) texts.
    ExportWriter(const ExportOptions &options, std::string tableName, std::vector<std::string> fieldNames,
                 ExportSink sink);

    // The document's start and, where the type has one (a text with titles,
    // the HTML header row), the title line. Answers how many field names it
    // wrote.
    int begin();
    void beginRow();
    // The next field's text of the row; blob: the value is bytes. Throws
    // ExportRefused for a text value the import would not read back.
    void value(std::string_view text, bool blob);
    void endRow();
    // The document's end; everything has then reached the sink.
    void finish();

private:
    void markup(std::string_view text) { out_.append(text); }
    void escaped(std::string_view text);
    void cellValue(std::string_view text, bool blob);
    // The text value just appended from `start` on, checked.
    void checkTextValue(size_t start) const;
    enum class Unreadable { Separator, LineBreak, TitleMark };
    [[noreturn]] void refuse(Unreadable reason) const;

    ExportOptions options_;
    std::string tableName_;
    std::vector<std::string> fieldNames_;
    ExportSink sink_;
    std::string out_; // not yet handed to the sink
    size_t column_ = 0;
    long long row_ = 0; // from 1, the row being written
};

} // namespace torvik::exchange
