/*
 * Lays out the export wizard at fixed positions and turns its radio choices into answers. Items 0
 * to 2 of the type group are ExportType values in the same order, and items 3 and 4 are the
 * spreadsheet formats. The separator group, the title box and the encoding group start hidden.
 * typeChosen shows the ones the chosen type uses and widens the dialog to hold them, and
 * separatorChosen enables the box for a separator character of the user's own. The answers are
 * read from the groups when asked: sheetFormat first, and exportType only when that is empty.
 */
#include "exchange/GuideUnit.h"

#include "exchange/RadioGroup.h"
#include "exchange/SeparatorEdit.h"

#include <QCheckBox>
#include <QPushButton>

#include <cassert>

namespace torvik::exchange {

namespace {

constexpr int kHeight = 296;

// Gives the box, as its Base colour, the parent's colour for role: Window makes the disabled
// separator box look like the dialog around it, and Base gives it an edit's own background back.
void paintBackground(QWidget *box, QPalette::ColorRole role)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, box->parentWidget()->palette().color(role));
    box->setPalette(palette);
}

} // namespace

TGuideForm::TGuideForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GuideForm"));
    setWindowTitle(QStringLiteral("导出向导"));
    // The first type's item lacks its closing parenthesis, as the wizard has always shown it.
    typeChoice_ = new TRadioGroup(QStringLiteral("选择导出文件的类型:"),
                                  {QStringLiteral("XML文件(*.XML"), QStringLiteral("HTML文件(*.htm;*.html)"),
                                   QStringLiteral("文本文件(*.Txt)"), QStringLiteral("Excel工作簿(*.xlsx)"),
                                   QStringLiteral("CSV文件(*.csv)")},
                                  1, this);
    typeChoice_->setObjectName(QStringLiteral("rg1"));
    typeChoice_->setGeometry(8, 8, 207, 180);
    separatorChoice_ = new TRadioGroup(QStringLiteral("栏位分隔符:"),
                                       {QStringLiteral("分号（；）"), QStringLiteral("逗号（，）"), QStringLiteral("TAB"),
                                        QStringLiteral("其它符号")},
                                       1, this);
    separatorChoice_->setObjectName(QStringLiteral("rg2"));
    separatorChoice_->setGeometry(223, 8, 144, 150);
    otherSeparator_ = new TSeparatorEdit(this);
    otherSeparator_->setObjectName(QStringLiteral("edt1"));
    otherSeparator_->setGeometry(324, 128, 34, 22);
    titlesBox_ = new QCheckBox(QStringLiteral("包含列的标题"), this);
    titlesBox_->setObjectName(QStringLiteral("chk1"));
    titlesBox_->setGeometry(223, 164, 144, 22);
    // UTF-8 first: with its byte-order mark every spreadsheet program reads it.
    encodingChoice_ = new TRadioGroup(QStringLiteral("编码:"), {QStringLiteral("UTF-8"), QStringLiteral("GBK")}, 1, this);
    // The encoding group takes the title box's place at (223, 164); typeChosen never shows both,
    // as titles are for text only and the encoding is for CSV only.
    encodingChoice_->setObjectName(QStringLiteral("rg3"));
    encodingChoice_->setGeometry(223, 164, 144, 80);
    okButton_ = new QPushButton(QStringLiteral("确定"), this);
    okButton_->setObjectName(QStringLiteral("btn1"));
    okButton_->setGeometry(24, 256, 75, 28);
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(QStringLiteral("取消"), this);
    cancelButton_->setObjectName(QStringLiteral("btn2"));
    cancelButton_->setGeometry(120, 256, 75, 28);

    otherSeparator_->setEnabled(false);
    paintBackground(otherSeparator_, QPalette::Window);
    separatorChoice_->hide();
    titlesBox_->hide();
    encodingChoice_->hide();
    // The narrow width of 223 ends where the right column begins, so the hidden groups fall
    // outside; the wide 375 is that column's x of 223 plus its width of 144 and a margin of 8.
    setFixedSize(kNarrowWidth, kHeight);

    connect(typeChoice_, &TRadioGroup::clicked, this, [this] { typeChosen(); });
    connect(separatorChoice_, &TRadioGroup::clicked, this, [this] { separatorChosen(); });
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<SheetFormat> TGuideForm::sheetFormat() const
{
    switch (typeChoice_->ItemIndex()) {
    case kXlsxItem:
        return SheetFormat::Xlsx;
    case kCsvItem:
        return SheetFormat::Csv;
    default:
        return std::nullopt;
    }
}

ExportType TGuideForm::exportType() const
{
    // Items 0 to 2 are cast straight to ExportType, so the wizard's type list and the enum must
    // keep the same order.
    assert(!sheetFormat());
    return ExportType(typeChoice_->ItemIndex());
}

CsvEncoding TGuideForm::csvEncoding() const
{
    // Any index but 1 counts as UTF-8.
    return encodingChoice_->ItemIndex() == 1 ? CsvEncoding::Gbk : CsvEncoding::Utf8;
}

std::optional<char> TGuideForm::separator() const
{
    return chosenSeparator(separatorChoice_->ItemIndex(), *otherSeparator_);
}

bool TGuideForm::titlesFirst() const
{
    return titlesBox_->isChecked();
}

void TGuideForm::typeChosen()
{
    const std::optional<SheetFormat> sheet = sheetFormat();
    const bool csv = sheet == SheetFormat::Csv;
    // sheet is tested first, so exportType, which asserts that there is no spreadsheet, is only
    // asked for items 0 to 2.
    const bool text = !sheet && exportType() == ExportType::Text;
    separatorChoice_->setVisible(text || csv);
    titlesBox_->setVisible(text);
    encodingChoice_->setVisible(csv);
    // A CSV file is comma-separated unless the user says otherwise.
    if (csv && separatorChoice_->ItemIndex() == 0)
        separatorChoice_->setItemIndex(1);
    setFixedSize(text || csv ? kWideWidth : kNarrowWidth, kHeight);
}

void TGuideForm::separatorChosen()
{
    const bool other = separatorChoice_->ItemIndex() == kOtherSeparatorItem;
    otherSeparator_->setEnabled(other);
    paintBackground(otherSeparator_, other ? QPalette::Base : QPalette::Window);
}

} // namespace torvik::exchange
