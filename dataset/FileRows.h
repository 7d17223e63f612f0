#pragma once

// Rows of a table as the file holds them now, against the rows a dataset
// read before: what tells that another program changed a row since, for a
// post and for a window following its file.

#include "dataset/Record.h"
#include "dataset/RecordLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torvik::dataset {

class TSqliteDB;
class TSqliteTable;

// The row with that rowid in a record of the layout (the table's columns in
// order); none when the row is gone. Throws the engine's failure.
std::optional<TRecord> ReadFileRow(TSqliteDB &db, const std::string &table, const TRecordLayout &layout,
                                   int64_t rowid);

// Whether two records of one layout hold the same value in the slot: the
// same storage class and the same bytes.
bool SameSlotValue(TRecordView a, TRecordView b, const TSlot &slot);

// Puts the value a record holds in the slot into another record of the
// same layout, storage class and side bytes included.
void CopySlotValueOf(TRecordView from, TRecord &to, const TSlot &slot);

// How many of the table's rows at these view rows (browsing) the file holds
// otherwise now, or no longer holds; none when the file is locked (ask again
// later). Reads only those rows, without waiting for a lock.
std::optional<int> RowsChangedOnFile(TSqliteTable &table, const std::vector<int> &viewRows);

// How many rows the table holds past that rowid now; none while the file is
// locked.
std::optional<int> NewRowsOnFile(TSqliteDB &db, const std::string &table, int64_t after);

// The table's highest rowid now (0 for an empty table); none while the file
// is locked.
std::optional<int64_t> HighestRowidOnFile(TSqliteDB &db, const std::string &table);

} // namespace torvik::dataset
