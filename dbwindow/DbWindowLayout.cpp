// The controls of the database window: the five pages with their filter
// groups and balancing aids, the grid with its navigator, and the grid's
// popup menu.

#include "dbwindow/DBCUnitWin.h"
#include "dbwindow/DbGrid.h"
#include "dbwindow/DbNavigator.h"
#include "dbwindow/FilterGroup.h"
#include "dbwindow/GamePages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>

namespace torvik::dbwindow {

namespace {

QWidget *addPage(QTabWidget *pages, const char *name, const QString &caption)
{
    auto *page = new QWidget(pages);
    page->setObjectName(QLatin1String(name));
    pages->addTab(page, caption);
    return page;
}

// The page's groups from the top down (a null one left out); the rest of the
// page stays empty.
void stackOnPage(QWidget *page, std::initializer_list<QWidget *> groups)
{
    auto *layout = new QVBoxLayout(page);
    for (QWidget *group : groups)
        if (group)
            layout->addWidget(group);
    layout->addStretch(1);
}

// A tab widget is as tall as its tallest page; the grid gets the room that
// the current page does not need at the tab widget's width (a narrow window
// puts the search controls on more lines). A page not shown yet has no width
// of its own: the tab widget's inner width stands for it.
void fitPageControlToCurrentPage(QTabWidget *pages)
{
    const QWidget *page = pages->currentWidget();
    if (!page)
        return;
    const int frame = 2 * pages->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, pages);
    const int width = pages->width() - frame;
    const int height = page->hasHeightForWidth() && width > 0 ? page->heightForWidth(width) : page->sizeHint().height();
    pages->setFixedHeight(pages->tabBar()->sizeHint().height() + height + frame + 2);
}

// Fits the tab widget again when its width changes.
class PageWidthWatch : public QObject {
public:
    explicit PageWidthWatch(QTabWidget *pages) : QObject(pages), pages_(pages) { pages->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == pages_) {
            const auto *resize = static_cast<QResizeEvent *>(event);
            if (resize->size().width() != resize->oldSize().width())
                fitPageControlToCurrentPage(pages_);
        }
        return false;
    }

private:
    QTabWidget *pages_;
};

} // namespace

void TFrmDBMain::buildPages()
{
    pages_ = new QTabWidget(widget());
    pages_->setObjectName(QStringLiteral("RzPageControl1"));
    pages_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    for (int index = 0; index < kGamePageCount; ++index) {
        const GamePageSpec &spec = gamePages()[size_t(index)];
        QWidget *page = addPage(pages_, spec.pageName, QString::fromUtf16(spec.caption));
        const FilterGroup &filter = filters_[size_t(index)] = makeFilterGroup(page, spec.filter);
        if (spec.nameToolTip)
            filter.nameField->setToolTip(QString::fromUtf16(spec.nameToolTip));
        if (spec.filtersByCategory()) {
            if (spec.categoryToolTip)
                filter.categoryList->setToolTip(QString::fromUtf16(spec.categoryToolTip));
            filter.categoryList->setMaxVisibleItems(20);
            // Styles that drop the whole list over the box (Fusion) ignore
            // the limit; a list popup keeps it.
            filter.categoryList->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        }
        stackOnPage(page, {filter.group, buildPageAid(spec.aid, page)});
    }

    pages_->setCurrentIndex(0);
    fitPageControlToCurrentPage(pages_);
    new PageWidthWatch(pages_); // owned by the tab widget
    connect(pages_, &QTabWidget::currentChanged, pages_, [pages = pages_](int) { fitPageControlToCurrentPage(pages); });
}

QWidget *TFrmDBMain::buildPageAid(PageAid aid, QWidget *page)
{
    switch (aid) {
    case PageAid::None: return nullptr;
    case PageAid::NameColour: nameColour_ = makeNameColourPreview(page); return nameColour_.panel;
    case PageAid::PowerTest: powerTest_ = makePowerTestGroup(page); return powerTest_.group;
    case PageAid::Adjustment:
        adjustmentGroup_ = new QGroupBox(QStringLiteral("数据调整"), page);
        adjustmentGroup_->setObjectName(QStringLiteral("RzGroupBox6"));
        adjustmentGroup_->setMinimumHeight(40);
        return adjustmentGroup_;
    }
    return nullptr;
}

void TFrmDBMain::buildGridArea()
{
    grid_ = std::make_unique<TDbGrid>(widget());
    grid_->setObjectName(QStringLiteral("RzDBGrid1"));
    navigator_ = std::make_unique<TDbNavigator>(widget());
    navigator_->setObjectName(QStringLiteral("DBNavigator"));

    auto *layout = new QVBoxLayout(widget());
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(pages_);
    layout->addWidget(grid_.get(), 1);
    rowCountLabel_ = new QLabel(widget());
    rowCountLabel_->setObjectName(QStringLiteral("RowCountLabel"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(navigator_.get());
    bottom->addStretch(1);
    bottom->addWidget(rowCountLabel_);
    layout->addLayout(bottom);
}

void TFrmDBMain::buildRowMenu()
{
    rowMenu_ = new QMenu(this);
    rowMenu_->setObjectName(QStringLiteral("pm1"));
    auto item = [this](const char *name, const QString &caption) {
        QAction *action = rowMenu_->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    auto separator = [this](const char *name) { rowMenu_->addSeparator()->setObjectName(QLatin1String(name)); };
    copyRowsAction_ = item("N1", QStringLiteral("复制选择行数据到剪贴板"));
    separator("N6");
    deleteRowsAction_ = item("N4", QStringLiteral("删除选择行数据"));
    clearTableAction_ = item("N5", QStringLiteral("清空所有数据"));
    separator("N3");
    renumberAction_ = item("N2", QStringLiteral("所有物品重新排序"));
    separator("BulkChangeSeparator");
    bulkChangeAction_ = item("BulkChange", QStringLiteral("批量修改"));
}

} // namespace torvik::dbwindow
