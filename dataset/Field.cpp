/*
 * Implements field access over an owner's record. Each getter first asks the owner for a value
 * source and delegates to it; otherwise it reads the owner's active view through the field's slot.
 * Each setter goes through write, which asks the owner for a writable record, stores, then reports
 * the change. TFields owns the field objects, rebuilt from definitions and a layout, and stamps
 * each rebuild or clear with a fresh generation number.
 */
#include "dataset/Field.h"

#include "dataset/AsciiText.h"
#include "dataset/Errors.h"
#include "dataset/RecordValues.h"
#include "text/Gbk.h"

namespace torvik::dataset {

TField::TField(TFieldOwner &owner, const TFieldDef &def, const TSlot &slot)
    : owner_(owner), name_(def.Name), precision_(def.Precision), slot_(slot)
{
}

void TField::setDisplayLabel(const std::string &label)
{
    // Setting the same label again returns before notifying the owner, so FieldLabelChanged fires
    // only for a real change.
    if (label == label_)
        return;
    label_ = label;
    owner_.FieldLabelChanged(*this);
}

template <typename Fn>
void TField::write(Fn &&fn)
{
    TRecord *record = owner_.WritableRecord();
    // With no record to store into, fn is not run and the owner hears of no change.
    if (!record)
        return;
    fn(*record);
    // Reached only if fn returns normally; a store that throws leaves no change notice.
    owner_.FieldChanged(*this);
}

bool TField::IsNull() const
{
    // The source answers in full, including nullness, so a field read through another field never
    // looks at its own slot.
    if (const TField *source = owner_.ValueSource(*this))
        return source->IsNull();
    return IsNullIn(owner_.ActiveView());
}

bool TField::IsNullIn(TRecordView record) const
{
    if (!record)
        return true;
    // A wide text is never null here, whatever its has-value flag says; other types are null when
    // the flag is clear.
    return isNullableType(slot_.type) && !TRecordLayout::HasValue(record.bytes, slot_);
}

void TField::BindTo(sqlite3_stmt *statement, int parameter) const
{
    // Binding reads the owner's active view directly and does not consult a value source.
    const TRecordView record = owner_.ActiveView();
    // No record: every value is NULL.
    BindParameter(statement, parameter, record ? SlotParameterValue(record, slot_) : TParameterValue());
}

void TField::Clear()
{
    write([&](TRecord &r) { ClearSlot(r, slot_); });
}

std::string TField::AsString() const
{
    if (const TField *source = owner_.ValueSource(*this))
        return source->AsString();
    return TextIn(owner_.ActiveView());
}

std::string TField::TextIn(TRecordView record) const
{
    return record ? SlotText(record, slot_, owner_.Utf8Mode()) : std::string();
}

void TField::setAsString(const std::string &gbk)
{
    write([&](TRecord &r) { AssignSlotText(r, slot_, gbk, owner_.Utf8Mode(), DisplayName()); });
}

int64_t TField::AsInteger() const
{
    if (const TField *source = owner_.ValueSource(*this))
        return source->AsInteger();
    const TRecordView r = owner_.ActiveView();
    // The numeric getters answer 0 (AsBoolean false) when the owner has no active record.
    return r ? SlotInteger(r, slot_, owner_.Utf8Mode()) : 0;
}

void TField::setAsInteger(int64_t value)
{
    write([&](TRecord &r) { PutSlotInteger(r, slot_, value, owner_.Utf8Mode(), DisplayName()); });
}

double TField::AsFloat() const
{
    if (const TField *source = owner_.ValueSource(*this))
        return source->AsFloat();
    const TRecordView r = owner_.ActiveView();
    return r ? SlotFloat(r, slot_, owner_.Utf8Mode()) : 0;
}

void TField::setAsFloat(double value)
{
    write([&](TRecord &r) { PutSlotFloat(r, slot_, value, owner_.Utf8Mode(), DisplayName()); });
}

bool TField::AsBoolean() const
{
    if (const TField *source = owner_.ValueSource(*this))
        return source->AsBoolean();
    const TRecordView r = owner_.ActiveView();
    return r ? SlotBoolean(r, slot_, owner_.Utf8Mode()) : false;
}

void TField::setAsBoolean(bool value)
{
    write([&](TRecord &r) { PutSlotBoolean(r, slot_, value, owner_.Utf8Mode(), DisplayName()); });
}

double TField::AsDateTime() const
{
    if (const TField *source = owner_.ValueSource(*this))
        return source->AsDateTime();
    const TRecordView r = owner_.ActiveView();
    return r ? SlotDayCount(r, slot_, owner_.Utf8Mode()) : 0;
}

void TField::setAsDateTime(double dayCount)
{
    write([&](TRecord &r) { PutSlotDayCount(r, slot_, dayCount, owner_.Utf8Mode(), DisplayName()); });
}

TField *TFields::FindField(const std::string &name) const
{
    for (const auto &f : fields_) {
        // Case is ignored, so when two names differ only by case, the first in field order is
        // returned.
        if (equalsIgnoringCase(f->FieldName(), name))
            return f.get();
    }
    return nullptr;
}

TField *TFields::FieldByName(const std::string &name) const
{
    TField *f = FindField(name);
    // The name's bytes are inserted unchanged into the GBK pattern.
    if (!f)
        throw EDatabaseError(formatMessage(text::toGbk(QStringLiteral("字段“%s”不存在")), {name}));
    return f;
}

namespace {
uint64_t nextGeneration()
{
    // Process-wide and never reset: the first generation handed out is 1, so the initial 0 only
    // ever means a set that was never built, and no number repeats within a run.
    static uint64_t counter = 0;
    return ++counter;
}
} // namespace

void TFields::Rebuild(TFieldOwner &owner, const TFieldDefs &defs, const TRecordLayout &layout)
{
    // The old fields are destroyed before the new ones are made, so pointers to them held
    // elsewhere stop being valid.
    fields_.clear();
    for (int i = 0; i < defs.Count(); ++i)
        fields_.push_back(std::make_unique<TField>(owner, defs[i], layout.slot(i)));
    generation_ = nextGeneration();
}

void TFields::Clear()
{
    fields_.clear();
    // Clearing also takes a new generation, so anything that remembered bindings against the old
    // set sees the change.
    generation_ = nextGeneration();
}

TStandaloneRecord::TStandaloneRecord(const TFieldDefs &defs, bool utf8Mode) : defs_(defs), utf8Mode_(utf8Mode)
{
    // Order matters: the blank record is initialised from the layout, and the fields copy their
    // slots from it, so the layout must be built first.
    layout_.Build(defs_);
    InitNewRecord(record_, layout_);
    fields_.Rebuild(*this, defs_, layout_);
}

} // namespace torvik::dataset
