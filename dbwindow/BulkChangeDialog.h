#pragma once

// The dialog of a bulk change: the column to set, the value or expression of
// the row's own columns to set it to, and how many rows it will change. OK is
// offered only while the typed text reads as a value for the column and
// there are rows to change; what cannot be read is said under the field.

#include "query/SqlValue.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace torvik::dbwindow {

class TBulkChangeDialog : public QDialog {
    Q_OBJECT
public:
    // columns: the table's columns, labelled with the page's titles; rows:
    // how many rows the change sets.
    TBulkChangeDialog(QWidget *owner, std::vector<query::ColumnInfo> columns, int64_t rows);

    const query::ColumnInfo &column() const;
    // The value as SQL with its binds; raises EQueryInput when the typed
    // text cannot be read.
    query::SqlCondition value() const;

private:
    void check();

    std::vector<query::ColumnInfo> columns_;
    int64_t rows_;
    QComboBox *columnList_ = nullptr;
    QLineEdit *valueField_ = nullptr;
    QLabel *rowCount_ = nullptr;
    QLabel *problem_ = nullptr;
    QDialogButtonBox *buttons_ = nullptr;
};

} // namespace torvik::dbwindow
