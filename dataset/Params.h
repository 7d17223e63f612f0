/*
 * TParam holds one named value in the member its type uses. Each setter sets the type, clears the
 * null flag and fills that member. Clear only sets the flag, keeping the last type and value.
 * TParams is an ordered list that binds entries by position.
 */
#pragma once

// A typed parameter list, bound by position when a query runs.

#include "dataset/FieldType.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace torvik::dataset {

class TParam {
public:
    // A new parameter is null, with type ftUnknown.
    explicit TParam(std::string name = {}) : name_(std::move(name)) {}

    const std::string &Name() const { return name_; }
    TFieldType DataType() const { return type_; }
    bool IsNull() const { return null_; }
    // The type and the last value stay, so two cleared parameters whose earlier values differ
    // still compare unequal.
    void Clear() { null_ = true; }

    // A setter leaves the other value members as they were; a string set after an integer leaves
    // integer_ unchanged.
    void setAsString(const std::string &v) { set(ftString); text_ = v; }
    void setAsInteger(int64_t v) { set(ftInteger); integer_ = v; }
    void setAsFloat(double v) { set(ftFloat); real_ = v; }
    // A boolean is kept and bound as the text "True" or "False".
    void setAsBoolean(bool v) { set(ftBoolean); text_ = v ? "True" : "False"; }
    // Days since 1899-12-30.
    void setAsDateTime(double dayCount) { set(ftDateTime); real_ = dayCount; }
    void setAsBlob(const std::string &bytes) { set(ftBlob); text_ = bytes; }
    void setAsWideString(const std::u16string &v) { set(ftWideString); wide_ = v; }

    void BindTo(sqlite3_stmt *statement, int position) const;

    // Compares every member, including the name and leftover values from earlier setters.
    bool operator==(const TParam &) const = default;

private:
    void set(TFieldType t) { type_ = t; null_ = false; }

    std::string name_;
    TFieldType type_ = ftUnknown;
    bool null_ = true;
    std::string text_;
    std::u16string wide_;
    int64_t integer_ = 0;
    double real_ = 0;
};

class TParams {
public:
    int Count() const { return int(params_.size()); }
    // The returned reference stays valid only until the next Add or Clear, because the vector may
    // reallocate.
    TParam &Add(const std::string &name = {}) { return params_.emplace_back(name); }
    // Takes an index from 0 to Count() - 1.
    TParam &operator[](int i) { return params_[size_t(i)]; }
    const TParam &operator[](int i) const { return params_[size_t(i)]; }
    void Clear() { params_.clear(); }
    // Binds parameter k (1-based) from the k-th entry.
    void BindTo(sqlite3_stmt *statement) const;

    bool operator==(const TParams &) const = default;

private:
    std::vector<TParam> params_;
};

} // namespace torvik::dataset
