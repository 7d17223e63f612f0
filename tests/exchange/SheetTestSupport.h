#pragma once

// What the spreadsheet tests share: the independent readers and writers
// run by Debian's own Python, a table opened as the editor opens it, and a
// table's rows compared as a multiset (an import gives new row ids).

#include "dataset/SqliteDB.h"
#include "exchange/SheetExport.h"
#include "exchange/SheetImport.h"

#include <QJsonDocument>
#include <QObject>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace torvik::test {

// Runs tests/exchange/sheets/sheet_files.py with the arguments under
// /usr/bin/python3 and answers what it printed; a failed run fails the test.
QByteArray sheetScript(const QStringList &args);
QJsonDocument sheetScriptJson(const QStringList &args);

// A connection set up as the editor sets up its own, keeping the write history.
struct EditorConnection {
    explicit EditorConnection(const QString &path);
    QObject owner;
    dataset::TSqliteDB db{&owner};
};

// The table's rows, each as its values' "typeof quote", sorted; an empty
// text or blob reads as NULL (a sheet cannot tell them apart).
std::vector<std::string> sortedRows(const QString &path, const std::string &table);

// The export and import as the command line runs them, without progress.
exchange::SheetExportResult exportTo(const QString &database, const std::string &table, exchange::SheetFormat format,
                                     const QString &file, const exchange::CsvOptions &csv = {});
exchange::SheetImportResult importFrom(const QString &database, const std::string &table, const QString &file,
                                       const exchange::CsvOptions &csv = {});

// The text of the error the call raised (GBK message decoded); empty when
// it raised none.
template <typename Fn>
QString failureOf(Fn &&fn);

QString decodedMessage(const std::exception &error);

template <typename Fn>
QString failureOf(Fn &&fn)
{
    try {
        fn();
    } catch (const std::exception &error) {
        return decodedMessage(error);
    }
    return {};
}

} // namespace torvik::test
