#pragma once

// The import dialog: where the rows come from (delimited text with its
// separator, or a Paradox table of the other database family, "Q7数据库",
// or a spreadsheet file: .xlsx, .ods or .csv) and, for text, the lines
// themselves, which the user may edit first. A spreadsheet file is shown
// as it is, read-only: a CSV file's text, a workbook's rows (their cells
// separated by tabs), the first rows at once.

#include "exchange/CsvFormat.h"
#include "exchange/SheetExport.h"
#include "ui/ModalUi.h"

#include <QDialog>

#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace torvik::exchange {

class TLinesEdit;
class TRadioGroup;
class TSeparatorEdit;

class TImportForm : public QDialog {
    Q_OBJECT
public:
    // The source item "Q7数据库": the area holds the Paradox table's path.
    static constexpr int kQ7Item = 4;

    explicit TImportForm(QWidget *parent = nullptr);

    // The user's answer.
    bool fromParadoxTable() const;
    // For text: the chosen separator, none when "其它符号" has no character.
    std::optional<char> separator() const;
    // The text area: the lines to import, or the Paradox table's path.
    TLinesEdit &textArea() const { return *textArea_; }

    // The spreadsheet file chosen with the open button, if one was (and
    // neither a text file nor the Q7 source was chosen since).
    const QString &sheetFile() const { return sheetFile_; }
    SheetFormat sheetFormat() const { return sheetFormat_; }
    // For a CSV file: its encoding as chosen.
    CsvEncoding csvEncoding() const;
    // The rows shown at most in the preview of a spreadsheet file.
    static constexpr int kPreviewRows = 1000;

private:
    // Only "其它符号" shows the box for its character.
    void sourceChosen();
    // Asks for the file of the chosen source: a Paradox table's path goes
    // into the area, a text file's lines are loaded into it.
    void openSourceFile();
    // The spreadsheet file in the read-only preview.
    void showSheet();
    // Back to the editable text area.
    void leaveSheet();

    // Object names "rg2", "edt1", "rg3", "mmo1", "mmo2", "btn1", "btn2".
    TRadioGroup *sourceChoice_ = nullptr;
    TSeparatorEdit *otherSeparator_ = nullptr;
    TRadioGroup *encodingChoice_ = nullptr;
    TLinesEdit *textArea_ = nullptr;
    QPlainTextEdit *sheetPreview_ = nullptr;
    QString sheetFile_;
    SheetFormat sheetFormat_ = SheetFormat::Csv;
    QPushButton *openButton_ = nullptr;
    QPushButton *importButton_ = nullptr;
    ui::FileRequest openRequest_;
};

} // namespace torvik::exchange
