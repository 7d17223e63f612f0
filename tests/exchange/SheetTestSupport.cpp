/*
 * Helpers for the spreadsheet tests: a Python script run as a child process whose standard output
 * is returned raw or parsed as JSON, a connection set up through the exchange layer's own setup,
 * and export and import calls made through that connection with no progress shown. Each exportTo
 * or importFrom opens its own EditorConnection that lives only for that call. sortedRows flattens
 * a table into sorted strings so two tables compare by content, whatever their row ids.
 */
#include "tests/exchange/SheetTestSupport.h"

#include "dataset/Errors.h"
#include "exchange/EditorTable.h"
#include "tests/support/FileImage.h"
#include "text/Gbk.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

namespace torvik::test {

QByteArray sheetScript(const QStringList &args)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(TORVIK_SHEET_SCRIPT)} + args);
    // Waits up to 60 seconds; EXPECT rather than ASSERT, so a timed-out run still returns whatever
    // output was read.
    EXPECT_TRUE(python.waitForFinished(60000));
    // The script's standard error is attached to the failure message.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}

QJsonDocument sheetScriptJson(const QStringList &args)
{
    // Output that is not JSON yields a null document, which the calling test then sees.
    return QJsonDocument::fromJson(sheetScript(args));
}

EditorConnection::EditorConnection(const QString &path)
{
    // The editor's setup and the write history are applied before the file is named and opened.
    exchange::setUpEditorConnection(db);
    db.setKeepWriteHistory(true);
    db.setDatabase(path);
    db.Open();
}

std::vector<std::string> sortedRows(const QString &path, const std::string &table)
{
    std::vector<std::string> rows;
    // The rowid is dropped so that rows compare only by their values.
    for (const auto &[rowid, values] : tableImage(path, table)) {
        std::string row;
        for (const std::string &value : values)
            row += (value == "text ''" || value == "blob X''" ? std::string("null NULL") : value) + " | ";
        rows.push_back(row);
    }
    // Sorting makes two tables with the same rows in any order compare equal.
    std::sort(rows.begin(), rows.end());
    return rows;
}

exchange::SheetExportResult exportTo(const QString &database, const std::string &table, exchange::SheetFormat format,
                                     const QString &file, const exchange::CsvOptions &csv)
{
    EditorConnection c(database);
    exchange::NoProgress quiet;
    return exchange::exportSheet(c.db, table, {}, format, csv, file, quiet);
}

exchange::SheetImportResult importFrom(const QString &database, const std::string &table, const QString &file,
                                       const exchange::CsvOptions &csv)
{
    EditorConnection c(database);
    const std::unique_ptr<exchange::SheetReader> reader =
        exchange::openSheet(file, *exchange::sheetFormatOfFile(file), csv);
    exchange::NoProgress quiet;
    return exchange::importSheet(c.db, table, *reader, quiet);
}

QString decodedMessage(const std::exception &error)
{
    // Dataset layer errors carry GBK bytes and are decoded; any other exception's what() is read
    // as UTF-8.
    if (const auto *layer = dynamic_cast<const dataset::EDatasetLayerError *>(&error))
        return text::fromGbk(layer->message());
    return QString::fromUtf8(error.what());
}

} // namespace torvik::test
