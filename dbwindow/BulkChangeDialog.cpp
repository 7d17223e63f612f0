/*
 * A modal dialog that collects a bulk change (column, value or expression, and scope) from a setup
 * the caller fills. Every edit to the column, the text or the scope reruns check(). check() parses
 * the value, has the engine check the statement, and previews the first rows. It then enables OK
 * only when all of that passed and the scope has rows. accept() keeps that verdict and asks once
 * more before a change would write NULL. After the dialog closes, the caller reads column(),
 * value() and scope().
 */
#include "dbwindow/BulkChangeDialog.h"

#include "dataset/Errors.h"
#include "dataset/FailureText.h"
#include "query/BulkChange.h"
#include "query/QueryErrors.h"
#include "text/Gbk.h"
#include "ui/ModalUi.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cassert>
#include <exception>
#include <utility>

namespace torvik::dbwindow {

namespace {

// The name first, so that typing it in the closed list picks the column; the
// page's title beside it.
QString columnEntry(const query::ColumnInfo &column)
{
    // Returns the bare name when there is no label or the label repeats the name. Otherwise it
    // returns "name（label）" with full-width parentheses.
    const QString name = text::fromGbk(column.name);
    if (column.label.empty() || column.label == column.name)
        return name;
    return QStringLiteral("%1（%2）").arg(name, text::fromGbk(column.label));
}

} // namespace

TBulkChangeDialog::TBulkChangeDialog(QWidget *owner, dataset::TSqliteDB &db, Setup setup)
    : QDialog(owner), db_(db), setup_(std::move(setup))
{
    // An empty column list would make the clamp's upper bound -1, and column() would have no entry
    // to return.
    assert(!setup_.columns.empty());
    setObjectName(QStringLiteral("BulkChangeDialog"));
    setWindowTitle(QStringLiteral("批量修改"));

    columnList_ = new QComboBox(this);
    columnList_->setObjectName(QStringLiteral("BulkColumn"));
    for (const query::ColumnInfo &column : setup_.columns)
        columnList_->addItem(columnEntry(column));
    // An out-of-range current column is pulled to the nearest valid one; for example, 9 with four
    // columns becomes 3.
    columnList_->setCurrentIndex(std::clamp(setup_.currentColumn, 0, int(setup_.columns.size()) - 1));
    valueField_ = new QLineEdit(this);
    valueField_->setObjectName(QStringLiteral("BulkValue"));
    valueField_->setToolTip(QStringLiteral("一个值，或本行各列的表达式：数字、列名、+ - * /、括号和 round()，"
                                           "例如 Price*2、round(Price*1.1)、round(Price, -2)（取整到百）"));

    selectedScope_ = new QRadioButton(QStringLiteral("选中的 %1 行").arg(setup_.selectedRows), this);
    selectedScope_->setObjectName(QStringLiteral("BulkScopeSelected"));
    shownScope_ = new QRadioButton(QStringLiteral("显示的全部 %1 行").arg(setup_.shownRows), this);
    shownScope_->setObjectName(QStringLiteral("BulkScopeShown"));
    auto *scopes = new QButtonGroup(this);
    scopes->addButton(selectedScope_);
    scopes->addButton(shownScope_);
    // The selection is the smaller and safer scope; every shown row is one
    // click away.
    selectedScope_->setEnabled(setup_.selectedRows > 0);
    (setup_.selectedRows > 0 ? selectedScope_ : shownScope_)->setChecked(true);

    rowCount_ = new QLabel(this);
    rowCount_->setObjectName(QStringLiteral("BulkRowCount"));
    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("BulkPreview"));
    preview_->setTextFormat(Qt::PlainText);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("BulkProblem"));
    problem_->setTextFormat(Qt::PlainText);
    problem_->setWordWrap(true);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->setObjectName(QStringLiteral("BulkButtons"));
    buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));

    auto *scopeLine = new QVBoxLayout;
    scopeLine->addWidget(selectedScope_);
    scopeLine->addWidget(shownScope_);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("列："), columnList_);
    form->addRow(QStringLiteral("值或表达式："), valueField_);
    form->addRow(QStringLiteral("修改哪些行："), scopeLine);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(rowCount_);
    layout->addWidget(preview_);
    layout->addWidget(problem_);
    layout->addWidget(buttons_);

    connect(buttons_, &QDialogButtonBox::accepted, this, &TBulkChangeDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(columnList_, &QComboBox::currentIndexChanged, this, [this](int) { check(); });
    connect(valueField_, &QLineEdit::textChanged, this, [this](const QString &) { check(); });
    // Both radio buttons share one exclusive group, so any change of scope toggles selectedScope_
    // and this single connection covers both.
    connect(selectedScope_, &QRadioButton::toggled, this, [this](bool) { check(); });
    valueField_->setFocus();
    // Runs once so that the row count, preview and OK state are right before any edit.
    check();
}

const query::ColumnInfo &TBulkChangeDialog::column() const
{
    const int index = columnList_->currentIndex();
    // currentIndex is -1 only for an empty list, which the constructor's assertion rules out.
    assert(index >= 0 && size_t(index) < setup_.columns.size());
    return setup_.columns[size_t(index)];
}

query::BulkValue TBulkChangeDialog::value() const
{
    // The text goes to the expression reader as GBK, the encoding the column names are kept in. A
    // parse failure propagates as EQueryInput.
    return query::bulkValueExpression(setup_.columns, column(), text::toGbk(valueField_->text()));
}

TBulkChangeDialog::Scope TBulkChangeDialog::scope() const
{
    return selectedScope_->isChecked() ? Scope::Selected : Scope::Shown;
}

int64_t TBulkChangeDialog::rowCount() const
{
    return scope() == Scope::Selected ? setup_.selectedRows : setup_.shownRows;
}

// The first rows of the scope as the change would leave them; a row that
// refuses the value is raised as the reason OK is not offered.
QString TBulkChangeDialog::previewText(const query::BulkValue &value) const
{
    // Each scope has its own list of leading rowids; the preview reads at most kPreviewRows of
    // them from the database.
    const std::vector<int64_t> &first = scope() == Scope::Selected ? setup_.firstSelected : setup_.firstShown;
    const query::BulkChange change{setup_.table, column(), value};
    QString text;
    for (const query::BulkPreviewRow &row :
         query::previewBulkChange(db_, change, query::rowidRuns(first), kPreviewRows)) {
        if (!row.refusal.isEmpty())
            throw query::EQueryInput(QStringLiteral("rowid 为 %1 的行不接受新值：%2").arg(row.rowid).arg(row.refusal));
        text += QStringLiteral("\nrowid %1：%2 → %3").arg(row.rowid).arg(row.before, row.after);
    }
    // An empty preview stays empty, so the label shows nothing instead of a bare heading.
    return text.isEmpty() ? text : QStringLiteral("预览：") + text;
}

void TBulkChangeDialog::check()
{
    rowCount_->setText(QStringLiteral("将修改 %1 行").arg(rowCount()));
    QString problem;
    QString preview;
    bool ready = false;
    // With no rows in scope nothing is parsed; ready stays false, so OK is off.
    if (rowCount() == 0) {
        problem = QStringLiteral("没有要修改的行");
    } else {
        try {
            const query::BulkValue typed = value();
            // ready is set only after this check passes. If it throws either exception, OK stays
            // disabled.
            query::checkBulkChange(db_, {setup_.table, column(), typed});
            ready = true;
            // An empty value is still allowed; the note only warns that accept() will ask before
            // writing NULL.
            if (std::holds_alternative<std::monostate>(typed))
                problem = QStringLiteral("值为空：确定后会先问一声，再把这些行设为空值（NULL）。");
            // The preview runs last. A database error in it leaves ready true, but a row that
            // refuses the value (EQueryInput) turns ready false again.
            preview = previewText(typed);
        } catch (const query::EQueryInput &) {
            ready = false;
            problem = dataset::failureText(std::current_exception());
        } catch (const dataset::EDatabaseError &) {
            // The preview could not be read (the file is busy, say); what OK
            // runs is checked above.
            preview = dataset::failureText(std::current_exception());
        }
    }
    preview_->setText(preview);
    problem_->setText(problem);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(ready);
}

void TBulkChangeDialog::accept()
{
    // Any route into accept(), not only the button, keeps the verdict of the last check().
    if (!buttons_->button(QDialogButtonBox::Ok)->isEnabled())
        return;
    // value() cannot throw here: OK being enabled means the current text parsed in check(), and
    // every edit reruns check().
    if (std::holds_alternative<std::monostate>(value())) {
        const ui::MessageResult answer = ui::modalUi().message(
            {this, QStringLiteral("批量修改"),
             QStringLiteral("将 %1 行的 %2 设为空值（NULL）？").arg(rowCount()).arg(text::fromGbk(column().name)),
             ui::MessageIcon::Question, ui::MessageButtons::YesNo});
        // Any answer other than Yes, including closing the question box, leaves the dialog open.
        if (answer != ui::MessageResult::Yes)
            return;
    }
    QDialog::accept();
}

} // namespace torvik::dbwindow
