#pragma once

// A stored value as the comparison window shows it: texts decoded from GBK,
// numbers as numbers. Where two values are set side by side their storage
// class shows too (3, 3.0, '3', X'33', NULL), since that alone can differ.

#include <QString>

namespace torvik::compare {
struct StoredValue;
}

namespace torvik::comparewindow {

// As a grid cell shows it: NULL as nothing, a text as its characters.
QString cellText(const compare::StoredValue &value);
// With its storage class visible: NULL, 3, 3.0, '铁剑', X'C7E0'.
QString typedText(const compare::StoredValue &value);

} // namespace torvik::comparewindow
