#pragma once

// The choices of a CSV file: the separator and the encoding.

#include <QString>

#include <optional>

namespace torvik::exchange {

enum class CsvEncoding {
    Utf8, // written with a byte-order mark; read with or without one
    Gbk,
};

struct CsvOptions {
    char separator = ',';
    CsvEncoding encoding = CsvEncoding::Utf8;
};

// "utf-8" (also "utf8") or "gbk", in any letter case; none otherwise.
std::optional<CsvEncoding> csvEncodingNamed(const QString &name);

} // namespace torvik::exchange
