/*
 * Writes an export's cells straight into a libxlsxwriter workbook kept in a temporary file beside
 * the target. The constructor makes the temporary file, the workbook and its one sheet. integer,
 * real, text and empty each fill the cell at row_, column_ and then step column_; endRow starts
 * the next row. finish closes the workbook and renames it over the target. If the writer is
 * dropped before finish, the workbook is freed unwritten and the temporary file is removed.
 */
#include "exchange/XlsxWriter.h"

#include "exchange/ExportLayout.h"
#include "exchange/FileError.h"
#include "exchange/NumberText.h"
#include "exchange/XlsxEscapes.h"
#include "text/Gbk.h"

#include <QDir>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

namespace torvik::exchange {

namespace {

const QString kCannotWrite = QStringLiteral("无法写入文件");

} // namespace

void XlsxWriter::WorkbookCloser::operator()(lxw_workbook *workbook) const noexcept
{
    // An unfinished workbook is dropped, not written: its temporary file goes.
    lxw_workbook_free(workbook);
}

QString workbookSheetName(const QString &name)
{
    // Each forbidden character becomes "_" before the cut to 31 units. Apostrophes are replaced
    // after the cut, since cutting can bring a new last character to the end.
    QString cleaned = name;
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        cleaned.replace(c, QLatin1Char('_'));
    cleaned = cleaned.left(31);
    if (cleaned.startsWith(QLatin1Char('\'')))
        cleaned[0] = QLatin1Char('_');
    if (cleaned.endsWith(QLatin1Char('\'')))
        cleaned[cleaned.size() - 1] = QLatin1Char('_');
    return cleaned.isEmpty() ? QStringLiteral("Sheet1") : cleaned;
}

XlsxWriter::XlsxWriter(const QString &path, const QString &sheetName)
    : path_(path), temporary_(QFileInfo(path).absolutePath() + QLatin1String("/.torvik-XXXXXX.xlsx"))
{
    refuseFolder(kCannotWrite, path);
    if (!numbers_.active())
        throwFileError(kCannotWrite, path, QStringLiteral("无法设置数字格式的区域设置"));
    if (!temporary_.open())
        throwFileError(kCannotWrite, path,
                       QStringLiteral("无法在它所在的文件夹中建立临时文件（%1）").arg(temporary_.errorString()));
    // The file is opened only to claim a unique name. It is closed again so that libxlsxwriter can
    // create the file under that name itself.
    temporary_.close();
    // As a file the export makes anew: readable by all, like the CSV it could have been.
    temporary_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                              | QFileDevice::ReadOther);
    const QByteArray file = QFile::encodeName(temporary_.fileName());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    workbook_.reset(workbook_new_opt(file.constData(), &options));
    if (!workbook_)
        throwFileError(kCannotWrite, path, QStringLiteral("无法建立工作簿"));
    const QByteArray name = workbookSheetName(sheetName).toUtf8();
    sheet_ = workbook_add_worksheet(workbook_.get(), name.constData());
    if (!sheet_)
        throwFileError(kCannotWrite, path, QStringLiteral("无法建立工作表"));
}

XlsxWriter::~XlsxWriter() = default;

void XlsxWriter::check(int error) const
{
    if (error != LXW_NO_ERROR)
        throwFileError(kCannotWrite, path_, QString::fromUtf8(lxw_strerror(lxw_error(error))));
}

CellForm XlsxWriter::integer(int64_t value)
{
    if (doubleHoldsExactly(value)) {
        check(worksheet_write_number(sheet_, row_, column_++, double(value), nullptr));
        return CellForm::Number;
    }
    // 24 bytes hold the 20 characters of the longest int64, INT64_MIN, sign included.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    utf8Cell(std::string_view(buffer, size_t(result.ptr - buffer)));
    return CellForm::Text;
}

CellForm XlsxWriter::real(double value)
{
    if (keepsWithSixteenDigits(value)) {
        check(worksheet_write_number(sheet_, row_, column_++, value, nullptr));
        return CellForm::Number;
    }
    utf8Cell(shortestReal(value));
    return CellForm::Text;
}

void XlsxWriter::text(std::string_view gbk)
{
    utf8Cell(escapeLiteralEscapes(utf8_.utf8(gbk), escaped_));
}

void XlsxWriter::utf8Cell(std::string_view utf8)
{
    // The text is copied to get the terminating NUL that the C call needs.
    const std::string cell(utf8);
    const lxw_error error = worksheet_write_string(sheet_, row_, column_, cell.c_str(), nullptr);
    // A text that is too long refuses the whole export, with a message in GBK, instead of being
    // reported as a file error.
    if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        throw ExportRefused(
            text::toGbk(QStringLiteral("文本超过%1个字符，工作簿的单元格放不下；请导出为CSV").arg(kMaxCellChars)));
    check(error);
    ++column_;
}

void XlsxWriter::empty()
{
    // Nothing is written for an empty cell; only the column moves on.
    ++column_;
}

void XlsxWriter::endRow()
{
    ++row_;
    column_ = 0;
}

void XlsxWriter::finish()
{
    // release() hands the workbook to workbook_close, which writes and frees it, so the closer
    // does not free it a second time.
    const lxw_error error = workbook_close(workbook_.release());
    check(error);
    const QByteArray from = QFile::encodeName(temporary_.fileName());
    const QByteArray to = QFile::encodeName(path_);
    // rename() puts the complete file in the target's place in one step.
    if (std::rename(from.constData(), to.constData()) != 0)
        throwFileError(kCannotWrite, path_, systemErrorText(errno));
    // This runs only after a successful rename: the file now carries the target's name and must
    // not be removed as the temporary.
    temporary_.setAutoRemove(false);
}

} // namespace torvik::exchange
