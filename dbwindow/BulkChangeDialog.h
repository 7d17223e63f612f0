#pragma once

// The dialog of a bulk change: the column to set (the grid's current column
// to begin with), the value or expression of the row's own columns, which
// rows — the selected ones or every shown row, each with its count — and the
// first few changes as old → new. OK is offered only while the text reads
// as a value for the column, the engine compiles the statement OK runs,
// none of the previewed rows refuses it, and there are rows; an empty value
// is asked about before it sets NULL.

#include "query/BulkExpression.h"
#include "query/SqlValue.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace torvik::dataset {
class TSqliteDB;
}

namespace torvik::dbwindow {

class TBulkChangeDialog : public QDialog {
    Q_OBJECT
public:
    enum class Scope { Selected, Shown };

    struct Setup {
        std::string table;
        // The table's columns, labelled with the page's titles.
        std::vector<query::ColumnInfo> columns;
        int currentColumn = 0; // index into columns
        int64_t selectedRows = 0;
        int64_t shownRows = 0;
        // The first rows of each scope, for the preview.
        std::vector<int64_t> firstSelected;
        std::vector<int64_t> firstShown;
    };

    // db: the connection the change will run on; the preview reads it.
    TBulkChangeDialog(QWidget *owner, dataset::TSqliteDB &db, Setup setup);

    const query::ColumnInfo &column() const;
    // The value; raises EQueryInput when the typed text cannot be read.
    query::BulkValue value() const;
    Scope scope() const;
    // How many rows the chosen scope holds.
    int64_t rowCount() const;

    static constexpr int kPreviewRows = 5;

public slots:
    void accept() override;

private:
    void check();
    QString previewText(const query::BulkValue &value) const;

    dataset::TSqliteDB &db_;
    Setup setup_;
    QComboBox *columnList_ = nullptr;
    QLineEdit *valueField_ = nullptr;
    QRadioButton *selectedScope_ = nullptr;
    QRadioButton *shownScope_ = nullptr;
    QLabel *rowCount_ = nullptr;
    QLabel *preview_ = nullptr;
    QLabel *problem_ = nullptr;
    QDialogButtonBox *buttons_ = nullptr;
};

} // namespace torvik::dbwindow
