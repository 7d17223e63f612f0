#pragma once

// A stored value as an SQL literal that the engine reads back as the same
// storage class and bytes: texts as stored (GBK bytes) in quotes, or as
// CAST(X'…' AS TEXT) when they hold control bytes a shell would not keep;
// blobs as X'…'; reals with every digit they need and a decimal point.

#include "compare/StoredValue.h"

#include <string>

namespace torvik::compare {

std::string sqlLiteral(const StoredValue &value);

} // namespace torvik::compare
