// The export wizard, the import dialog and the two commands, worked as a game
// master works them: clicks on the shown dialogs, then the file or the
// database read back on its own.

#include "dataset/DataSource.h"
#include "dataset/Errors.h"
#include "exchange/ExchangeCommands.h"
#include "exchange/GuideUnit.h"
#include "exchange/ImportGridsUnit.h"
#include "exchange/RadioGroup.h"
#include "exchange/SeparatorEdit.h"
#include "exchange/TableExport.h"
#include "dataset/WriteHistory.h"
#include "tests/exchange/SheetTestSupport.h"
#include "tests/support/FileImage.h"
#include "tests/dataset/DatasetTestSupport.h"
#include "tests/support/OpenAsEditor.h"
#include "tests/support/ScriptedModalUi.h"
#include "tests/support/TypeText.h"
#include "text/Gbk.h"
#include "ui/ProgressPane.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include "exchange/LinesEdit.h"
#include "tests/support/NamedChild.h"
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace torvik;
using namespace torvik::exchange;
using test::queryValue;
using test::ScriptedModalUi;

namespace {

// Base class that runs test::ensureGuiApplication() in its constructor. Bases are built before
// members, so a derived struct's widgets are created only after the application exists.
struct Gui {
    Gui() { test::ensureGuiApplication(); }
};

// What a database window hands to the commands: its table on a file, the
// data source of its grid, its save dialog and the main window's pane.
struct WindowParts : Gui {
    // Opens the named table of the database at path as an editor through db and table, then makes
    // the table the data source's dataset. Tests later check that the source points at the table
    // again after a command has run.
    explicit WindowParts(const QString &path, const std::string &name = "StdItems")
    {
        test::openAsEditor(db, table, path, name);
        source.setDataSet(&table);
    }
    // Builds the ExchangeWindow that the commands take, with the field count read from the table
    // at this call. In the workbook test, selected holds bookmarks: {3, 1} picks rowids 4 and 2,
    // in that order.
    ExchangeWindow window(std::vector<int32_t> selected = {})
    {
        return {&owner, &table, &source, table.FieldCount(), std::move(selected), &dlgSave, &pane};
    }
    // The parent of db, table, source and pane. It is declared first so it exists when they are
    // constructed with it, and it is destroyed after them.
    QWidget owner;
    dataset::TSqliteDB db{&owner};
    dataset::TSqliteTable table{&owner};
    dataset::TDataSource source{&owner};
    // Passed as the window's save-dialog request.
    ui::FileRequest dlgSave;
    // After each command the tests expect this pane hidden, with partsComplete equal to
    // totalParts.
    ui::ProgressPane pane{&owner};
};

// On the button's mark, at its left: a radio button takes clicks only on its
// mark and its label, and a short label leaves the middle empty.
void click(QAbstractButton *button)
{
    // Radio buttons and check boxes are clicked at x = 6, halfway down. Other buttons are clicked
    // at their centre.
    const bool marked = qobject_cast<QRadioButton *>(button) || qobject_cast<QCheckBox *>(button);
    QTest::mouseClick(button, Qt::LeftButton, {},
                      marked ? QPoint(6, button->height() / 2) : button->rect().center());
}

// Typed key by key, lines ended with the Enter key.
void typeInto(QWidget *widget, const QString &text)
{
    // "a\nb" is typed as "a", then Return, then "b". There is no Return after the last line, and
    // text without '\n' is typed as it is.
    const QStringList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(widget, Qt::Key_Return);
        test::typeText(widget, lines[i]);
    }
}

// The wizard's answer: the file type, for text the separator item (and the
// other separator's character) and the title box, then OK.
std::function<int(QDialog &)> wizard(ExportType type, int separatorItem = 0, bool titles = false,
                                     const QString &other = {})
{
    // Captured by value, because the function runs later, when the command shows the wizard
    // modally. The reference dynamic_cast throws std::bad_cast if the shown dialog is not a
    // TGuideForm.
    return [=](QDialog &dialog) {
        auto &guide = dynamic_cast<TGuideForm &>(dialog);
        click(test::child<TRadioGroup>(guide, "rg1")->button(int(type)));
        QCoreApplication::processEvents(); // the shown choices are laid out before they are clicked
        if (type == ExportType::Text) {
            click(test::child<TRadioGroup>(guide, "rg2")->button(separatorItem));
            // The other separator is typed only when given. An empty one is how the refusal test
            // leaves item 3 with no character.
            if (!other.isEmpty())
                typeInto(test::child<TSeparatorEdit>(guide, "edt1"), other);
            if (titles)
                click(test::child<QCheckBox>(guide, "chk1"));
        }
        // btn1 is the wizard's OK. The dialog's result is handed back as the modal answer.
        click(test::child<QPushButton>(guide, "btn1"));
        return dialog.result();
    };
}

// The import dialog's answer: the source item, a file chosen with btn1 (or
// text typed into the area), then "开始导入数据库".
std::function<int(QDialog &)> importing(int item, bool useOpenButton, const QString &typed = {})
{
    // item picks the source in rg2. Clicking btn1 makes a file request that takes the next
    // replyFile answer. btn2 starts the import.
    return [=](QDialog &dialog) {
        auto &form = dynamic_cast<TImportForm &>(dialog);
        click(test::child<TRadioGroup>(form, "rg2")->button(item));
        if (useOpenButton)
            click(test::child<QPushButton>(form, "btn1"));
        if (!typed.isEmpty())
            typeInto(test::child<TLinesEdit>(form, "mmo1"), typed);
        click(test::child<QPushButton>(form, "btn2"));
        return dialog.result();
    };
}

class ExchangeDialogs : public ::testing::Test {
protected:
    // Holds the copied fixture databases and every file written by a test.
    test::ScratchDir dir;
    // Replies are queued per kind: dialog, file and message. allRepliesUsed() checks that each one
    // was taken. asked() records dialogs, files and messages together, and clear() drops both
    // replies and records between cases.
    ScriptedModalUi modal;
};

} // namespace

TEST_F(ExchangeDialogs, WizardShowsTheTextChoicesOnlyForText)
{
    // The wizard is built and shown on its own here, without a command, so its layout can be
    // checked directly.
    Gui gui;
    TGuideForm guide;
    guide.show();
    EXPECT_EQ(guide.windowTitle(), QStringLiteral("导出向导"));
    EXPECT_EQ(guide.width(), TGuideForm::kNarrowWidth);
    EXPECT_FALSE(test::child<TRadioGroup>(guide, "rg2")->isVisible());
    EXPECT_FALSE(test::child<QCheckBox>(guide, "chk1")->isVisible());
    EXPECT_EQ(guide.exportType(), ExportType::Xml);

    // Item 2 of rg1 widens the form and shows the separator group and the title box. edt1 stays
    // disabled until rg2 item 3 is chosen.
    click(test::child<TRadioGroup>(guide, "rg1")->button(2));
    EXPECT_EQ(guide.width(), TGuideForm::kWideWidth);
    EXPECT_TRUE(test::child<TRadioGroup>(guide, "rg2")->isVisible());
    EXPECT_TRUE(test::child<QCheckBox>(guide, "chk1")->isVisible());
    EXPECT_FALSE(test::child<TSeparatorEdit>(guide, "edt1")->isEnabled());
    click(test::child<TRadioGroup>(guide, "rg2")->button(3));
    EXPECT_TRUE(test::child<TSeparatorEdit>(guide, "edt1")->isEnabled());
    // Of "中|x" only "|" remains: the edit keeps a single ASCII character.
    typeInto(test::child<TSeparatorEdit>(guide, "edt1"), QStringLiteral("中|x")); // one ASCII character only
    EXPECT_EQ(test::child<TSeparatorEdit>(guide, "edt1")->text(), QStringLiteral("|"));
    click(test::child<TRadioGroup>(guide, "rg2")->button(1));
    EXPECT_FALSE(test::child<TSeparatorEdit>(guide, "edt1")->isEnabled());

    // Going back to item 1 narrows the form and hides the text choices again.
    click(test::child<TRadioGroup>(guide, "rg1")->button(1));
    EXPECT_EQ(guide.width(), TGuideForm::kNarrowWidth);
    EXPECT_FALSE(test::child<TRadioGroup>(guide, "rg2")->isVisible());
}

TEST_F(ExchangeDialogs, ExportWritesTheChosenLayoutOnlyAtTheEnd)
{
    const QString path = dir.copyFixture("game-plain.db");
    WindowParts parts(path, "Magic");
    const QString core = dir.path("core.txt");
    {
        NoProgress none;
        // Reference bytes written straight through exportTable with TAB and titles. The command's
        // file below must match them, which holds only if rg2 item 2 gives TAB.
        exportTable(parts.table, "Magic", {ExportType::Text, '\t', true}, nullptr, core, none);
    }
    modal.replyDialog(wizard(ExportType::Text, 2, true));
    // Given without an extension; exportFileName adds ".txt", so the command writes magic.txt.
    modal.replyFile(dir.path("magic"));
    ExportTable(parts.window());
    EXPECT_TRUE(modal.allRepliesUsed());
    EXPECT_EQ(test::readFileBytes(dir.path("magic.txt")), test::readFileBytes(core));
    EXPECT_EQ(modal.asked().back().file.filter, QStringLiteral("文本文件 (*.txt)"));
    EXPECT_FALSE(parts.pane.isVisible());
    EXPECT_EQ(parts.pane.partsComplete(), parts.pane.totalParts());
    EXPECT_EQ(parts.source.DataSet(), &parts.table); // the grid follows the table again
}

TEST_F(ExchangeDialogs, SelectedRowsAreAskedAbout)
{
    const QString path = dir.copyFixture("game-plain.db");
    WindowParts parts(path, "Evil");
    struct Case {
        ui::MessageResult answer;
        int lines; // row lines in the file; -1: no file
    };
    // The fixture's Evil table holds three rows, and rows 0 and 2 are selected. Yes writes 2 rows,
    // No writes all 3, and Cancel writes nothing.
    for (const Case c : {Case{ui::MessageResult::Yes, 2}, Case{ui::MessageResult::No, 3},
                         Case{ui::MessageResult::Cancel, -1}}) {
        // int(answer) goes into the name, so each case checks its own file.
        const QString file = dir.path(QString("evil%1.txt").arg(int(c.answer)));
        modal.replyMessage(c.answer);
        // On Cancel no wizard or file reply is queued, and allRepliesUsed still passes because the
        // command stops at the question.
        if (c.lines >= 0) {
            modal.replyDialog(wizard(ExportType::Text));
            modal.replyFile(file);
        }
        ExportTable(parts.window({0, 2}));
        EXPECT_TRUE(modal.allRepliesUsed());
        const ui::MessageRequest question = modal.messagesAsked().back();
        EXPECT_EQ(question.caption, QStringLiteral("确认"));
        EXPECT_EQ(question.text, QStringLiteral("你要导出表中选中的数据吗？"));
        EXPECT_EQ(question.buttons, ui::MessageButtons::YesNoCancel);
        EXPECT_EQ(question.icon, ui::MessageIcon::Warning);
        if (c.lines < 0) {
            EXPECT_FALSE(QFile::exists(file));
        } else {
            const std::string bytes = test::readFileBytes(file);
            // The text layout ends with one extra empty line. So 2 rows without titles give 3
            // '\n', and 3 rows give 4.
            EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), c.lines + 1);
        }
        modal.clear();
    }
}

TEST_F(ExchangeDialogs, AnEmptyOtherSeparatorIsRefused)
{
    const QString path = dir.copyFixture("game-plain.db");
    WindowParts parts(path);
    // Separator item 3 with nothing typed. The command answers with an error message owned by the
    // window's owner.
    modal.replyDialog(wizard(ExportType::Text, 3));
    ExportTable(parts.window());
    const auto asked = modal.messagesAsked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("分隔符不能为空！！！"));
    EXPECT_EQ(asked[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(asked[0].owner, &parts.owner);
    // Only the wizard and the message were asked: the command stopped before the save dialog.
    EXPECT_EQ(modal.asked().size(), 2u); // the wizard and the message: no save dialog

    modal.clear();
    // The import form refuses the same empty other separator, even with text typed. The table
    // keeps its 25 rows.
    modal.replyDialog(importing(3, false, QStringLiteral("a;b")));
    ImportTable(parts.window());
    ASSERT_EQ(modal.messagesAsked().size(), 1u);
    EXPECT_EQ(modal.messagesAsked()[0].text, QStringLiteral("分隔符不能为空！！！"));
    EXPECT_EQ(queryValue(path, "select count(*) from StdItems"), "25");
}

TEST_F(ExchangeDialogs, XmlAndHtmlExportsAreRealDocuments)
{
    const QString path = dir.copyFixture("game-plain.db");
    WindowParts parts(path);
    modal.replyDialog(wizard(ExportType::Xml));
    modal.replyFile(dir.path("items"));
    ExportTable(parts.window());
    modal.replyDialog(wizard(ExportType::Html));
    modal.replyFile(dir.path("items"));
    ExportTable(parts.window());

    // Runs the external xmllint on items.xml, which must be on PATH, and returns its trimmed
    // output. A non-zero exit fails with xmllint's error text.
    const auto xpath = [&](const QString &expression) {
        QProcess lint;
        lint.start("xmllint", {"--xpath", expression, dir.path("items.xml")});
        EXPECT_TRUE(lint.waitForFinished(30000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        return QString::fromUtf8(lint.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(xpath("count(/table/record)"), "25");
    // The StdItems fixture has 39 fields, so 25 records give 975 fields.
    EXPECT_EQ(xpath("count(/table/record/field)"), QString::number(25 * 39));
    EXPECT_EQ(xpath("string(/table/record[24]/field[@name='Name'])"), QString::fromUtf8("超长名字的神秘宝物")); // whole, past CHAR(14)
    const std::string html = test::readFileBytes(dir.path("items.html"));
    EXPECT_NE(html.find("<tr><th>Idx</th><th>Name</th>"), std::string::npos);
    size_t cells = 0;
    // Searching from at + 1 counts every "<td>", including neighbours. The same method counts
    // "<tr>" below: one header row plus 25 data rows.
    for (size_t at = html.find("<td>"); at != std::string::npos; at = html.find("<td>", at + 1))
        ++cells;
    EXPECT_EQ(cells, 25u * 39u);
    size_t rows = 0;
    for (size_t at = html.find("<tr>"); at != std::string::npos; at = html.find("<tr>", at + 1))
        ++rows;
    EXPECT_EQ(rows, 1u + 25u);
}

TEST_F(ExchangeDialogs, ImportLoadsTheFileWithoutTitlesAndAddsItsRows)
{
    const QString path = dir.copyFixture("game-plain.db");
    WindowParts parts(path, "Monster");
    const QString file = dir.path("monster.txt");
    {
        NoProgress none;
        // Exported with ';' and a title line. A title line starts with the separator, as
        // ExchangeTextTest shows.
        exportTable(parts.table, "Monster", {ExportType::Text, ';', true}, nullptr, file, none);
    }
    // Moves to the first row, so the later RecNo of 12 shows that the import moved the cursor.
    parts.table.First();
    QString shownText;
    modal.replyDialog([&](QDialog &dialog) {
        auto &form = dynamic_cast<TImportForm &>(dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("导入数据库"));
        // btn1 asks for the file, takes the reply queued below, and loads it into mmo1.
        click(test::child<QPushButton>(form, "btn1"));
        shownText = test::child<TLinesEdit>(form, "mmo1")->toPlainText();
        click(test::child<QPushButton>(form, "btn2"));
        return dialog.result();
    });
    modal.replyFile(file);
    ImportTable(parts.window());
    EXPECT_TRUE(modal.allRepliesUsed());
    EXPECT_EQ(modal.asked()[1].file.filter, QStringLiteral("文本文件 (*.txt);;表格文件 (*.xlsx *.ods *.csv)"));
    // The loaded text does not start with ';', so the title line was left out of the area.
    EXPECT_FALSE(shownText.startsWith(';'));
    EXPECT_EQ(shownText.count('\n'), 6); // six rows and the final empty line
    // Monster starts with 6 rows, and the same 6 are added again. That gives 12 rows but still 6
    // distinct names.
    EXPECT_EQ(queryValue(path, "select count(*) from Monster"), "12");
    EXPECT_EQ(queryValue(path, "select count(distinct Name) from Monster"), "6");
    // Read again and on the last added row.
    EXPECT_EQ(parts.table.RecordCount(), 12);
    EXPECT_EQ(parts.table.RecNo(), 12);
    EXPECT_EQ(parts.source.DataSet(), &parts.table);
    EXPECT_FALSE(parts.pane.isVisible());
    EXPECT_EQ(parts.pane.partsComplete(), parts.pane.totalParts());
    EXPECT_TRUE(modal.messagesAsked().empty());
}

TEST_F(ExchangeDialogs, AFileThatIsNotGbkIsRefusedNamingItsLine)
{
    const QString path = dir.copyFixture("game-plain.db");
    WindowParts parts(path);
    const QString file = dir.path("bad.txt");
    // A title line followed by three data lines. The refusal message has to name the third line.
    test::writeFileBytes(file, ";Idx;Name\r\n1;\xCD\xC0\xC1\xFA\r\n2;\xFF\xFE\r\n3;\x81\r\n");
    modal.replyDialog([&](QDialog &dialog) {
        auto &form = dynamic_cast<TImportForm &>(dialog);
        // Text typed first must survive the refused load: mmo1 still holds "kept" afterwards.
        typeInto(test::child<TLinesEdit>(form, "mmo1"), "kept");
        click(test::child<QPushButton>(form, "btn1"));
        EXPECT_EQ(test::child<TLinesEdit>(form, "mmo1")->toPlainText(), QStringLiteral("kept"));
        // Rejected, so no import runs and StdItems keeps its 25 rows.
        return int(QDialog::Rejected); // closed by its close box
    });
    modal.replyFile(file);
    ImportTable(parts.window());
    const auto asked = modal.messagesAsked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("错误"));
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("第3行"))) << asked[0].text.toStdString();
    EXPECT_EQ(queryValue(path, "select count(*) from StdItems"), "25");
}

TEST_F(ExchangeDialogs, ARefusedRowShowsItsLineAndKeepsTheRowsBefore)
{
    const QString path = dir.path("r.db");
    // A fresh table with a text, an integer and a blob column. Each typed text below differs from
    // a good one only on its second line.
    test::execRaw(path, "create table T (Name CHAR(20), N INTEGER, Data BLOB)");
    WindowParts parts(path, "T");
    for (const QString &typed : {QStringLiteral("a;1;00\nb;x;00\nc;3;00"), QStringLiteral("a;1;00\nb;2;AZ\nc;3;00"),
                                 QStringLiteral("a;1;00\n屠龙ह;2;00\nc;3;00")}) {
        // Empties T and re-reads the table, so that only rows from this case can be counted.
        test::execRaw(path, "delete from T");
        parts.table.Refresh();
        modal.replyDialog(importing(0, false, typed));
        // thrownMessage yields the EDatabaseError message if ImportTable throws it, and nothing
        // otherwise. The message is GBK bytes, decoded before it is checked.
        const auto message = test::thrownMessage<dataset::EDatabaseError>([&] { ImportTable(parts.window()); });
        ASSERT_TRUE(message) << typed.toStdString();
        EXPECT_TRUE(text::fromGbk(*message).startsWith(QStringLiteral("第2行："))) << text::gbkToUtf8(*message);
        // The first row stays written: rows before the refused one are kept.
        EXPECT_EQ(queryValue(path, "select group_concat(Name) from T"), "a");
        EXPECT_EQ(parts.source.DataSet(), &parts.table);
        EXPECT_FALSE(parts.pane.isVisible());
        parts.table.Cancel(); // the refused row, left for the user to cancel
    }
}

TEST_F(ExchangeDialogs, AnEmptyAreaImportsNothingAndRefreshes)
{
    const QString path = dir.copyFixture("game-plain.db");
    WindowParts parts(path);
    // Rows are deleted behind the table's back, leaving 2. A RecordCount of 2 after the import
    // shows the table was read again.
    test::execRaw(path, "delete from StdItems where Idx > 1");
    modal.replyDialog(importing(1, false));
    ImportTable(parts.window());
    EXPECT_TRUE(modal.messagesAsked().empty());
    EXPECT_EQ(parts.table.RecordCount(), 2);
}

TEST_F(ExchangeDialogs, AParadoxTableIsChosenWithTheOpenButton)
{
    const QString path = dir.copyFixture("game-plain.db");
    WindowParts parts(path);
    // kQ7Item with btn1 makes the form ask for a Paradox file with its own filter.
    modal.replyDialog(importing(TImportForm::kQ7Item, true));
    modal.replyFile(test::fixturePath("paradox/StdItems.DB"));
    ImportTable(parts.window());
    EXPECT_EQ(modal.asked()[1].file.filter, QStringLiteral("请选择Q7数据库文件 (*.db)"));
    // The Paradox fixture adds 4 rows to the 25.
    EXPECT_EQ(queryValue(path, "select count(*) from StdItems"), "29");
    EXPECT_EQ(parts.table.RecordCount(), 29);

    // A file that is not a Paradox table: refused before anything changed.
    modal.replyDialog(importing(TImportForm::kQ7Item, true));
    // The SQLite database itself is given in place of a Paradox table. It must throw and leave the
    // count at 29.
    modal.replyFile(path);
    const auto message = test::thrownMessage<dataset::EDatabaseError>([&] { ImportTable(parts.window()); });
    ASSERT_TRUE(message);
    EXPECT_EQ(queryValue(path, "select count(*) from StdItems"), "29");
    EXPECT_EQ(parts.source.DataSet(), &parts.table);
}

namespace {

// The wizard's answer for a spreadsheet: the type's item, for CSV the
// separator item and the encoding item, then OK.
std::function<int(QDialog &)> sheetWizard(int typeItem, int separatorItem = -1, int encodingItem = 0)
{
    // typeItem is an rg1 item index. rg2 and rg3 must show only for CSV, and chk1 never shows for
    // a sheet.
    return [=](QDialog &dialog) {
        auto &guide = dynamic_cast<TGuideForm &>(dialog);
        click(test::child<TRadioGroup>(guide, "rg1")->button(typeItem));
        QCoreApplication::processEvents();
        const bool csv = typeItem == TGuideForm::kCsvItem;
        EXPECT_EQ(test::child<TRadioGroup>(guide, "rg2")->isVisible(), csv);
        EXPECT_EQ(test::child<TRadioGroup>(guide, "rg3")->isVisible(), csv);
        EXPECT_FALSE(test::child<QCheckBox>(guide, "chk1")->isVisible()); // a sheet always has its header
        if (csv) {
            EXPECT_EQ(test::child<TRadioGroup>(guide, "rg2")->ItemIndex(), 1); // comma first
            // With the default of -1 the preselected comma item stays. The encoding item is always
            // clicked for CSV.
            if (separatorItem >= 0)
                click(test::child<TRadioGroup>(guide, "rg2")->button(separatorItem));
            click(test::child<TRadioGroup>(guide, "rg3")->button(encodingItem));
        }
        click(test::child<QPushButton>(guide, "btn1"));
        return dialog.result();
    };
}

} // namespace

TEST_F(ExchangeDialogs, WizardWritesAWorkbookOfTheSelectedRowsAndACsvFileOfAll)
{
    const QString path = dir.copyFixture("game-plain.db");
    WindowParts parts(path, "Magic");
    modal.replyMessage(ui::MessageResult::Yes); // only the selected rows
    modal.replyDialog(sheetWizard(TGuideForm::kXlsxItem));
    modal.replyFile(dir.path("magic"));
    // Yes exports only the selected rows. The result gives the row count and the path, with
    // ".xlsx" added to "magic".
    const std::optional<ExportDone> done = ExportTable(parts.window({3, 1}));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->rows, 2);
    EXPECT_EQ(done->path, dir.path("magic.xlsx"));
    EXPECT_EQ(modal.asked().back().file.filter, QStringLiteral("Excel 工作簿 (*.xlsx)"));
    const QJsonArray rows = test::sheetScriptJson({"read-xlsx", done->path}).object()["rows"].toArray();
    // A header row plus the two selected rows.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toArray()[0].toArray()[1].toString(), "MagID");
    // In the order of the bookmarks given: rows 4 and 2 (ids 3 and 1).
    EXPECT_EQ(rows[1].toArray()[0].toArray()[1].toInt(), std::stoi(queryValue(path, "select MagID from Magic where rowid = 4")));
    EXPECT_EQ(rows[2].toArray()[0].toArray()[1].toInt(), std::stoi(queryValue(path, "select MagID from Magic where rowid = 2")));
    EXPECT_EQ(parts.source.DataSet(), &parts.table);
    EXPECT_FALSE(parts.pane.isVisible());

    modal.clear();
    // No rows are selected this time, so no question is asked and every row is written.
    modal.replyDialog(sheetWizard(TGuideForm::kCsvItem, 2, 1)); // TAB, GBK
    modal.replyFile(dir.path("magic.CSV"));
    ASSERT_TRUE(ExportTable(parts.window()));
    EXPECT_TRUE(modal.allRepliesUsed());
    const QJsonArray records = test::sheetScriptJson({"read-csv", dir.path("magic.CSV"), "gbk", "\t"}).array();
    // The read-back records hold a header plus every row of Magic. The name is encoded back to GBK
    // to compare it with the stored bytes.
    ASSERT_EQ(records.size(), 6);
    EXPECT_EQ(text::toGbk(records[1].toArray()[1].toString()), queryValue(path, "select MagName from Magic where rowid = 1"));
}

TEST_F(ExchangeDialogs, AWorkbookIsShownReadOnlyAndImportedInOneUndoableStep)
{
    const QString path = dir.path("t.db");
    test::execOnFile(path, "create table T (Idx INTEGER, Name CHAR(14), Price INTEGER, Note TEXT)");
    const QString file = dir.path("items.xlsx");
    test::sheetScript({"make-xlsx", file});
    WindowParts parts(path, "T");
    // Keeping the write history lets the test check that the import is recorded as one undoable
    // step.
    parts.db.setKeepWriteHistory(true);
    QString shown;
    modal.replyDialog([&](QDialog &dialog) {
        auto &form = dynamic_cast<TImportForm &>(dialog);
        click(test::child<QPushButton>(form, "btn1"));
        auto *preview = test::child<QPlainTextEdit>(form, "mmo2");
        EXPECT_TRUE(preview->isVisible());
        EXPECT_TRUE(preview->isReadOnly());
        // A workbook is shown in the read-only mmo2 instead of the editable mmo1.
        EXPECT_FALSE(test::child<TLinesEdit>(form, "mmo1")->isVisible());
        shown = preview->toPlainText();
        click(test::child<QPushButton>(form, "btn2"));
        return dialog.result();
    });
    modal.replyFile(file);
    modal.replyMessage(ui::MessageResult::Ok); // the note on the column the table lacks
    const std::optional<ImportDone> done = ImportTable(parts.window());
    ASSERT_TRUE(done);
    EXPECT_EQ(done->rowsAdded, 2);
    EXPECT_TRUE(modal.allRepliesUsed());
    // The sheet's columns differ in order and case from T and include Colour, which T lacks. The
    // OK message below mentions Colour.
    EXPECT_TRUE(shown.contains(QStringLiteral("Price\tColour\tNAME\tidx\tNote"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("屠龙刀")));
    EXPECT_TRUE(modal.messagesAsked().back().text.contains("Colour"));
    // Both Price values are stored as integers: 100 and 7.
    EXPECT_EQ(queryValue(path, "select group_concat(typeof(Price) || Price) from T"), "integer100,integer7");
    EXPECT_EQ(parts.table.RecordCount(), 2);
    EXPECT_EQ(parts.source.DataSet(), &parts.table);
    EXPECT_FALSE(parts.pane.isVisible());

    dataset::TWriteHistory &history = *parts.db.WriteHistory();
    EXPECT_EQ(history.undoCount(), 1u);
    // One undo removes both added rows.
    history.undo();
    EXPECT_EQ(queryValue(path, "select count(*) from T"), "0");
}

TEST_F(ExchangeDialogs, AGbkCsvIsShownInTheChosenEncodingAndARefusalChangesNothing)
{
    const QString path = dir.path("t.db");
    test::execOnFile(path, "create table T (Idx INTEGER, Name CHAR(14), Price INTEGER, Note TEXT)");
    const QString file = dir.path("items.csv");
    test::sheetScript({"make-csv", file, "gbk"});
    WindowParts parts(path, "T");
    QString shown;
    modal.replyDialog([&](QDialog &dialog) {
        auto &form = dynamic_cast<TImportForm &>(dialog);
        click(test::child<QPushButton>(form, "btn1"));
        EXPECT_TRUE(test::child<TRadioGroup>(form, "rg3")->isVisible());
        EXPECT_EQ(test::child<TRadioGroup>(form, "rg2")->ItemIndex(), 1); // comma
        // rg3 item 1 reads the file as GBK. Without this click, as in the second import, the file
        // is read as UTF-8.
        click(test::child<TRadioGroup>(form, "rg3")->button(1));          // GBK
        shown = test::child<QPlainTextEdit>(form, "mmo2")->toPlainText();
        click(test::child<QPushButton>(form, "btn2"));
        return dialog.result();
    });
    modal.replyFile(file);
    modal.replyMessage(ui::MessageResult::Ok);
    ASSERT_TRUE(ImportTable(parts.window()));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Price,Colour,NAME,idx,Note\r\n100.0,蓝,屠龙刀") )
                || shown.contains(QStringLiteral("屠龙刀")))
        << shown.toStdString();
    EXPECT_EQ(queryValue(path, "select count(*) from T"), "2");

    // The same file read as UTF-8 is refused before anything is written.
    const std::string before = test::readFileBytes(path);
    modal.clear();
    modal.replyDialog([&](QDialog &dialog) {
        auto &form = dynamic_cast<TImportForm &>(dialog);
        click(test::child<QPushButton>(form, "btn1"));
        click(test::child<QPushButton>(form, "btn2"));
        return dialog.result();
    });
    modal.replyFile(file);
    // failureOf captures the failure message. The database file's bytes are compared to show that
    // nothing was written.
    const QString message = test::failureOf([&] { ImportTable(parts.window()); });
    EXPECT_TRUE(message.contains(QStringLiteral("不是有效的UTF-8文本"))) << message.toStdString();
    EXPECT_EQ(test::readFileBytes(path), before);
    EXPECT_EQ(parts.source.DataSet(), &parts.table);
}
