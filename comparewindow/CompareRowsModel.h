#pragma once

// The rows of one table that differ between this file and the other, for a
// grid: a row only here, only there, or changed, with the compared columns.
// A changed cell shows "old → new" and is marked; values are read from the
// files when a row is first shown, so a million differences take no more
// room than their rowids until they are scrolled to.

#include "compare/ComparePlan.h"
#include "compare/RowFetch.h"
#include "compare/RowPairing.h"
#include "compare/TableDifference.h"

#include <QAbstractTableModel>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace torvik::compare {
class ComparedFile;
}

namespace torvik::comparewindow {

enum class RowKind { OnlyHere, OnlyThere, Changed };

struct DifferingRow {
    RowKind kind;
    int64_t rowidHere = 0;  // 0 for a row only there
    int64_t rowidThere = 0; // 0 for a row only here
};

class CompareRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CompareRowsModel(const compare::ComparedFile &here, const compare::ComparedFile &there, QObject *parent);

    // The table's comparison; the rows shown start over.
    void setDifference(const compare::TableDifference &difference);
    void clear();
    // Shows the rows of one kind, or all (none).
    void setKindShown(std::optional<RowKind> kind);

    const DifferingRow &rowAt(int row) const { return rows_[shown_[size_t(row)]]; }
    const compare::ComparePlan &plan() const { return plan_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString kindText(RowKind kind);

private:
    struct Values {
        compare::StoredRow here;
        compare::StoredRow there;
        std::vector<bool> changed;
    };
    const Values &valuesOf(size_t row) const;
    void showKind();

    const compare::ComparedFile &here_;
    const compare::ComparedFile &there_;
    compare::ComparePlan plan_;
    std::vector<DifferingRow> rows_;
    std::vector<size_t> shown_;
    std::optional<RowKind> kindShown_;
    std::unique_ptr<compare::RowFetch> fetchHere_;
    std::unique_ptr<compare::RowFetch> fetchThere_;
    mutable std::unordered_map<size_t, Values> values_;
};

} // namespace torvik::comparewindow
