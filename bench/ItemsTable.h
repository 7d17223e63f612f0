#pragma once

// The item table of a benchmark's file on a connection of its own, texts
// passed through as stored (GBK); the caller opens the table.

#include "dataset/SqliteDB.h"
#include "dataset/SqliteTable.h"

#include <QString>

namespace torvik::bench {

inline void connectItemsTable(dataset::TSqliteDB &db, dataset::TSqliteTable &table, const QString &path)
{
    db.setDatabase(path);
    db.setCharacterEncoding("STANDARD");
    db.Open();
    table.setConnection(&db);
    table.setTableName("StdItems");
}

} // namespace torvik::bench
