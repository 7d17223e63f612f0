/*
 * Keeps one filter field per grid column placed over its header section and turns typing into
 * requests to apply the filters. The header's resize, move, count and geometry signals, the
 * horizontal scroll bar and the row's own resizes all call placeFields(). Typing restarts a
 * single-shot pause timer whose timeout asks for an apply with entered false; Enter stops the
 * timer and asks at once with entered true. The kProblemProperty flag on a field marks a filter
 * problem, and clearProblems() undoes only the flagged fields.
 */
#include "dbwindow/ColumnFilterRow.h"

#include "text/Gbk.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>

#include <cassert>

namespace torvik::dbwindow {

namespace {

const QString kFieldHelp = QStringLiteral("数字、>N、>=N、<N、<=N、<>N、A~B、=文本、NULL、!NULL，其他文本为包含；"
                                          "回车或停顿片刻后生效，清空即取消");
const char *const kProblemProperty = "filterProblem";
const QString kProblemFrame = QStringLiteral("QLineEdit { border: 2px solid #d00000; }");

} // namespace

ColumnFilterRow::ColumnFilterRow(QHeaderView *titles, QScrollBar *scrollBar, QWidget *parent)
    : QWidget(parent), titles_(titles)
{
    assert(titles && scrollBar);
    setObjectName(QStringLiteral("ColumnFilterRow"));
    // The row's preferred height is one line edit's default height, read from a temporary field.
    fieldHeight_ = QLineEdit().sizeHint().height();
    pause_.setSingleShot(true);
    pause_.setInterval(kPauseMs);
    connect(&pause_, &QTimer::timeout, this, [this] { emit applyRequested(false); });
    connect(titles, &QHeaderView::sectionResized, this, &ColumnFilterRow::placeFields);
    connect(titles, &QHeaderView::sectionMoved, this, &ColumnFilterRow::placeFields);
    connect(titles, &QHeaderView::sectionCountChanged, this, &ColumnFilterRow::placeFields);
    connect(titles, &QHeaderView::geometriesChanged, this, &ColumnFilterRow::placeFields);
    // Connected after the view's own handling, so the titles have moved already.
    connect(scrollBar, &QScrollBar::valueChanged, this, &ColumnFilterRow::placeFields);
}

void ColumnFilterRow::setColumns(const std::vector<std::string> &fieldNames)
{
    // Same names keep the current fields, with their text, focus and problem marks.
    if (fieldNames == names_)
        return;
    // A pending pause would otherwise ask to apply filters for fields that are about to be
    // deleted.
    pause_.stop();
    for (QLineEdit *field : fields_)
        delete field; // a child widget: deleting it takes it from the row
    fields_.clear();
    names_ = fieldNames;
    for (const std::string &name : names_) {
        auto *field = new QLineEdit(this);
        // The field's name comes from the GBK field name, so a column can be found as
        // "ColumnFilter_" + name.
        field->setObjectName(QStringLiteral("ColumnFilter_") + text::fromGbk(name));
        field->setPlaceholderText(QStringLiteral("筛选"));
        field->setToolTip(kFieldHelp);
        field->setClearButtonEnabled(true);
        connect(field, &QLineEdit::textChanged, this, &ColumnFilterRow::edited);
        connect(field, &QLineEdit::returnPressed, this, &ColumnFilterRow::entered);
        fields_.push_back(field);
    }
    // New fields have no geometry until placed over their sections.
    placeFields();
}

QString ColumnFilterRow::typed(int column) const
{
    assert(column >= 0 && size_t(column) < fields_.size());
    return fields_[size_t(column)]->text();
}

void ColumnFilterRow::clear()
{
    for (QLineEdit *field : fields_) {
        // With the signals blocked, clearing does not run edited(), so no pause starts and no
        // apply is asked for.
        const QSignalBlocker quiet(field);
        field->clear();
    }
    pause_.stop();
    clearProblems();
}

void ColumnFilterRow::markProblem(int column, const QString &reason)
{
    assert(column >= 0 && size_t(column) < fields_.size());
    QLineEdit *field = fields_[size_t(column)];
    // The property is the mark that hasProblem() and clearProblems() test; the frame and the
    // tooltip only show it.
    field->setProperty(kProblemProperty, true);
    field->setStyleSheet(kProblemFrame);
    field->setToolTip(reason);
    // Said at once where the user types, without taking the keyboard away.
    if (field->isVisible())
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), reason, field);
}

void ColumnFilterRow::clearProblems()
{
    for (QLineEdit *field : fields_) {
        // Fields never marked keep any style they have and their help tooltip.
        if (!field->property(kProblemProperty).toBool())
            continue;
        field->setProperty(kProblemProperty, false);
        field->setStyleSheet({});
        field->setToolTip(kFieldHelp);
    }
}

bool ColumnFilterRow::hasProblem(int column) const
{
    assert(column >= 0 && size_t(column) < fields_.size());
    return fields_[size_t(column)]->property(kProblemProperty).toBool();
}

QSize ColumnFilterRow::sizeHint() const
{
    // The width is the header's full section length and the height is one field's.
    return {titles_->length(), fieldHeight_};
}

void ColumnFilterRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Fields take the row's height, so a resize must place them again.
    placeFields();
}

void ColumnFilterRow::edited()
{
    pause_.start(); // restarts: the pause counts from the last edit
}

void ColumnFilterRow::entered()
{
    // Stopping the timer keeps a pending pause from sending a second request after this one.
    pause_.stop();
    emit applyRequested(true);
}

void ColumnFilterRow::placeFields()
{
    const int height = this->height();
    for (size_t i = 0; i < fields_.size(); ++i) {
        QLineEdit *field = fields_[i];
        const int column = int(i);
        // Field i follows logical section i; a column the header lacks or hides gets its field
        // hidden.
        if (column >= titles_->count() || titles_->isSectionHidden(column)) {
            field->hide();
            continue;
        }
        // The section's viewport position already allows for scrolling and moved sections, so the
        // field stays over its title.
        field->setGeometry(titles_->sectionViewportPosition(column), 0, titles_->sectionSize(column), height);
        field->show();
    }
}

} // namespace torvik::dbwindow
