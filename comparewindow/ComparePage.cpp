/*
 * Builds one table's page of the comparison window: a summary label, a kind filter and a read-only
 * grid over a CompareRowsModel that reads from both files. showDifference stores the comparison,
 * clears the stale mark, hands the comparison to the model and writes the summary. showFailure
 * drops the stored comparison, clears the stale mark and empties the model. The filter's item data
 * carries a RowKind that the combo's handler passes to the model. chosenRows maps grid selections
 * back through the model to the rows the window acts on.
 */
#include "comparewindow/ComparePage.h"

#include "text/Gbk.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

namespace torvik::comparewindow {

ComparePage::ComparePage(const std::string &table, const QString &caption, const compare::ComparedFile &here,
                         const compare::ComparedFile &there, QWidget *parent)
    : QWidget(parent), table_(table), caption_(caption)
{
    const QString name = QString::fromStdString(table);
    setObjectName(QStringLiteral("ComparePage_") + name);
    summary_ = new QLabel(QStringLiteral("尚未比较"), this);
    summary_->setObjectName(QStringLiteral("CompareSummary_") + name);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    kindFilter_ = new QComboBox(this);
    kindFilter_->setObjectName(QStringLiteral("CompareFilter_") + name);
    // The first item has no data, and the handler below reads that as every kind.
    kindFilter_->addItem(QStringLiteral("全部差异"));
    for (const RowKind kind : {RowKind::OnlyHere, RowKind::OnlyThere, RowKind::Changed})
        kindFilter_->addItem(CompareRowsModel::kindText(kind), int(kind));
    model_ = new CompareRowsModel(here, there, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("CompareGrid_") + name);
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each row is one line of text plus a small margin.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);

    auto *bar = new QHBoxLayout;
    bar->addWidget(summary_, 1);
    bar->addWidget(new QLabel(QStringLiteral("显示:"), this));
    bar->addWidget(kindFilter_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(grid_, 1);

    connect(kindFilter_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant kind = kindFilter_->itemData(index);
        // An invalid QVariant comes only from the first item, and the model then shows every kind.
        model_->setKindShown(kind.isValid() ? std::optional<RowKind>(RowKind(kind.toInt())) : std::nullopt);
    });
}

QString ComparePage::tabText() const
{
    if (!difference_)
        return caption_;
    const compare::Pairing &pairing = difference_->pairing;
    // Rows that are the same are left out; e.g. 3 changed, 1 only here and 2 only there give
    // "caption (6)".
    const int64_t differing = pairing.changedCount + pairing.onlyInACount + pairing.onlyInBCount;
    return QStringLiteral("%1 (%2)").arg(caption_).arg(differing);
}

void ComparePage::showDifference(const compare::TableDifference &difference)
{
    // Kept so that tabText, compared and plan can answer after the model has been given the same
    // difference.
    difference_ = difference;
    stale = false;
    model_->setDifference(difference);
    const compare::Pairing &pairing = difference.pairing;
    QString text = QStringLiteral("按 %1 配对：已修改 %2 行，仅本库 %3 行，仅对方 %4 行，相同 %5 行")
                       .arg(text::fromGbk(difference.plan.keyText()))
                       .arg(pairing.changedCount)
                       .arg(pairing.onlyInACount)
                       .arg(pairing.onlyInBCount)
                       .arg(pairing.same);
    // Added only when some keys were duplicate or empty and their rows fell back to pairing in
    // rowid order.
    if (pairing.keysPairedByRowid > 0)
        text += QStringLiteral("；%1 个键重复或为空，按行号顺序配对").arg(pairing.keysPairedByRowid);
    const auto names = [](const std::vector<compare::ColumnShape> &columns) {
        QStringList list;
        for (const compare::ColumnShape &column : columns)
            list << text::fromGbk(column.name);
        return list.join(QStringLiteral(", "));
    };
    if (!difference.plan.onlyInA.empty())
        text += QStringLiteral("\n只有本库有的列（不比较）：") + names(difference.plan.onlyInA);
    if (!difference.plan.onlyInB.empty())
        text += QStringLiteral("\n只有对方有的列（不比较）：") + names(difference.plan.onlyInB);
    summary_->setText(text);
}

void ComparePage::showFailure(const QString &why)
{
    // Once it is reset, compared() is false and tabText gives the bare caption.
    difference_.reset();
    // A failure is also cleared as stale; a caller that wants a retry, as after a stop, sets stale
    // again.
    stale = false;
    model_->clear();
    summary_->setText(why);
}

std::vector<DifferingRow> ComparePage::chosenRows() const
{
    std::set<int> rows;
    for (const QModelIndex &index : grid_->selectionModel()->selectedRows())
        rows.insert(index.row());
    // With no selection, every row the current filter shows is chosen, not every row that was
    // compared.
    if (rows.empty())
        for (int row = 0; row < model_->rowCount(); ++row)
            rows.insert(row);
    std::vector<DifferingRow> chosen;
    // The set gives the rows in ascending grid order with no duplicates.
    for (const int row : rows)
        chosen.push_back(model_->rowAt(row));
    return chosen;
}

} // namespace torvik::comparewindow
