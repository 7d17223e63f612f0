/*
 * Builds the filter group box that heads a page from a FilterGroupSpec. The field-name check box
 * is always made; the search controls are made only when the spec names a name field, and go into
 * two clusters inside a wrapping layout. Each widget is created with the group as its parent and
 * named from the spec. The returned FilterGroup holds plain pointers, and those the spec did not
 * ask for stay null.
 */
#include "dbwindow/FilterGroup.h"

#include "dbwindow/WrapLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <initializer_list>

namespace torvik::dbwindow {

namespace {

// Lets a widget be created and named in one expression, which keeps each control's creation on one
// line below.
template <class W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Controls that belong together (a label and its field) stay on one line.
QWidget *keptTogether(QWidget *parent, std::initializer_list<QWidget *> controls)
{
    // Zero margins let the nested line sit flush inside the wrapping layout instead of adding its
    // own padding around each cluster; adding a control to the line moves it into the cluster.
    auto *cluster = new QWidget(parent);
    auto *line = new QHBoxLayout(cluster);
    line->setContentsMargins(0, 0, 0, 0);
    for (QWidget *control : controls)
        line->addWidget(control);
    return cluster;
}

} // namespace

FilterGroup makeFilterGroup(QWidget *page, const FilterGroupSpec &spec)
{
    FilterGroup g;
    g.group = new QGroupBox(QStringLiteral("显示过滤"), page);
    // A narrow window puts the search and the category list on lines of
    // their own rather than squeezing the controls onto each other.
    auto *row = new WrapLayout(g.group);

    g.fieldNameBox = named(new QCheckBox(QStringLiteral("显示数据库字段名"), g.group), spec.fieldNameBox);
    g.fieldNameBox->setToolTip(QStringLiteral("显示数据库中各字段的名称。"));
    g.fieldNameBox->setChecked(spec.fieldNameBoxChecked);
    row->addWidget(g.fieldNameBox);

    // Without a name field the group holds only the check box, and every other pointer in the
    // result stays null.
    if (spec.nameField) {
        g.nameLabel = new QLabel(QString::fromUtf16(spec.nameLabelText), g.group);
        // The label names are optional in the spec; a null one leaves the label unnamed.
        if (spec.nameLabel)
            g.nameLabel->setObjectName(QLatin1String(spec.nameLabel));
        g.nameField = named(new QLineEdit(g.group), spec.nameField);
        g.nameField->setMinimumWidth(140);
        // The buddy ties the label to its field, so the label hands focus to the field.
        g.nameLabel->setBuddy(g.nameField);
        g.exactBox = named(new QCheckBox(QStringLiteral("精确查找"), g.group), spec.exactBox);
        g.exactBox->setToolTip(QStringLiteral("查找必须完全匹配物品名称的数据库记录。"));
        g.searchButton = named(new QPushButton(QStringLiteral("查找(&F)"), g.group), spec.searchButton);
        g.categoryLabel = new QLabel(QStringLiteral("分类编号:"), g.group);
        if (spec.categoryLabel)
            g.categoryLabel->setObjectName(QLatin1String(spec.categoryLabel));
        g.categoryList = named(new QComboBox(g.group), spec.categoryList);
        g.categoryList->setEditable(false); // pick only
        g.categoryList->setMinimumWidth(200);
        g.categoryLabel->setBuddy(g.categoryList);

        row->addWidget(keptTogether(g.group, {g.nameLabel, g.nameField, g.exactBox, g.searchButton}));
        row->addWidget(keptTogether(g.group, {g.categoryLabel, g.categoryList}));
        // All six search controls follow searchEnabled alone; the category pair gets the stricter
        // rule just below.
        for (QWidget *w : {static_cast<QWidget *>(g.nameLabel), static_cast<QWidget *>(g.nameField),
                           static_cast<QWidget *>(g.exactBox), static_cast<QWidget *>(g.searchButton),
                           static_cast<QWidget *>(g.categoryLabel), static_cast<QWidget *>(g.categoryList)})
            w->setEnabled(spec.searchEnabled);
        // The category pair needs both flags. The monsters page has searchEnabled true and
        // categoryEnabled false, so its name search works but its category list stays disabled.
        g.categoryLabel->setEnabled(spec.searchEnabled && spec.categoryEnabled);
        g.categoryList->setEnabled(spec.searchEnabled && spec.categoryEnabled);
    }
    return g;
}

} // namespace torvik::dbwindow
