/*
 * Builds the import dialog's preview text. A CSV file shows its first maxRows lines, decoded. A
 * workbook is read through openSheet, its first maxRows rows are joined with tabs under the
 * sheet's name, and a trailing note is added when more exists. Read errors come back as the
 * preview text instead of as exceptions.
 */
#include "exchange/SheetPreview.h"

#include "dataset/Errors.h"
#include "exchange/SheetImport.h"
#include "text/Gbk.h"

#include <QFile>
#include <QStringDecoder>

namespace torvik::exchange {

namespace {

QString moreNotShown(int maxRows)
{
    return QStringLiteral("……（只显示前%1行）").arg(maxRows);
}

QString csvText(const QString &path, CsvEncoding encoding, int maxRows)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString());
    QByteArray bytes;
    int lines = 0;
    // Each read is capped at 1 << 20 bytes, so a longer line counts as more than one of the
    // maxRows lines.
    while (lines < maxRows && !file.atEnd()) {
        bytes += file.readLine(1 << 20);
        ++lines;
    }
    // A UTF-8 byte order mark overrides the chosen encoding and is not shown.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        encoding = CsvEncoding::Utf8;
    }
    QStringDecoder decoder = encoding == CsvEncoding::Gbk ? QStringDecoder("GBK") : QStringDecoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // Bytes left unread mean the file goes on, so the note is added.
    if (!file.atEnd())
        text += moreNotShown(maxRows);
    return text;
}

} // namespace

QString sheetPreviewText(const QString &path, SheetFormat format, CsvEncoding encoding, int maxRows)
{
    if (format == SheetFormat::Csv)
        return csvText(path, encoding, maxRows);
    try {
        // Default CsvOptions are enough because CSV never reaches this point.
        const std::unique_ptr<SheetReader> reader = openSheet(path, format, {});
        QStringList lines;
        SheetRow row;
        while (reader->next(row)) {
            // The note is added only when a row beyond maxRows exists.
            if (lines.size() == maxRows) {
                lines << moreNotShown(maxRows);
                break;
            }
            QStringList cells;
            for (const SheetCell &cell : row.cells)
                cells << cell.text;
            lines << cells.join(QLatin1Char('\t'));
        }
        return QStringLiteral("工作表“%1”\n").arg(reader->sheetName()) + lines.join(QLatin1Char('\n'));
    } catch (const dataset::EDatabaseError &error) {
        // The error's GBK message becomes the preview.
        return text::fromGbk(error.message());
    }
}

} // namespace torvik::exchange
