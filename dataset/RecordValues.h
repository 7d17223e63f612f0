#pragma once

// Values in record slots: how an engine column becomes a slot, how a slot
// reads and writes as text and as typed values, how a new record starts, and
// how a slot is bound as a statement parameter.

#include "dataset/ParameterBinder.h"
#include "dataset/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace torvik::dataset {

// Stores result column `column` of a stepped statement into the slot of a
// record fresh from Reset, and sets the has-value bit from the column's
// storage class. Blob bytes, a text longer than its slot and a value the
// slot cannot hold exactly (a real or a text in an integer column, say)
// become side values of the record: the last two are what the field shows and
// what goes back to the engine until a new value is assigned.
void StoreColumn(sqlite3_stmt *statement, int column, const TSlot &slot, TRecord &record);

// The integer an integer field's slot itself holds; none for NULL, for a
// value kept beside the slot, or a field of another kind.
std::optional<int64_t> IntegerInSlot(TRecordView view, const TSlot &slot);
// Copies a field's slot between two layouts of the same fields whose integer
// slots may differ in width; the integer the slot holds (IntegerInSlot) must
// fit the target slot.
void CopySlotValue(const uint8_t *from, const TSlot &fromSlot, uint8_t *to, const TSlot &toSlot);

// Every field NULL, slots holding the empty value of their type; dates the
// current local date and time; blob fields a new empty stream.
void InitNewRecord(TRecord &record, const TRecordLayout &layout);

// The value as text, GBK ("" for NULL). In UTF-8 mode text slots hold UTF-8.
std::string SlotText(TRecordView record, const TSlot &slot, bool utf8Mode);

// Assigns a text to the field: empty texts make numbers, dates and Booleans
// NULL; a text that is not a value raises EDatabaseError naming displayName.
// A text longer than its slot is kept whole.
void AssignSlotText(TRecord &record, const TSlot &slot, std::string_view text, bool utf8Mode,
                    const std::string &displayName);

// Typed access; types that do not hold the asked kind convert through text.
int64_t SlotInteger(TRecordView record, const TSlot &slot, bool utf8Mode);
double SlotFloat(TRecordView record, const TSlot &slot, bool utf8Mode);
bool SlotBoolean(TRecordView record, const TSlot &slot, bool utf8Mode);
double SlotDayCount(TRecordView record, const TSlot &slot, bool utf8Mode);
void PutSlotInteger(TRecord &record, const TSlot &slot, int64_t value, bool utf8Mode, const std::string &displayName);
void PutSlotFloat(TRecord &record, const TSlot &slot, double value, bool utf8Mode, const std::string &displayName);
void PutSlotBoolean(TRecord &record, const TSlot &slot, bool value, bool utf8Mode, const std::string &displayName);
void PutSlotDayCount(TRecord &record, const TSlot &slot, double dayCount, bool utf8Mode, const std::string &displayName);
void ClearSlot(TRecord &record, const TSlot &slot);

// Stores a text slot's bytes (GBK in, converted in UTF-8 mode); what does not
// fit the slot is kept whole beside it.
void PutSlotString(TRecord &record, const TSlot &slot, std::string_view gbk, bool utf8Mode);

// The slot's value in the form its type binds as; a value kept as stored (a
// long text, a real in an integer column) binds as it was read. Views refer
// into the record.
TParameterValue SlotParameterValue(TRecordView record, const TSlot &slot);

} // namespace torvik::dataset
