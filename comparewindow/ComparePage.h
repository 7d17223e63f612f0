#pragma once

// One game table's page of the comparison window: its four counts and the
// key its rows pair by, a choice of the kind of rows shown, and the grid of
// the rows that differ.

#include "comparewindow/CompareRowsModel.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QTableView;

namespace torvik::comparewindow {

class ComparePage : public QWidget {
    Q_OBJECT
public:
    ComparePage(const std::string &table, const QString &caption, const compare::ComparedFile &here,
                const compare::ComparedFile &there, QWidget *parent = nullptr);

    const std::string &table() const { return table_; }
    // The tab's text: the caption and, once compared, how many rows differ.
    QString tabText() const;

    void showDifference(const compare::TableDifference &difference);
    // The table could not be compared (missing on a side, stopped).
    void showFailure(const QString &why);
    bool compared() const { return difference_.has_value(); }
    const compare::ComparePlan &plan() const { return difference_->plan; }

    // The rows the user selected; with none selected, every row shown.
    std::vector<DifferingRow> chosenRows() const;
    QTableView *grid() const { return grid_; }
    QComboBox *kindFilter() const { return kindFilter_; }

    // Marked when the file changed since the comparison.
    bool stale = true;

private:
    std::string table_;
    QString caption_;
    std::optional<compare::TableDifference> difference_;
    QLabel *summary_ = nullptr;
    QComboBox *kindFilter_ = nullptr;
    QTableView *grid_ = nullptr;
    CompareRowsModel *model_ = nullptr;
};

} // namespace torvik::comparewindow
