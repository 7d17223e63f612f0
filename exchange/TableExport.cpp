/*
 * Exports a table dataset's rows as laid-out text. exportTable opens the target file first, lets
 * an ExportWriter write the title and field names, then walks the rows (all of them, or the given
 * bookmarks) through writeRow. Only after writer.finish does it commit the file. Progress is
 * stepped once for each phase and for each row.
 */
#include "exchange/TableExport.h"

#include "dataset/DataSet.h"
#include "exchange/ExportFile.h"

namespace torvik::exchange {

namespace {

void writeRow(ExportWriter &writer, const dataset::TFields &fields)
{
    writer.beginRow();
    for (int i = 0; i < fields.Count(); ++i) {
        const dataset::TField &field = *fields[i];
        // The writer is told which values are blobs.
        writer.value(field.AsString(), field.DataType() == dataset::ftBlob);
    }
    writer.endRow();
}

} // namespace

QString exportFileName(const QString &chosen, ExportType type)
{
    switch (type) {
    case ExportType::Text:
        // "Report.TXT.old" is kept as it is, because ".TXT" appears somewhere; "report" becomes
        // "report.txt".
        return chosen.toUpper().contains(QLatin1String(".TXT")) ? chosen : chosen + QLatin1String(".txt");
    case ExportType::Xml:
        return chosen.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ? chosen : chosen + QLatin1String(".xml");
    case ExportType::Html:
        // "page.htm" is kept as it is; "page" becomes "page.html".
        return chosen.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)
                       || chosen.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
                   ? chosen
                   : chosen + QLatin1String(".html");
    }
    return chosen;
}

QString exportFileFilter(ExportType type)
{
    switch (type) {
    case ExportType::Xml:
        return QStringLiteral("XML 文件 (*.Xml)");
    case ExportType::Html:
        return QStringLiteral("HTML 文件 (*.Htm *.Html)");
    case ExportType::Text:
        // Text falls through to the default filter after the switch.
        break;
    }
    return QStringLiteral("文本文件 (*.txt)");
}

int exportTable(dataset::TDataSet &table, const std::string &tableName, const ExportOptions &options,
                 const std::vector<int32_t> *selected, const QString &path, ExchangeProgress &progress)
{
    const dataset::TFields &fields = table.Fields();
    std::vector<std::string> names;
    names.reserve(size_t(fields.Count()));
    for (int i = 0; i < fields.Count(); ++i)
        names.push_back(fields[i]->FieldName());

    // The selected bookmarks decide the row count when they are given; otherwise the dataset's
    // record count does.
    const int rows = selected ? int(selected->size()) : table.RecordCount();
    ProgressShown shown(progress);
    progress.setTotal(rows + fields.Count() + 2);

    // Opened first: a target that cannot be written is refused before a row is read.
    ExportFile file(path);
    ExportWriter writer(options, tableName, std::move(names), [&file](std::string_view bytes) { file.write(bytes); });
    progress.step();
    // begin() writes the heading and returns how many steps to show for it.
    for (int n = writer.begin(); n > 0; --n)
        progress.step();
    int written = 0;
    if (selected) {
        for (const int32_t id : *selected) {
            // Rows follow the order of the selected vector.
            table.GotoBookmark(id);
            writeRow(writer, fields);
            ++written;
            progress.step();
        }
    } else {
        for (table.First(); !table.Eof(); table.Next()) {
            writeRow(writer, fields);
            ++written;
            progress.step();
        }
    }
    writer.finish();
    // Committed only after the writer has finished, so the target changes only once every row has
    // been written.
    file.commit();
    progress.step();
    return written;
}

} // namespace torvik::exchange
