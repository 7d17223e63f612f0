/*
 * Describes the database window's five game pages once and hands out that description. gamePages
 * builds its array on the first call and returns the same static array on every later call, in the
 * tab order of GamePage. columnLabelsOfPage reads a page's labels out of that array after a bounds
 * check.
 */
#include "dbwindow/GamePages.h"

#include "dbwindow/GameVocabulary.h"

namespace torvik::dbwindow {

const std::array<GamePageSpec, kGamePageCount> &gamePages()
{
    // Each filter initializer fills FilterGroupSpec's fields in order. The items page leaves out
    // the last two, so both enabled flags stay true. The inner-demon page passes false and then
    // true, which disables all of its controls. The pets page sets only its field-name box, so it
    // has no search controls, and with no nameColumns it does not search.
    static const std::array<GamePageSpec, kGamePageCount> pages{{
        {.pageName = "TabSheet1",
         .caption = u"物品",
         .tableName = "StdItems",
         .labels = StdItemsLabels,
         .filter = {"RzCheckBox1", true, "RzLabel1", "RzEdit1", u"物品名称:", "CheckBox2", "RzButton1", "RzLabel2",
                    "RzComboBox1"},
         .nameColumns = &kItemNameColumns,
         .nameToolTip = u"过滤显示指定的物品数据，输入物品名称后，单击查找按钮，支持模糊查找。",
         .categoryToolTip = u"过滤显示指定类型的物品数据。"},
        {.pageName = "TabSheet2",
         .caption = u"怪物",
         .tableName = "Monster",
         .labels = MonsterLabels,
         .filter = {"RzCheckBox2", true, "RzLabel3", "RzEdit2", u"怪物名称:", "CheckBox4", "RzButton4", "RzLabel4",
                    "RzComboBox2", true, false},
         .nameColumns = &kMonsterNameColumns,
         .aid = PageAid::NameColour},
        {.pageName = "TabSheet3",
         .caption = u"技能",
         .tableName = "Magic",
         .labels = MagicLabels,
         .filter = {"RzCheckBox3", false, "RzLabel6", "RzEdit4", u"技能名称:", "CheckBox6", "RzButton5", "RzLabel7",
                    "RzComboBox3", true, false},
         .nameColumns = &kSkillNameColumns,
         .aid = PageAid::PowerTest},
        // The search controls are laid out but never in use.
        {.pageName = "TabSheet4",
         .caption = u"心魔",
         .tableName = "Evil",
         .labels = EvilLabels,
         .filter = {"RzCheckBox4", false, "RzLabel5", "RzEdit3", u"Lable:", "CheckBox8", "RzButton8", "RzLabel8",
                    "RzComboBox4", false, true},
         .aid = PageAid::Adjustment},
        {.pageName = "TabSheet6",
         .caption = u"道士宝宝",
         .tableName = "TaoistPet",
         .labels = TaoistPetLabels,
         .filter = {.fieldNameBox = "RzCheckBox7", .fieldNameBoxChecked = false}},
    }};
    return pages;
}

std::span<const char16_t *const> columnLabelsOfPage(int page)
{
    // Any index outside the five pages gets an empty span rather than reading past the array.
    if (page < 0 || page >= kGamePageCount)
        return {};
    return gamePages()[size_t(page)].labels;
}

} // namespace torvik::dbwindow
