#include "dbwindow/RowCount.h"

#include "dataset/AsciiText.h"
#include "dataset/Errors.h"
#include "query/BoundStatement.h"

namespace torvik::dbwindow {

QString rowCountText(int shown, int total, bool narrowed)
{
    if (!narrowed || total < 0)
        return QStringLiteral("共 %1 行").arg(shown);
    return QStringLiteral("%1 / %2 行").arg(shown).arg(total);
}

int countTableRows(dataset::TSqliteDB &connection, const std::string &table)
{
    if (!connection.Handle())
        return -1;
    try {
        return int(query::integerOf(connection, "select count(*) from " + dataset::quotedSqlName(table), {}));
    } catch (const dataset::EDatasetLayerError &) {
        // The count is an aid beside the rows, which were read: a table the
        // engine cannot count shows the rows shown alone ("共 N 行").
        return -1;
    }
}

void TableRowCounts::opened(dataset::TSqliteDB &connection, const std::string &table, int shown, bool narrowed)
{
    const dataset::TWriteMark mark = connection.WriteMark(table);
    if (!narrowed) {
        unnarrowedRows_ = shown;
    } else if (unnarrowedRows_ < 0 || table != table_ || mark != mark_) {
        // Counting the table is one more statement, run only while a view
        // hides rows and the count is not known since the last write.
        unnarrowedRows_ = countTableRows(connection, table);
    }
    table_ = table;
    mark_ = mark;
    tableRows_ = unnarrowedRows_;
    shownAtOpen_ = shown;
}

QString TableRowCounts::text(int shown, bool narrowed) const
{
    const int total = tableRows_ < 0 ? -1 : tableRows_ + (shown - shownAtOpen_);
    return rowCountText(shown, total, narrowed);
}

} // namespace torvik::dbwindow
