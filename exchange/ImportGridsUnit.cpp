/*
 * Builds the import dialog and keeps it in one of two modes: the editable line area for delimited
 * text or a Paradox table's path, or a read-only preview of a spreadsheet file. A non-empty
 * sheetFile_ marks the preview mode. openSourceFile enters that mode when the chosen file is a
 * spreadsheet. leaveSheet clears it and shows the area again, both for a text file and when the Q7
 * source is chosen. The encoding group re-renders the preview, and the import button only accepts
 * the dialog, so the answers are then read through the getters.
 */
#include "exchange/ImportGridsUnit.h"

#include "exchange/LinesEdit.h"
#include "exchange/RadioGroup.h"
#include "exchange/SeparatorEdit.h"
#include "exchange/SheetImport.h"
#include "exchange/SheetPreview.h"
#include "exchange/TextAreaLoad.h"
#include "ui/ErrorReport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cassert>

namespace torvik::exchange {

TImportForm::TImportForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("导入数据库"));
    setSizeGripEnabled(true);

    sourceChoice_ = new TRadioGroup(QStringLiteral("栏位分隔符:"),
                                    {QStringLiteral("分号（；）"), QStringLiteral("逗号（，）"), QStringLiteral("TAB"),
                                     QStringLiteral("其它符号"), QStringLiteral("Q7数据库")},
                                    4, this);
    sourceChoice_->setObjectName(QStringLiteral("rg2"));
    otherSeparator_ = new TSeparatorEdit(this);
    otherSeparator_->setObjectName(QStringLiteral("edt1"));
    otherSeparator_->setFixedWidth(40);
    // Shown only while 其它符号 is the chosen source.
    otherSeparator_->hide();
    encodingChoice_ = new TRadioGroup(QStringLiteral("CSV编码:"), {QStringLiteral("UTF-8"), QStringLiteral("GBK")}, 2, this);
    encodingChoice_->setObjectName(QStringLiteral("rg3"));
    encodingChoice_->hide();
    openButton_ = new QPushButton(QStringLiteral("打开导出的文本数据"), this);
    openButton_->setObjectName(QStringLiteral("btn1"));
    importButton_ = new QPushButton(QStringLiteral("开始导入数据库"), this);
    importButton_->setObjectName(QStringLiteral("btn2"));
    textArea_ = new TLinesEdit(this);
    textArea_->setObjectName(QStringLiteral("mmo1"));
    textArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sheetPreview_ = new QPlainTextEdit(this);
    sheetPreview_->setObjectName(QStringLiteral("mmo2"));
    sheetPreview_->setReadOnly(true);
    sheetPreview_->setLineWrapMode(QPlainTextEdit::NoWrap);
    sheetPreview_->hide();

    auto *top = new QHBoxLayout;
    top->addWidget(sourceChoice_);
    top->addWidget(otherSeparator_);
    top->addWidget(encodingChoice_);
    top->addStretch();
    top->addWidget(openButton_);
    top->addWidget(importButton_);
    auto *layout = new QGridLayout(this);
    layout->addLayout(top, 0, 0);
    // The area and the preview share one grid cell; leaveSheet and openSourceFile show one of them
    // and hide the other.
    layout->addWidget(textArea_, 1, 0);
    layout->addWidget(sheetPreview_, 1, 0);
    layout->setRowStretch(1, 1);
    resize(1120, 410);

    connect(sourceChoice_, &TRadioGroup::clicked, this, [this] { sourceChosen(); });
    connect(encodingChoice_, &TRadioGroup::clicked, this, ui::guarded(this, &TImportForm::showSheet));
    connect(openButton_, &QPushButton::clicked, this, ui::guarded(this, &TImportForm::openSourceFile));
    connect(importButton_, &QPushButton::clicked, this, &QDialog::accept);
}

bool TImportForm::fromParadoxTable() const
{
    return sourceChoice_->ItemIndex() == kQ7Item;
}

std::optional<char> TImportForm::separator() const
{
    // The Q7 item, index 4, is no separator, so only items 0 to 3 reach chosenSeparator.
    assert(!fromParadoxTable());
    return chosenSeparator(sourceChoice_->ItemIndex(), *otherSeparator_);
}

void TImportForm::sourceChosen()
{
    otherSeparator_->setVisible(sourceChoice_->ItemIndex() == kOtherSeparatorItem);
    // Choosing Q7 drops any spreadsheet file, since the area must be visible to take the table's
    // path. The other items keep the preview, so a CSV file's separator can still be changed.
    if (fromParadoxTable())
        leaveSheet();
}

CsvEncoding TImportForm::csvEncoding() const
{
    return encodingChoice_->ItemIndex() == 1 ? CsvEncoding::Gbk : CsvEncoding::Utf8;
}

void TImportForm::leaveSheet()
{
    // With sheetFile_ empty, sheetFile() reports no spreadsheet and showSheet does nothing.
    sheetFile_.clear();
    sheetPreview_->clear();
    sheetPreview_->hide();
    encodingChoice_->hide();
    textArea_->show();
}

void TImportForm::showSheet()
{
    if (sheetFile_.isEmpty())
        return;
    // The preview is read again from the file with the current encoding, at most kPreviewRows
    // (1000) rows, so switching between UTF-8 and GBK shows the same bytes decoded the other way.
    sheetPreview_->setPlainText(sheetPreviewText(sheetFile_, sheetFormat_, csvEncoding(), kPreviewRows));
}

void TImportForm::openSourceFile()
{
    openRequest_.owner = this;
    if (fromParadoxTable()) {
        openRequest_.filter = QStringLiteral("请选择Q7数据库文件 (*.db)");
        const QString path = ui::modalUi().openFile(openRequest_);
        // A Paradox table is not loaded: its path replaces the area's text, and cancelling the
        // file dialog leaves the area as it was.
        if (!path.isEmpty())
            textArea_->setPlainText(path);
        return;
    }
    openRequest_.filter = QStringLiteral("文本文件 (*.txt);;表格文件 (*.xlsx *.ods *.csv)");
    const QString path = ui::modalUi().openFile(openRequest_);
    if (path.isEmpty())
        return;
    const std::optional<SheetFormat> sheet = sheetFormatOfFile(path);
    if (!sheet) {
        // Leaving the preview first makes the area visible and forgets an earlier spreadsheet file
        // before the text is loaded.
        leaveSheet();
        loadExportedText(*textArea_, path);
        return;
    }
    sheetFile_ = path;
    sheetFormat_ = *sheet;
    const bool csv = *sheet == SheetFormat::Csv;
    encodingChoice_->setVisible(csv);
    // A CSV file is comma-separated unless the user says otherwise.
    if (csv && sourceChoice_->ItemIndex() == 0)
        sourceChoice_->setItemIndex(1);
    // The text area's lines are not what is imported now: they go.
    textArea_->clear();
    textArea_->hide();
    sheetPreview_->show();
    // Called only after sheetFile_ is set, since showSheet returns at once while it is empty.
    showSheet();
}

} // namespace torvik::exchange
