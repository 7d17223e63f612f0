#pragma once

// A post of an edited row that finds a field it writes changed by another
// program since the row was read: the file's value is neither the value read
// nor the value typed. The post writes nothing and the user is asked which
// value stays; the table keeps the row as the file holds it meanwhile, so
// that the answer can be carried out and checked again.

#include "dataset/Record.h"
#include "dataset/RecordLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace torvik::dataset {

class TFields;

// One field in conflict, its three values as text (GBK).
struct TConflictField {
    int field = -1;
    std::string name; // the display name
    std::string read;
    std::string onFile;
    std::string typed;
};

struct TPostConflict {
    int64_t rowid = -1;
    int recordNumber = 0; // the row's number as shown, from 1
    std::vector<TConflictField> fields;
};

// The fields among `written` (ascending) whose file value is neither the
// read one nor the typed one.
std::vector<int> FieldsInConflict(TRecordView read, TRecordView typed, TRecordView onFile, const TRecordLayout &layout,
                                  const std::vector<int> &written);

// The conflict as the user reads it: the row, and each field with its three
// values; the fields' values in text form as the fields show them.
TPostConflict DescribeConflict(int64_t rowid, int recordNumber, const std::vector<int> &fields, const TFields &all,
                               TRecordView read, TRecordView typed, TRecordView onFile);
// The text naming the row and each field with the value read, the file's
// value and the typed one (GBK): the message when no one answers it.
std::string ConflictText(const TPostConflict &conflict);

// The record to post after the answer: the file's row, with the values typed
// into the fields `typedWins` over it.
TRecord RebasedOnFile(TRecordView onFile, TRecordView typed, const TRecordLayout &layout,
                      const std::vector<int> &typedWins);

} // namespace torvik::dataset
