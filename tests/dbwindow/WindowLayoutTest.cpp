// The window's layout as the user resizes it: the search controls of every
// page stay whole and apart in a narrow window, and column widths set by
// dragging a title's divider survive showing another page and coming back.

#include "tests/dbwindow/DbWindowTestSupport.h"

#include "dataset/SqliteTable.h"
#include "dbwindow/DbGrid.h"
#include "tests/support/NamedChild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace torvik::dbwindow::testing {
namespace {

class WindowLayoutTest : public DbWindowTest {
protected:
    void SetUp() override { openWindow(scratch.copyFixture(QStringLiteral("game-plain.db"))); }

    // The shown search controls of the current page, with their places in
    // the window.
    QList<std::pair<QWidget *, QRect>> searchControls() const
    {
        QList<std::pair<QWidget *, QRect>> out;
        QWidget *page = test::child<QTabWidget>(*window, "RzPageControl1")->currentWidget();
        const auto *group = page->findChild<QGroupBox *>();
        for (QWidget *w : group->findChildren<QWidget *>()) {
            if (!w->isVisible() || !(qobject_cast<QCheckBox *>(w) || qobject_cast<QLabel *>(w) || qobject_cast<QLineEdit *>(w)
                                     || qobject_cast<QPushButton *>(w) || qobject_cast<QComboBox *>(w)))
                continue;
            if (qobject_cast<QLineEdit *>(w) && qobject_cast<QComboBox *>(w->parentWidget()))
                continue; // a combo's own line
            out.append({w, QRect(w->mapTo(window, QPoint(0, 0)), w->size())});
        }
        return out;
    }
};

TEST_F(WindowLayoutTest, SearchControlsStayWholeAndApartInANarrowWindow)
{
    // Nothing on any page holds the window wider.
    EXPECT_LE(window->minimumSizeHint().width(), 640);
    for (const int width : {640, 1000}) {
        window->resize(width, 700);
        QCoreApplication::processEvents();
        for (int page = 0; page < test::child<QTabWidget>(*window, "RzPageControl1")->count(); ++page) {
            choosePage(*window, page);
            QCoreApplication::processEvents();
            SCOPED_TRACE(::testing::Message() << "width " << width << ", page " << page);
            const auto controls = searchControls();
            ASSERT_FALSE(controls.isEmpty());
            const QRect inside = window->widget()->geometry();
            const QRect pageArea(test::child<QTabWidget>(*window, "RzPageControl1")->mapTo(window, QPoint(0, 0)), test::child<QTabWidget>(*window, "RzPageControl1")->size());
            for (qsizetype i = 0; i < controls.size(); ++i) {
                const auto &[w, place] = controls[i];
                EXPECT_TRUE(inside.contains(place)) << w->objectName().toStdString() << " leaves the window";
                EXPECT_TRUE(pageArea.contains(place)) << w->objectName().toStdString() << " leaves its page";
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
                for (qsizetype j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE(place.intersects(controls[j].second))
                        << w->objectName().toStdString() << " overlaps " << controls[j].first->objectName().toStdString();
            }
            // The grid keeps room for a few rows below the page.
            const QHeaderView *rows = window->grid()->verticalHeader();
            EXPECT_GE(window->grid()->viewport()->height(), 4 * rows->defaultSectionSize());
        }
    }
    // Wide, the item page's controls share one line.
    choosePage(*window, 0);
    QCoreApplication::processEvents();
    const auto rowOf = [this](QWidget *w) {
        const int top = w->mapTo(window, QPoint(0, 0)).y();
        return std::pair{top, top + w->height()};
    };
    const int line = test::child<QLineEdit>(*window, "RzEdit1")->mapTo(window, test::child<QLineEdit>(*window, "RzEdit1")->rect().center()).y();
    for (QWidget *w : {static_cast<QWidget *>(test::child<QComboBox>(*window, "RzComboBox1")), static_cast<QWidget *>(test::child<QCheckBox>(*window, "RzCheckBox1"))}) {
        const auto [top, bottom] = rowOf(w);
        EXPECT_TRUE(top <= line && line < bottom) << w->objectName().toStdString();
    }
}

// A drag on the divider right of a title, as the user does it.
void dragDivider(QHeaderView *header, int column, int by)
{
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    const int y = header->height() / 2;
    QWidget *viewport = header->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(x, y));
    QTest::mouseMove(viewport, QPoint(x + by / 2, y));
    QTest::mouseMove(viewport, QPoint(x + by, y));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(x + by, y));
}

TEST_F(WindowLayoutTest, ColumnWidthsSetByHandOutlastAnotherPage)
{
    QHeaderView *header = window->grid()->horizontalHeader();
    const int computedName = header->sectionSize(1);
    const int computedPrice = header->sectionSize(5);
    dragDivider(header, 1, 60);
    ASSERT_EQ(header->sectionSize(1), computedName + 60);

    choosePage(*window, 1); // monsters: their own widths
    QCoreApplication::processEvents();
    ASSERT_EQ(window->table()->TableName(), "Monster");
    const int monsterName = header->sectionSize(1);
    EXPECT_NE(monsterName, computedName + 60);
    dragDivider(header, 1, 30);

    choosePage(*window, 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(window->table()->TableName(), "StdItems");
    EXPECT_EQ(header->sectionSize(1), computedName + 60);
    EXPECT_EQ(header->sectionSize(5), computedPrice);

    // The titles change with the field-name box: the width the user gave stays.
    QTest::mouseClick(test::child<QCheckBox>(*window, "RzCheckBox1"), Qt::LeftButton, {}, QPoint(6, test::child<QCheckBox>(*window, "RzCheckBox1")->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(header->sectionSize(1), computedName + 60);

    choosePage(*window, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(header->sectionSize(1), monsterName + 30);
}

} // namespace
} // namespace torvik::dbwindow::testing
