#pragma once

// An .xlsx workbook of one sheet written by libxlsxwriter in its
// constant-memory mode: each row goes to the library's temporary file as it
// is made, texts as inline strings, so a table of any length takes the
// memory of one row. The workbook is made beside the target and takes its
// place only once complete.
//
// A spreadsheet's numbers are doubles, and the library prints them with 16
// significant digits: an integer past 2^53 and a real that needs a 17th
// digit are written as text cells holding their exact digits. The library
// prints under the process's locale, so the whole workbook is written under
// the C locale's number forms (no decimal comma, also in its page margins).

#include "exchange/CNumericLocale.h"
#include "exchange/CellText.h"
#include "exchange/SheetWriter.h"

#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <string>

struct lxw_workbook;
struct lxw_worksheet;

namespace torvik::exchange {

class XlsxWriter : public SheetWriter {
public:
    // The one sheet is named after the table (cut and cleaned to a name a
    // workbook allows). Throws EDatabaseError when the file cannot be made.
    XlsxWriter(const QString &path, const QString &sheetName);
    ~XlsxWriter() override;

    CellForm integer(int64_t value) override;
    CellForm real(double value) override;
    void text(std::string_view gbk) override;
    void empty() override;
    void endRow() override;
    void finish() override;

    // The longest text a cell holds.
    static constexpr int kMaxCellChars = 32767;

private:
    void utf8Cell(std::string_view utf8);
    void check(int error) const;

    struct WorkbookCloser {
        void operator()(lxw_workbook *workbook) const noexcept;
    };

    QString path_;
    CNumericLocale numbers_;
    QTemporaryFile temporary_;
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook_;
    lxw_worksheet *sheet_ = nullptr;
    CellText utf8_;
    std::string escaped_;
    uint32_t row_ = 0;
    uint16_t column_ = 0;
};

// A name a workbook takes for a sheet: at most 31 characters, none of
// []:*?/\ and not starting or ending with an apostrophe.
QString workbookSheetName(const QString &name);

} // namespace torvik::exchange
