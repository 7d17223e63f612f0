#include "dbwindow/DBCUnitWin.h"

#include "dataset/DataSource.h"
#include "dataset/SqliteDB.h"
#include "dataset/SqliteTable.h"
#include "dataset/WriteHistory.h"
#include "dbwindow/DatabaseFileCheck.h"
#include "dbwindow/DbGrid.h"
#include "dbwindow/DbNavigator.h"
#include "dbwindow/GamePages.h"
#include "dbwindow/GameVocabulary.h"
#include "dbwindow/RowCount.h"
#include "dataset/PosFunction.h"
#include "text/Gbk.h"
#include "ui/ErrorReport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include <cassert>
#include <random>
#include <string>
#include <vector>

namespace torvik::dbwindow {

TFrmDBMain::TFrmDBMain(QWidget *parent) : QMdiSubWindow(parent)
{
    setObjectName(QStringLiteral("FrmDBMain"));
    // Closing destroys the window; child windows would otherwise only hide.
    setAttribute(Qt::WA_DeleteOnClose);

    startupSql_.setObjectName(QStringLiteral("SqliteInlineSQL1"));
    startupSql_.setSQL({"PRAGMA case_sensitive_like = 1;"});

    database_.setObjectName(QStringLiteral("SqliteDB1"));
    database_.setDatabase(QStringLiteral("Ashgrove.DB"));
    database_.setDefaultExt(QStringLiteral(".DB"));
    database_.setTimeOut(5000);
    database_.setCharacterEncoding("STANDARD");
    database_.setMustExist(false);
    database_.setExecuteInlineSQL(true);
    database_.setInlineSQL(&startupSql_);
    keepWriteHistory();

    table_.setObjectName(QStringLiteral("Table"));
    table_.setConnection(&database_);
    table_.setAutoCommit(false);
    table_.setSQLiteDateFormat(true);
    table_.setMaxResults(0);
    table_.setStartResult(0);
    table_.setTypeLess(false);
    table_.setSQLCursor(true);
    table_.setReadOnly(false);
    table_.setUniDirectional(false);
    table_.setPrimaryAutoInc(false);
    // Turning back to a page shows its rows at once while nothing wrote to its table.
    table_.setKeepsReads(true);
    table_.AfterOpen = [this](dataset::TDataSet &) { tableOpened(); };

    dataSource_.setObjectName(QStringLiteral("DataSource"));
    dataSource_.setDataSet(&table_);

    saveRequest_.owner = this;

    setWidget(new QWidget);
    buildPages();
    buildGridArea();
    buildRowMenu();
    buildColumnFilters();
    buildViewCommands();
    grid_->setDataSource(&dataSource_);
    navigator_->setDataSource(&dataSource_);
    connectHandlers();
    followFile();
    resize(960, 560);

    random_.seed(std::random_device{}());
    // The name colour shows black until a monster's colour is shown.
    QPalette palette = nameColour_.colourLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    nameColour_.colourLabel->setPalette(palette);
    fillCategoryList();
}

TFrmDBMain::~TFrmDBMain()
{
    // The history ends with the window, telling no one.
    database_.WriteHistory()->setOnChange(nullptr);
    try {
        table_.Close();
    } catch (...) {
        // A destructor cannot pass the error on; it is shown instead.
        dataset::reportError(std::current_exception());
    }
}

int TFrmDBMain::currentPage() const
{
    return pages_->currentIndex();
}

void TFrmDBMain::connectHandlers()
{
    connect(pages_, &QTabWidget::currentChanged, this, ui::guarded([this](int) { pageChanged(); }));
    for (int page = 0; page < kGamePageCount; ++page)
        connect(filters_[size_t(page)].fieldNameBox, &QCheckBox::clicked, this,
                ui::guarded([this, page](bool) { toggleFieldNames(page); }));
    connect(grid_.get(), &TDbGrid::cellClicked, this, [this](int) { showCurrentSkill(); });
    // However the current row moved (keys, a search, the navigator, a post),
    // the balancing aids show that row.
    connect(&dataSource_, &dataset::TDataSource::dataEvent, this, [this](dataset::TDataEvent event, int) {
        if (event != dataset::TDataEvent::UpdateState && event != dataset::TDataEvent::LayoutChange &&
            event != dataset::TDataEvent::AllRowsRead)
            followCurrentRow();
        if (event == dataset::TDataEvent::DataSetChange || event == dataset::TDataEvent::RowsInserted ||
            event == dataset::TDataEvent::RowsRemoved)
            showRowCount(event == dataset::TDataEvent::DataSetChange);
    });
    connect(rowMenu_, &QMenu::aboutToShow, this, ui::guarded(this, &TFrmDBMain::prepareRowMenu));
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_.get(), &QWidget::customContextMenuRequested, this,
            ui::guarded([this](const QPoint &at) { rowMenu_->popup(grid_->viewport()->mapToGlobal(at)); }));
    connectSearchHandlers();
    connectRowCommands();
    connectBalancingAids();
}

void TFrmDBMain::fillCategoryList()
{
    QComboBox *list = filters_[ItemsPage].categoryList;
    list->clear();
    list->addItem(QStringLiteral("无"), QStringLiteral("nil"));
    for (const TItemCheck &item : StdModeList)
        list->addItem(categoryEntryText(item), categoryEntryValue(item));
    list->setCurrentIndex(0);
}

void TFrmDBMain::openDatabase(const QString &path)
{
    database_.setDatabase(path);
    // A file that cannot be a database is said to be one, not taken for an
    // enciphered file whose password the user would be asked for in vain.
    if (cannotBeDatabaseFile(path)) {
        ui::modalUi().message({this, QStringLiteral("打开数据库"), QStringLiteral("不是有效的数据库文件"),
                               ui::MessageIcon::Error, ui::MessageButtons::Ok});
        close();
        return;
    }
    QString password;
    QString prompt = QStringLiteral("输入数据库密码:");
    for (;;) {
        database_.Open();
        if (!password.isEmpty())
            database_.SetKey(text::toGbk(password));
        if (!database_.NotADatabase())
            break;
        password.clear();
        QString entered;
        if (!ui::modalUi().password({this, QStringLiteral("打开加密的数据库"), prompt, password}, entered)) {
            close();
            return;
        }
        password = entered;
        // Asked again, the user learns the last one was wrong.
        prompt = QStringLiteral("密码错误，请重新输入数据库密码:");
        database_.Close();
    }
    enciphered_ = !password.isEmpty();
    database_.CreateFunction("Pos", 2, &dataset::PosFunction);
    // The layouts of the engine's tables are read, but no rule tells an old
    // layout from a current one, so nothing is concluded and nothing upgraded.
    std::vector<std::string> columns;
    for (const char *table : {"StdItems", "Monster", "TaoistPet"})
        database_.GetColumnNames(table, columns);
    table_.setTableName("StdItems");
    table_.Open();
    showCurrentSkill();
    fileWatch_.start();
}

void TFrmDBMain::pageChanged()
{
    table_.Close();
    table_.setFilter({});
    table_.setFiltered(false);
    resetColumnView();
    const int page = currentPage();
    if (page < 0 || page >= kGamePageCount)
        return;
    table_.setTableName(gamePages()[size_t(page)].tableName);
    // The filter the page's controls showed is gone with the reopen.
    clearSearchControls(page);
    table_.Open();
}

// Every page shows what its box says: ticked, the field names; unticked, the
// labels. The skills and inner-demon pages start unticked, so their labels
// show by default and the box agrees with the titles.
void TFrmDBMain::tableOpened()
{
    showColumnView();
    const int page = currentPage();
    if (page < 0 || page >= kGamePageCount || filters_[size_t(page)].fieldNameBox->isChecked())
        return;
    showColumnLabels(page);
}

void TFrmDBMain::toggleFieldNames(int page)
{
    assert(page >= 0 && page < kGamePageCount);
    if (filters_[size_t(page)].fieldNameBox->isChecked()) {
        dataset::TFields &fields = table_.Fields();
        for (int i = 0; i < fields.Count(); ++i)
            fields[i]->setDisplayLabel({});
    } else {
        showColumnLabels(currentPage());
    }
}

void TFrmDBMain::showColumnLabels(int page)
{
    if (!table_.Active())
        return;
    const auto labels = columnLabelsOfPage(page);
    dataset::TFields &fields = table_.Fields();
    for (int i = 0; i < fields.Count() && size_t(i) < labels.size(); ++i)
        fields[i]->setDisplayLabel(text::toGbk(QString::fromUtf16(labels[size_t(i)])));
}

void TFrmDBMain::showRowCount(bool opened)
{
    if (!table_.Active()) {
        rowCountLabel_->clear();
        return;
    }
    const int shown = table_.RecordCount();
    const bool narrowed = table_.View().narrowed() || (table_.Filtered() && !table_.Filter().empty());
    if (opened)
        view_.counts().opened(database_, table_.TableName(), shown, narrowed);
    rowCountLabel_->setText(view_.counts().text(shown, narrowed));
}

void TFrmDBMain::prepareRowMenu()
{
    // A sort or a filter shows the rows in an order, or a part of them, that
    // renumbering and clearing would not go by.
    const bool unfiltered = !view_.narrowed() && !view_.sorted() && table_.Filter().empty();
    renumberAction_->setVisible(table_.TableName() == "StdItems" && unfiltered);
    clearTableAction_->setEnabled(unfiltered);
    const bool anySelected = grid_->HasSelectedRows();
    copyRowsAction_->setEnabled(anySelected);
    deleteRowsAction_->setEnabled(anySelected);
}

void TFrmDBMain::showCurrentSkill()
{
    if (currentPage() != SkillsPage)
        return;
    // Every read comes before the first write, so a failing read leaves all
    // inputs of the power test as they were; this handler reports nothing.
    try {
        const QString name = text::fromGbk(table_.FieldByName("MagName")->AsString());
        const int power = table_.FieldByName("Power")->AsInteger();
        const int maxPower = table_.FieldByName("MaxPower")->AsInteger();
        const int defPower = table_.FieldByName("DefPower")->AsInteger();
        const int defMaxPower = table_.FieldByName("DefMaxPower")->AsInteger();
        powerTest_.EditMagicName->setText(name);
        powerTest_.EditPower->setValue(power);
        powerTest_.EditMaxPower->setValue(maxPower);
        powerTest_.EditDefPower->setValue(defPower);
        powerTest_.EditDefMaxPower->setValue(defMaxPower);
    } catch (...) {
    }
}

void TFrmDBMain::postPendingEdit()
{
    if (table_.Active())
        table_.CheckBrowseMode();
}

bool TFrmDBMain::mayClose()
{
    try {
        postPendingEdit();
    } catch (...) {
        dataset::reportError(std::current_exception());
        return false;
    }
    return true;
}

void TFrmDBMain::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

} // namespace torvik::dbwindow
