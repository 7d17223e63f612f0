#pragma once

// The lines of an exported text file read forward from the disk, for an
// import that does not keep the file (the command line): a file of any size
// takes one buffer of memory, about its longest line. The lines are counted
// once when the file is opened; they are then read one after another, each
// valid until the next is asked for. Line breaks and title lines are those of
// TextFileLines.

#include "exchange/TableImport.h"

#include <QFile>
#include <QString>

#include <string>
#include <string_view>

namespace torvik::exchange {

class TextFileStream : public ImportLines {
public:
    // Throws EDatabaseError when the file cannot be read (a folder says so).
    explicit TextFileStream(const QString &path);

    int count() const override { return count_; }
    // Lines are asked for in order, from 0. Throws EDatabaseError.
    std::string_view line(int index, std::string &buffer) override;

private:
    // More of the file after the unread part of the buffer; false at its end.
    bool readMore();
    [[noreturn]] void failed() const;

    QString path_;
    QFile file_;
    std::string buffer_;
    size_t position_ = 0; // of the next line in buffer_
    bool atEnd_ = false;
    int count_ = 0;
    int next_ = 0;
};

} // namespace torvik::exchange
