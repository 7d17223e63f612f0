/*
 * Compares the read, typed and file values of the fields a post writes. DescribeConflict and
 * ConflictText turn the conflicting fields into a description and a GBK message. RebasedOnFile
 * builds the record to post after the user has chosen which typed values win.
 */
#include "dataset/PostConflict.h"

#include "dataset/Field.h"
#include "dataset/FileRows.h"
#include "text/Gbk.h"

#include <QString>

namespace torvik::dataset {

std::vector<int> FieldsInConflict(TRecordView read, TRecordView typed, TRecordView onFile, const TRecordLayout &layout,
                                  const std::vector<int> &written)
{
    std::vector<int> conflicts;
    // Only fields the post writes are checked, and conflicts keep the order of `written`.
    for (int i : written) {
        const TSlot &slot = layout.slot(i);
        // The file holding what the user typed is no conflict either: both
        // want the same value.
        if (!SameSlotValue(read, onFile, slot) && !SameSlotValue(typed, onFile, slot))
            conflicts.push_back(i);
    }
    return conflicts;
}

TPostConflict DescribeConflict(int64_t rowid, int recordNumber, const std::vector<int> &fields, const TFields &all,
                               TRecordView read, TRecordView typed, TRecordView onFile)
{
    TPostConflict conflict{rowid, recordNumber, {}};
    for (int i : fields) {
        // `all` is indexed by the same field index as the layout's slots.
        const TField &field = *all[i];
        conflict.fields.push_back(
            {i, field.DisplayName(), field.TextIn(read), field.TextIn(onFile), field.TextIn(typed)});
    }
    return conflict;
}

std::string ConflictText(const TPostConflict &conflict)
{
    const auto shown = [](const std::string &value) {
        // An empty value gets a placeholder, so the message never shows a blank.
        return value.empty() ? QStringLiteral("(空)") : text::fromGbk(value);
    };
    // The message is built as a QString from GBK pieces and turned back into GBK once at the end.
    QString out = QStringLiteral("另一个程序在读取后修改了第 %1 行（rowid %2）：").arg(conflict.recordNumber).arg(conflict.rowid);
    for (const TConflictField &f : conflict.fields)
        out += QStringLiteral("\r\n%1：读取时 %2，现在 %3，您输入 %4")
                   .arg(text::fromGbk(f.name), shown(f.read), shown(f.onFile), shown(f.typed));
    return text::toGbk(out);
}

TRecord RebasedOnFile(TRecordView onFile, TRecordView typed, const TRecordLayout &layout,
                      const std::vector<int> &typedWins)
{
    // A deep copy of the file's row, so the result owns its own blob bytes. Fields outside
    // typedWins keep the file's values.
    TRecord rebased = TRecord::CopyOf(layout, onFile.bytes, onFile.side);
    for (int i : typedWins)
        CopySlotValueOf(typed, rebased, layout.slot(i));
    return rebased;
}

} // namespace torvik::dataset
