#include "exchange/SheetColumns.h"

#include "dataset/Errors.h"
#include "dataset/SqliteDB.h"
#include "text/Gbk.h"

#include <QString>

#include <sqlite3.h>

namespace torvik::exchange {

Affinity affinityOf(const std::string &declaredType)
{
    const QString type = QString::fromLatin1(declaredType).toUpper();
    // The tests run in this order, so a type containing "INT" is Integer whatever else it says:
    // "FLOATING POINT" is Integer, not Real.
    if (type.contains(QLatin1String("INT")))
        return Affinity::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
        || type.contains(QLatin1String("TEXT")))
        return Affinity::Text;
    // A blank type is Blob; "DECIMAL" matches none of the tests and falls through to Numeric.
    if (type.contains(QLatin1String("BLOB")) || type.trimmed().isEmpty())
        return Affinity::Blob;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA"))
        || type.contains(QLatin1String("DOUB")))
        return Affinity::Real;
    return Affinity::Numeric;
}

bool columnTakes(const SheetColumn &column, int storageClass)
{
    // NULL fits every column.
    if (storageClass == SQLITE_NULL)
        return true;
    switch (column.affinity) {
    case Affinity::Integer:
    case Affinity::Real:
    case Affinity::Numeric:
        return storageClass == SQLITE_INTEGER || storageClass == SQLITE_FLOAT;
    case Affinity::Text:
        return storageClass == SQLITE_TEXT;
    case Affinity::Blob:
        // A declared blob column travels as hexadecimal: only bytes come back
        // as they were. A column without a type keeps numbers and texts too,
        // but its blobs would come back as their hexadecimal text.
        if (column.binary)
            return storageClass == SQLITE_BLOB;
        return storageClass != SQLITE_BLOB;
    }
    return false;
}

std::string quotedName(const std::string &name)
{
    // Each double quote inside is doubled: a"b becomes "a""b".
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

std::vector<SheetColumn> sheetColumns(dataset::TSqliteDB &db, const std::string &tableName)
{
    const engine::StatementHandle statement = db.CompileStatement("pragma table_info(" + quotedName(tableName) + ")");
    std::vector<SheetColumn> columns;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        SheetColumn column;
        const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 1));
        const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 2));
        column.name = name ? name : "";
        column.declaredType = type ? type : "";
        column.affinity = affinityOf(column.declaredType);
        // Set only when the type names BLOB, so an untyped column has Blob affinity but is not
        // binary.
        column.binary = QString::fromLatin1(column.declaredType).toUpper().contains(QLatin1String("BLOB"));
        columns.push_back(std::move(column));
    }
    if (step != SQLITE_DONE)
        db.RaiseEngineError();
    if (columns.empty())
        throw dataset::EDatabaseError(text::toGbk(QStringLiteral("表“%1”没有字段").arg(text::fromGbk(tableName))));
    return columns;
}

} // namespace torvik::exchange
