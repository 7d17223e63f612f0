#pragma once

// The filter fields under the grid's column titles: one QLineEdit per column,
// named "ColumnFilter_" + the field name, kept over its column while columns
// are resized, moved, hidden and scrolled. Enter in a field, or a pause of
// 500 ms after the last edit, asks for the filters to be applied. A field
// whose text cannot be a filter says so itself (a red frame, the reason as
// its tooltip), so that a pause in typing opens no box.

#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

class QHeaderView;
class QLineEdit;
class QScrollBar;

namespace torvik::dbwindow {

class ColumnFilterRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPauseMs = 500;

    // titles: the header whose sections the fields follow; scrollBar: the
    // grid's horizontal scroll bar, which moves the sections.
    ColumnFilterRow(QHeaderView *titles, QScrollBar *scrollBar, QWidget *parent = nullptr);

    // Empty fields for these columns (field names in column order); the
    // fields stay as they are, text and focus, for the same names.
    void setColumns(const std::vector<std::string> &fieldNames);
    const std::vector<std::string> &columns() const { return names_; }
    // The text typed over the column, as typed.
    QString typed(int column) const;
    // Empties every field without asking for anything.
    void clear();
    // The field's text cannot be a filter, for the reason given.
    void markProblem(int column, const QString &reason);
    // Every field's text is a filter (or empty).
    void clearProblems();
    bool hasProblem(int column) const;

    QSize sizeHint() const override;

signals:
    // entered: by Enter, rather than by a pause in typing.
    void applyRequested(bool entered);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeFields();
    void edited();
    void entered();

    QHeaderView *titles_;
    std::vector<std::string> names_;
    std::vector<QLineEdit *> fields_; // children of the row, one per column
    QTimer pause_;
    int fieldHeight_ = 0;
};

} // namespace torvik::dbwindow
