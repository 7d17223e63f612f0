/*
 * Adapts a dataset, reached through a data source, to a Qt table model whose rows are the
 * dataset's view rows and whose columns are its fields. Data events from the source become model
 * resets, row insert and remove brackets, and cell or header change signals. Moves that can shift
 * the current record end with currentRecordChanged, which hands the view the dataset's active row.
 * rows_ and columns_ hold the counts the view was last told, and cell reads and edits run their
 * dataset calls inside reportingLater.
 */
#include "dataset/DatasetTableModel.h"

#include "dataset/Errors.h"
#include "dataset/UiHooks.h"
#include "text/Gbk.h"
#include "text/HexDigits.h"

namespace torvik::dataset {

DatasetTableModel::DatasetTableModel(TDataSource *source, QObject *parent)
    : QAbstractTableModel(parent), source_(source)
{
    // With no source there is nothing to connect, and the model stays empty.
    if (source_) {
        connect(source_, &TDataSource::dataEvent, this, &DatasetTableModel::onDataEvent);
        connect(source_, &TDataSource::dataSetReplaced, this, &DatasetTableModel::resetAll);
    }
    resetAll();
}

void DatasetTableModel::resetAll()
{
    beginResetModel();
    TDataSet *ds = DataSet();
    // An inactive dataset or a disabled source shows as an empty table; the counts are read only
    // between the reset's begin and end.
    const bool shown = ds && ds->Active() && source_->Enabled();
    rows_ = shown ? ds->ViewRowCount() : 0;
    columns_ = shown ? ds->FieldCount() : 0;
    endResetModel();
}

void DatasetTableModel::onDataEvent(TDataEvent event, int info)
{
    TDataSet *ds = DataSet();
    switch (event) {
    case TDataEvent::DataSetChange:
        resetAll();
        break;
    case TDataEvent::DataSetScroll:
        followActiveRow();
        break;
    case TDataEvent::RecordChange:
        // info is the field's index; the dataset's ActiveViewRow() is the row to repaint and must
        // be 0 or more for a cell to exist.
        if (ds && info >= 0 && info < columns_ && ds->ActiveViewRow() >= 0) {
            const QModelIndex cell = index(ds->ActiveViewRow(), info);
            emit dataChanged(cell, cell);
        }
        break;
    case TDataEvent::LayoutChange:
        if (columns_ > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
        break;
    case TDataEvent::RowsAboutToBeInserted:
        // info is the view row. rows_ keeps the old count until RowsInserted, so the view sees the
        // new row only after endInsertRows.
        beginInsertRows({}, info, info);
        break;
    case TDataEvent::RowsInserted:
        // The dataset already counts the new row, so re-reading gives one more than before.
        rows_ = ds ? ds->ViewRowCount() : 0;
        endInsertRows();
        followActiveRow();
        break;
    case TDataEvent::RowsAboutToBeRemoved:
        beginRemoveRows({}, info, info);
        break;
    case TDataEvent::RowsRemoved:
        rows_ = ds ? ds->ViewRowCount() : 0;
        endRemoveRows();
        followActiveRow();
        break;
    case TDataEvent::RowChanged:
        // If the counts no longer match what the view was told, a single row repaint would be
        // wrong, so the model resets instead.
        if (!ds || rows_ != ds->ViewRowCount() || columns_ != ds->FieldCount()) {
            resetAll();
        } else if (info >= 0 && info < rows_ && columns_ > 0) {
            emit dataChanged(index(info, 0), index(info, columns_ - 1));
        }
        followActiveRow();
        break;
    case TDataEvent::AllRowsRead:
        break; // the rows were counted all along
    case TDataEvent::UpdateState:
        emit editStateChanged();
        break;
    }
}

// Rows came or went, or a post moved the record: whatever the view did with
// its own current index meanwhile, it goes back to the dataset's record.
void DatasetTableModel::followActiveRow()
{
    if (TDataSet *ds = DataSet(); ds && ds->Active())
        emit currentRecordChanged(ds->ActiveViewRow());
}

int DatasetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int DatasetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns_;
}

namespace {

bool isNumberType(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD: return true;
    default: return false;
    }
}


// A blob's bytes as hexadecimal digits, two per byte: raw bytes decoded as
// GBK would show garbage and could not be typed back.
QString hexOf(const std::string &bytes)
{
    return QString::fromLatin1(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())).toHex().toUpper());
}

// The bytes typed as hexadecimal digits; spaces between them are allowed.
std::string bytesOfHex(const QString &typed, const std::string &fieldName)
{
    std::string bytes;
    // The first digit of a pair waits here, -1 when none waits: "0A ff" gives the bytes 0x0A and
    // 0xFF.
    int high = -1;
    for (const QChar c : typed) {
        if (c.isSpace())
            continue;
        // Characters outside ASCII are rejected before being narrowed to char, so they cannot
        // alias a hex digit.
        const int digit = c.unicode() < 128 ? text::hexDigitValue(char(c.unicode())) : -1;
        if (digit < 0)
            throw EDatabaseError(text::toGbk(QStringLiteral("'%1' 不是有效的十六进制数据（字段 %2）")
                                                 .arg(typed, text::fromGbk(fieldName))));
        if (high < 0) {
            high = digit;
        } else {
            bytes += char(high * 16 + digit);
            high = -1;
        }
    }
    // An odd count of digits, such as "ABC", leaves one waiting and fails rather than dropping it.
    if (high >= 0)
        throw EDatabaseError(text::toGbk(QStringLiteral("'%1' 的十六进制位数不是偶数（字段 %2）")
                                             .arg(typed, text::fromGbk(fieldName))));
    return bytes;
}

} // namespace

QVariant DatasetTableModel::data(const QModelIndex &index, int role) const
{
    TDataSet *ds = DataSet();
    // The cached counts are checked, not the dataset's, so reads agree with the shape the view was
    // last told.
    if (!ds || !index.isValid() || index.row() >= rows_ || index.column() >= columns_)
        return {};
    // Numbers line up by their last digit, as in a spreadsheet.
    if (role == Qt::TextAlignmentRole) {
        if (index.column() < ds->FieldCount() && isNumberType(ds->Fields()[index.column()]->DataType()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    QVariant result;
    // The result stays an invalid QVariant when the record view is empty; binary fields show as
    // hex so bytesOfHex can read the same text back.
    reportingLater([&] {
        const TRecordView record = ds->ViewRecord(index.row());
        const TField &field = *ds->Fields()[index.column()];
        if (record)
            result = isBinaryType(field.DataType()) ? hexOf(field.TextIn(record)) : text::fromGbk(field.TextIn(record));
        return true;
    });
    return result;
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    TDataSet *ds = DataSet();
    // The section must fit both the cached column count and the dataset's current field count.
    if (!ds || section < 0 || section >= columns_ || section >= ds->FieldCount())
        return {};
    return text::fromGbk(ds->Fields()[section]->DisplayName());
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell claims to be editable; writeCell refuses any row but the active one.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

// Answers the view row the dataset ended on, or -1 when the row is out of range or nothing moved.
int DatasetTableModel::moveToRow(int row)
{
    int reached = -1;
    reportingLater([&] {
        TDataSet *ds = DataSet();
        if (!ds || !ds->Active() || row < 0 || row >= rows_)
            return false;
        const int inserted = ds->ActiveViewRow();
        // Staying on the active row moves nothing, so an untouched insert there is kept.
        if (row == inserted) {
            reached = row;
            return true;
        }
        // Asked before CheckBrowseMode, which is what drops the untouched record and so removes
        // its row.
        const bool dropsNewRow = ds->InsertingUntouched();
        ds->CheckBrowseMode(); // posts, or drops an untouched record
        // Inserting at row 2 and moving to row 5: the new row is dropped, old row 5 becomes row 4,
        // and setRecNo(5) reaches it, RecNo counting from 1.
        if (dropsNewRow && row > inserted)
            --row; // the rows after the dropped one moved up
        ds->setRecNo(row + 1);
        reached = ds->ActiveViewRow();
        return true;
    });
    return reached;
}

bool DatasetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    return reportingLater([&] {
        return writeCell(index, value.toString());
    });
}

bool DatasetTableModel::writeCell(const QModelIndex &index, const QString &text)
{
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || !index.isValid() || index.column() >= ds->FieldCount())
        return false;
    // A view writes only into the record the dataset is on: a cell of
    // another row would put the text into the wrong record.
    if (index.row() != ds->ActiveViewRow())
        return false;
    TField &field = *ds->Fields()[index.column()];
    // The text is converted before Edit, so bad hex throws without starting an edit.
    const std::string stored = isBinaryType(field.DataType()) ? bytesOfHex(text, field.DisplayName()) : text::toGbk(text);
    if (ds->State() == TDataSetState::dsBrowse)
        ds->Edit();
    field.setAsString(stored);
    return true;
}

bool DatasetTableModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // Only one row at a time can be inserted, matching the dataset's single insert record.
    if (parent.isValid() || count != 1)
        return false;
    return reportingLater([&] {
        TDataSet *ds = DataSet();
        if (!ds || !ds->Active())
            return false;
        // A row at or past the record count appends; otherwise the dataset must land on that row
        // before inserting there.
        if (row >= ds->RecordCount()) {
            ds->Append();
        } else {
            if (moveToRow(row) != row)
                return false;
            ds->Insert();
        }
        return true;
    });
}

bool DatasetTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count < 1)
        return false;
    return reportingLater([&] {
        TDataSet *ds = DataSet();
        if (!ds || !ds->Active())
            return false;
        // Each delete moves the next row into the same index, so the same row is reached again; a
        // failed move stops the loop and earlier deletions stay.
        for (int i = 0; i < count; ++i) {
            if (moveToRow(row) != row)
                return false;
            ds->Delete();
        }
        return true;
    });
}

bool DatasetTableModel::submit()
{
    return reportingLater([&] {
        TDataSet *ds = DataSet();
        // With nothing being edited there is nothing to submit, which counts as success.
        if (!ds || !ds->Editing())
            return true;
        ds->CheckBrowseMode();
        return true;
    });
}

void DatasetTableModel::revert()
{
    reportingLater([&] {
        if (TDataSet *ds = DataSet())
            ds->Cancel();
        return true;
    });
}

} // namespace torvik::dataset
