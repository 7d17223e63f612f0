#pragma once

// The export wizard: the type of file to write and, for a text file, the
// field separator and whether a title line comes first; for a CSV file, the
// separator and the encoding.

#include "exchange/CsvFormat.h"
#include "exchange/ExportLayout.h"
#include "exchange/SheetExport.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QPushButton;

namespace torvik::exchange {

class TRadioGroup;
class TSeparatorEdit;

class TGuideForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNarrowWidth = 223;
    static constexpr int kWideWidth = 375;
    // The items of the file types after text: a workbook, CSV.
    static constexpr int kXlsxItem = 3;
    static constexpr int kCsvItem = 4;

    explicit TGuideForm(QWidget *parent = nullptr);

    // The user's answer: a spreadsheet type, or else exportType().
    std::optional<SheetFormat> sheetFormat() const;
    ExportType exportType() const;
    // For a text file: the chosen separator, none when "其它符号" has no character.
    std::optional<char> separator() const;
    // For a text file: whether a line of column titles comes first.
    bool titlesFirst() const;
    // For a CSV file: the encoding chosen.
    CsvEncoding csvEncoding() const;

private:
    // A text file shows the separator and title choices; the others do not.
    void typeChosen();
    // Only "其它符号" takes a character of its own.
    void separatorChosen();

    // Object names "rg1", "rg2", "edt1", "chk1", "rg3", "btn1", "btn2".
    TRadioGroup *typeChoice_ = nullptr;
    TRadioGroup *separatorChoice_ = nullptr;
    TSeparatorEdit *otherSeparator_ = nullptr;
    QCheckBox *titlesBox_ = nullptr;
    TRadioGroup *encodingChoice_ = nullptr;
    QPushButton *okButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
};

} // namespace torvik::exchange
