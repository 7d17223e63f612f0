#pragma once

// The import dialog: where the rows come from (delimited text with its
// separator, or a Paradox table of the other database family, "Q7数据库")
// and, for text, the lines themselves, which the user may edit first.

#include "ui/ModalUi.h"

#include <QDialog>

#include <optional>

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

private:
    // Only "其它符号" shows the box for its character.
    void sourceChosen();
    // Asks for the file of the chosen source: a Paradox table's path goes
    // into the area, a text file's lines are loaded into it.
    void openSourceFile();

    // Object names "rg2", "edt1", "mmo1", "btn1", "btn2".
    TRadioGroup *sourceChoice_ = nullptr;
    TSeparatorEdit *otherSeparator_ = nullptr;
    TLinesEdit *textArea_ = nullptr;
    QPushButton *openButton_ = nullptr;
    QPushButton *importButton_ = nullptr;
    ui::FileRequest openRequest_;
};

} // namespace torvik::exchange
