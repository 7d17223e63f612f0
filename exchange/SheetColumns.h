#pragma once

// The columns of a table as a spreadsheet exchange sees them: the name and
// the declared type, and from the type the storage classes the column keeps
// as they are (the engine's affinity rules). A text kept in an INTEGER
// column is a value its type does not take: a spreadsheet cannot carry it
// back as it is.

#include <string>
#include <vector>

namespace torvik::dataset {
class TSqliteDB;
}

namespace torvik::exchange {

enum class Affinity { Integer, Real, Numeric, Text, Blob };

// The engine's rules: "INT" gives Integer; "CHAR", "CLOB" or "TEXT" Text;
// "BLOB" or no type Blob; "REAL", "FLOA" or "DOUB" Real; anything else
// Numeric.
Affinity affinityOf(const std::string &declaredType);

struct SheetColumn {
    std::string name;         // GBK, as the table has it
    std::string declaredType; // as written in the schema
    Affinity affinity = Affinity::Blob;
    // Declared as a blob: its values travel as hexadecimal text.
    bool binary = false;
};

// Whether a value of the storage class (SQLITE_INTEGER ... SQLITE_NULL)
// stays as it is in the column.
bool columnTakes(const SheetColumn &column, int storageClass);

// The table's columns in table order; tableName is GBK. Throws the
// engine's error (EDatabaseError) and, for a table without columns,
// EDatabaseError naming it.
std::vector<SheetColumn> sheetColumns(dataset::TSqliteDB &db, const std::string &tableName);

// "name" with its double quotes doubled, for statements built from names.
std::string quotedName(const std::string &name);

} // namespace torvik::exchange
