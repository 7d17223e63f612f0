// The database window's filters: the items page's category list and the name
// searches of the pages that search (items, monsters, skills).

#include "dbwindow/DBCUnitWin.h"

#include "dataset/SqliteTable.h"
#include "dbwindow/SearchFilter.h"
#include "dbwindow/SearchableText.h"
#include "dbwindow/GamePages.h"
#include "text/Gbk.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cassert>

namespace torvik::dbwindow {

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

void TFrmDBMain::connectSearchHandlers()
{
    // activated: only the user's pick runs the handler, not the list being
    // filled or reset by a page change.
    connect(filters_[ItemsPage].categoryList, &QComboBox::activated, this,
            ui::guarded(this, &TFrmDBMain::filterByCategory));
    for (int page = 0; page < kGamePageCount; ++page) {
        if (!gamePages()[size_t(page)].searches())
            continue;
        const FilterGroup &filter = filters_[size_t(page)];
        connect(filter.searchButton, &QPushButton::clicked, this, ui::guarded([this, page](bool) { searchByName(page); }));
        // The field emits returnPressed for Enter and still lets the key go on.
        connect(filter.nameField, &QLineEdit::returnPressed, this,
                ui::guarded([this, page] { nameKeyPressed(page, Qt::Key_Return); }));
    }
}

void TFrmDBMain::applyFilter(query::SqlCondition filter)
{
    query::SqlCondition before = view_.pageFilter();
    view_.setPageFilter(std::move(filter));
    try {
        reopenView(false); // with the column filters and the sort
    } catch (...) {
        // The rows stay those of the filter before, and so does the view.
        view_.setPageFilter(std::move(before));
        throw;
    }
}

void TFrmDBMain::filterByCategory(int index)
{
    const QComboBox *list = filters_[ItemsPage].categoryList;
    if (index < 0 || index >= list->count())
        return;
    if (index == 0)
        applyFilter({});
    else
        applyFilter(categoryFilter(text::toGbk(list->itemData(index).toString())));
}

void TFrmDBMain::searchByName(int page)
{
    assert(page >= 0 && page < kGamePageCount && gamePages()[size_t(page)].searches());
    const FilterGroup &filter = filters_[size_t(page)];
    const QString typed = filter.nameField->text(); // as typed, not trimmed
    if (typed.isEmpty()) {
        filter.nameField->setFocus();
        applyFilter({});
        return;
    }
    applyFilter(
        nameSearchFilter(*gamePages()[size_t(page)].nameColumns, searchableGbk(typed), filter.exactBox->isChecked()));
}

void TFrmDBMain::nameKeyPressed(int page, int key)
{
    if (isEnter(key))
        searchByName(page);
}

} // namespace torvik::dbwindow
