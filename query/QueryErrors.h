#pragma once

// Refusals of what the user typed into a filter or a bulk change, before any
// SQL runs, and of a bulk change a row would not take. Messages are the
// system's GBK text, like every message of the dataset layer, so the
// application's error report shows them as they are.

#include "dataset/Errors.h"

#include <cstdint>

class QString;

namespace torvik::query {

// Input that cannot become a condition or an expression.
class EQueryInput : public dataset::EDatasetLayerError {
public:
    explicit EQueryInput(const QString &message);
};

// A row refused the new value; the whole change was rolled back.
class EBulkChangeRefused : public dataset::EDatabaseError {
public:
    EBulkChangeRefused(int64_t rowid, const std::string &engineMessage);
    int64_t rowid() const { return rowid_; }

private:
    int64_t rowid_;
};

} // namespace torvik::query
