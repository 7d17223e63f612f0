#include "dbwindow/BulkChangeDialog.h"

#include "dataset/FailureText.h"
#include "query/BulkExpression.h"
#include "query/QueryErrors.h"
#include "text/Gbk.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    const QString name = text::fromGbk(column.name);
    if (column.label.empty() || column.label == column.name)
        return name;
    return QStringLiteral("%1（%2）").arg(name, text::fromGbk(column.label));
}

} // namespace

TBulkChangeDialog::TBulkChangeDialog(QWidget *owner, std::vector<query::ColumnInfo> columns, int64_t rows)
    : QDialog(owner), columns_(std::move(columns)), rows_(rows)
{
    assert(!columns_.empty());
    setObjectName(QStringLiteral("BulkChangeDialog"));
    setWindowTitle(QStringLiteral("批量修改"));

    columnList_ = new QComboBox(this);
    columnList_->setObjectName(QStringLiteral("BulkColumn"));
    for (const query::ColumnInfo &column : columns_)
        columnList_->addItem(columnEntry(column));
    valueField_ = new QLineEdit(this);
    valueField_->setObjectName(QStringLiteral("BulkValue"));
    valueField_->setToolTip(QStringLiteral("一个值，或本行各列的表达式：数字、列名、+ - * /、括号和 round()，例如 Price*2"));
    rowCount_ = new QLabel(QStringLiteral("将修改 %1 行").arg(rows_), this);
    rowCount_->setObjectName(QStringLiteral("BulkRowCount"));
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("BulkProblem"));
    problem_->setWordWrap(true);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->setObjectName(QStringLiteral("BulkButtons"));
    buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("列："), columnList_);
    form->addRow(QStringLiteral("值或表达式："), valueField_);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(rowCount_);
    layout->addWidget(problem_);
    layout->addWidget(buttons_);

    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(columnList_, &QComboBox::currentIndexChanged, this, [this](int) { check(); });
    connect(valueField_, &QLineEdit::textChanged, this, [this](const QString &) { check(); });
    valueField_->setFocus();
    check();
}

const query::ColumnInfo &TBulkChangeDialog::column() const
{
    const int index = columnList_->currentIndex();
    assert(index >= 0 && size_t(index) < columns_.size());
    return columns_[size_t(index)];
}

query::SqlCondition TBulkChangeDialog::value() const
{
    return query::bulkValueExpression(columns_, column(), text::toGbk(valueField_->text()));
}

void TBulkChangeDialog::check()
{
    QString problem;
    if (rows_ == 0) {
        problem = QStringLiteral("没有要修改的行");
    } else {
        try {
            value();
        } catch (const query::EQueryInput &) {
            problem = dataset::failureText(std::current_exception());
        }
    }
    problem_->setText(problem);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

} // namespace torvik::dbwindow
