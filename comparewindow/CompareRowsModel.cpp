/*
 * Models, for a grid, the rows of one table that differ. setDifference turns the pairing into
 * DifferingRow entries: changed rows first, then rows only here, then rows only there. shown_
 * holds the indices of the entries that match the kind filter. Cell values are fetched from both
 * files when a row is first displayed, through one RowFetch per side, and cached per row in
 * values_. Column 0 shows the row's kind, and the other columns follow the plan's common columns
 * in A's order.
 */
#include "comparewindow/CompareRowsModel.h"

#include "comparewindow/ShownValue.h"
#include "text/Gbk.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace torvik::comparewindow {

namespace {

const QColor kChangedCell(255, 236, 160);
const QColor kOnlyHere(255, 214, 214);
const QColor kOnlyThere(214, 240, 214);

} // namespace

CompareRowsModel::CompareRowsModel(const compare::ComparedFile &here, const compare::ComparedFile &there,
                                   QObject *parent)
    : QAbstractTableModel(parent), here_(here), there_(there)
{
}

QString CompareRowsModel::kindText(RowKind kind)
{
    switch (kind) {
    case RowKind::OnlyHere:
        return QStringLiteral("仅本库");
    case RowKind::OnlyThere:
        return QStringLiteral("仅对方");
    case RowKind::Changed:
        return QStringLiteral("已修改");
    }
    return {};
}

void CompareRowsModel::setDifference(const compare::TableDifference &difference)
{
    beginResetModel();
    // The plan is copied so its table and column lists stay valid for the fetches and headers
    // after the caller's difference is gone.
    plan_ = difference.plan;
    rows_.clear();
    values_.clear();
    const compare::Pairing &pairing = difference.pairing;
    for (const compare::RowPair &pair : pairing.changed)
        rows_.push_back({RowKind::Changed, pair.rowidA, pair.rowidB});
    for (const int64_t rowid : pairing.onlyInA)
        rows_.push_back({RowKind::OnlyHere, rowid, 0});
    for (const int64_t rowid : pairing.onlyInB)
        rows_.push_back({RowKind::OnlyThere, 0, rowid});
    // Each side reads its own list of common columns, so the same index c is compared across both
    // sides.
    fetchHere_ = std::make_unique<compare::RowFetch>(here_, plan_.table, plan_.commonInA);
    fetchThere_ = std::make_unique<compare::RowFetch>(there_, plan_.table, plan_.commonInB);
    // Rebuilt inside the reset so that views never see shown_ pointing past a replaced rows_.
    showKind();
    endResetModel();
}

void CompareRowsModel::clear()
{
    beginResetModel();
    rows_.clear();
    shown_.clear();
    values_.clear();
    fetchHere_.reset();
    fetchThere_.reset();
    // With an empty plan, columnCount is 1 and only the kind column remains.
    plan_ = {};
    endResetModel();
}

void CompareRowsModel::setKindShown(std::optional<RowKind> kind)
{
    beginResetModel();
    kindShown_ = kind;
    showKind();
    endResetModel();
}

void CompareRowsModel::showKind()
{
    shown_.clear();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!kindShown_ || rows_[i].kind == *kindShown_)
            shown_.push_back(i);
}

const CompareRowsModel::Values &CompareRowsModel::valuesOf(size_t row) const
{
    // The cache is keyed by the index into rows_, not the grid row, so it still applies after the
    // filter changes.
    auto found = values_.find(row);
    if (found != values_.end())
        return found->second;
    const DifferingRow &differing = rows_[row];
    Values values;
    const size_t columns = plan_.commonInA.size();
    // A rowid of 0 marks the side a row is missing from, and nothing is fetched from that side.
    if (differing.rowidHere)
        values.here = fetchHere_->fetch(differing.rowidHere).value_or(compare::StoredRow(columns));
    if (differing.rowidThere)
        values.there = fetchThere_->fetch(differing.rowidThere).value_or(compare::StoredRow(columns));
    values.changed.assign(columns, false);
    // Only changed rows compare their cells, so every flag of a one-sided row stays false and none
    // of its cells is marked.
    if (differing.kind == RowKind::Changed)
        for (size_t c = 0; c < columns; ++c)
            values.changed[c] = !(values.here[c] == values.there[c]);
    // emplace returns the stored entry, and the returned reference stays valid because
    // unordered_map elements do not move on rehash.
    return values_.emplace(row, std::move(values)).first->second;
}

int CompareRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

int CompareRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1 + int(plan_.commonInA.size());
}

QVariant CompareRowsModel::data(const QModelIndex &index, int role) const
{
    // Rows past the filtered count get no data.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const size_t row = shown_[size_t(index.row())];
    const DifferingRow &differing = rows_[row];
    if (index.column() == 0) {
        if (role == Qt::DisplayRole)
            return kindText(differing.kind);
        if (role == Qt::BackgroundRole)
            return QBrush(differing.kind == RowKind::OnlyHere    ? kOnlyHere
                          : differing.kind == RowKind::OnlyThere ? kOnlyThere
                                                                 : kChangedCell);
        return {};
    }
    const size_t column = size_t(index.column() - 1);
    const Values &values = valuesOf(row);
    const bool changed = values.changed[column];
    switch (role) {
    case Qt::DisplayRole:
        if (changed)
            return typedText(values.here[column]) + QStringLiteral(" → ") + typedText(values.there[column]);
        // A row only there has values only from the other file; every other row shows this file's
        // values.
        return cellText(differing.kind == RowKind::OnlyThere ? values.there[column] : values.here[column]);
    case Qt::ToolTipRole:
        if (changed)
            return QStringLiteral("本库：%1\n对方：%2").arg(typedText(values.here[column]), typedText(values.there[column]));
        return {};
    case Qt::BackgroundRole:
        if (changed)
            return QBrush(kChangedCell);
        return {};
    case Qt::FontRole:
        if (changed) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

QVariant CompareRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("差异");
    const size_t column = size_t(section - 1);
    // Sections beyond the common columns get no header text.
    if (column >= plan_.commonInA.size())
        return {};
    return text::fromGbk(plan_.commonInA[column]);
}

} // namespace torvik::comparewindow
