/*
 * Turns a stored value into the text the comparison window shows, choosing by its engine storage
 * class; text bytes are always decoded from GBK rather than shown raw.
 */
#include "comparewindow/ShownValue.h"

#include "compare/SqlLiteral.h"
#include "compare/StoredValue.h"
#include "text/Gbk.h"

#include <sqlite3.h>

namespace torvik::comparewindow {

QString cellText(const compare::StoredValue &value)
{
    switch (value.storageClass) {
    case SQLITE_NULL:
        // A grid cell shows NULL as nothing, while typedText writes it through sqlLiteral.
        return {};
    case SQLITE_TEXT:
        return text::fromGbk(value.bytes);
    default:
        return QString::fromStdString(compare::sqlLiteral(value));
    }
}

QString typedText(const compare::StoredValue &value)
{
    if (value.storageClass == SQLITE_TEXT)
        return QLatin1Char('\'') + text::fromGbk(value.bytes) + QLatin1Char('\'');
    return QString::fromStdString(compare::sqlLiteral(value));
}

} // namespace torvik::comparewindow
