#pragma once

// The five game pages of the database window, described once: which table
// each shows, its column labels, and the filter group heading it. The window
// builds every page's controls from this table and looks a page's table and
// search up here instead of in per-page code.

#include "dbwindow/FilterGroup.h"
#include "dbwindow/SearchFilter.h"

#include <array>
#include <span>

namespace torvik::dbwindow {

// The page index, in tab order.
enum GamePage : int { ItemsPage, MonstersPage, SkillsPage, InnerDemonsPage, PetsPage, kGamePageCount };

// What a page holds under its filter group.
enum class PageAid {
    None,
    NameColour, // the monsters' name-colour slider
    PowerTest,  // the skills' power test
    Adjustment, // the inner demons' empty "数据调整" group
};

struct GamePageSpec {
    const char *pageName;    // the page's object name
    const char16_t *caption; // the tab's text
    const char *tableName;
    std::span<const char16_t *const> labels; // column titles while field names are hidden
    FilterGroupSpec filter;
    // The columns the name search compares; null: the page does not search.
    const NameSearchColumns *nameColumns = nullptr;
    const char16_t *nameToolTip = nullptr;
    const char16_t *categoryToolTip = nullptr;
    PageAid aid = PageAid::None;

    bool searches() const { return nameColumns != nullptr; }
    // Only the items page filters by category.
    bool filtersByCategory() const { return filter.nameField && filter.searchEnabled && filter.categoryEnabled; }
};

const std::array<GamePageSpec, kGamePageCount> &gamePages();

// The label list of a page (0 items ... 4 pets); an empty span for any other index.
std::span<const char16_t *const> columnLabelsOfPage(int page);

} // namespace torvik::dbwindow
