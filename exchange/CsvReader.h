#pragma once

// A CSV file (RFC 4180) read as a sheet: fields split at the separator,
// records at CR LF, LF or CR; a field in double quotes may hold the
// separator, line breaks (kept as they are) and doubled quotes. A UTF-8
// byte-order mark makes the file UTF-8 whatever encoding was chosen.
// Every field is a text cell; an empty field an empty cell. The file is
// read in pieces as the rows are asked for.

#include "exchange/CsvFormat.h"
#include "exchange/SheetReader.h"

#include <QFile>
#include <QStringDecoder>

namespace torvik::exchange {

class CsvReader : public SheetReader {
public:
    // Throws EDatabaseError when the file cannot be read.
    CsvReader(const QString &path, const CsvOptions &options);

    QString sheetName() const override;
    bool next(SheetRow &row) override;
    int permilleRead() const override;

private:
    // More decoded text after what is left; false at the file's end.
    bool readMore();
    void endField(SheetRow &row);
    [[noreturn]] void refuse(const QString &reason) const;

    QString path_;
    CsvOptions options_;
    QFile file_;
    QStringDecoder decoder_;
    bool started_ = false;
    bool atEnd_ = false;
    QString chunk_;
    qsizetype position_ = 0;
    int64_t record_ = 0; // the record being read, from 1
    QString field_;
};

} // namespace torvik::exchange
