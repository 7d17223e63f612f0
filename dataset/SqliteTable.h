#pragma once

// TSqliteTable: the dataset over one table. It reads
// "select *, rowid as rowid from <table>" (with the filter), and turns each
// posted record into one UPDATE or INSERT of the fields assigned since the
// edit began and each deleted record into one DELETE, addressing rows by
// rowid and binding every value as a parameter.

#include "dataset/ColumnDefaults.h"
#include "dataset/RowView.h"
#include "dataset/SqliteBaseQuery.h"

#include <optional>
#include <string>
#include <vector>

namespace torvik::dataset {

class TSqliteTable : public TSqliteBaseQuery {
    Q_OBJECT
public:
    explicit TSqliteTable(QObject *owner = nullptr);

    const std::string &TableName() const { return tableName_; }
    // Closes the table, even for the same name, then stores the name.
    void setTableName(const std::string &name);
    // The rows every open reads and their order, until another view is set:
    // its condition holds together with the filter when the open carries
    // that, and what a user typed reaches the engine only as its values,
    // never as SQL text. Another view closes the table (its rows were read
    // for the old one); the same view keeps it open.
    const TRowView &View() const { return view_; }
    void setView(TRowView view);
    bool PrimaryAutoInc() const { return primaryAutoInc_; }
    void setPrimaryAutoInc(bool v) { primaryAutoInc_ = v; }

    // The text of the last statement built (SELECT, UPDATE, INSERT or DELETE).
    const std::string &LastTableSQL() const { return lastTableSQL_; }
    int64_t CurrentRowid() const { return currentRowid_; }

protected:
    void InternalOpen() override;
    bool InternalPost() override;
    void InternalDelete() override;
    void FillNewRecord(TRecord &record) override;
    std::string OrderByClause() const override { return view_.orderBy; }
    bool StatementHasWhere() const override { return carriesFilter() || view_.narrowed(); }
    // The whole table, unfiltered, is read in chunks (sorted, at once); a
    // search's few rows at once.
    std::string ChunkedTable() const override;

private:
    bool carriesFilter() const { return Filtered() && !Filter().empty(); }
    void postUpdate();
    // Answers whether the engine gave a column a value the new record does
    // not show (an expression default), so the row must be read back.
    bool postInsert();
    void readRowBack(int64_t rowid);
    const std::vector<int> &assignedFields();
    const std::vector<TColumnDefault> &columnDefaults();
    // Runs fn in the AutoCommit transaction: committed after it, rolled back
    // when it or the commit fails.
    template <typename Fn>
    void inAutoCommit(const std::string &transactionKind, bool plainBegin, Fn &&fn);
    static std::string joinLines(const std::vector<std::string> &lines);

    std::string tableName_;
    TRowView view_;
    bool primaryAutoInc_ = false;
    std::vector<std::string> sqlLines_;
    // A statement's texts for one set of assigned fields: bulk edits of one
    // column and the rows of an import post the same statement row after row.
    struct StatementShape {
        std::vector<int> fields; // assigned, ascending
        uint64_t generation = 0;
        std::string table;
        bool autoInc = false;
        std::string shown;    // parameters by name, as LastTableSQL shows them
        std::string compiled; // parameters as "?" (an UPDATE's rowid last)
        std::vector<int> binding;
        bool matches(const std::vector<int> &f, uint64_t g, const std::string &t, bool a) const
        {
            return generation == g && autoInc == a && fields == f && table == t;
        }
    };
    StatementShape insertShape(const std::vector<int> &assigned, bool autoIncFirst) const;
    StatementShape update_;
    StatementShape insert_;
    std::optional<std::vector<TColumnDefault>> defaults_; // by field, read once per open
    std::optional<TRecord> defaultsRecord_;               // the literal defaults, in their slots
    std::vector<bool> defaultShown_;                      // by field: a literal default in defaultsRecord_
    bool defaultsUnshown_ = false;                        // a default the new record cannot show
    std::vector<int> assigned_;                           // the fields a post writes
    std::string lastTableSQL_;
    int64_t currentRowid_ = -1;
};

} // namespace torvik::dataset
