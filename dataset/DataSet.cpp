/*
 * Implements the dataset's states (inactive, browse, edit, insert) over a cache of records, with
 * CurrentIndex as the cursor into it. Edit and insert work on a separate edit buffer with one
 * assigned flag per field. Post hands that buffer to InternalPost, and Cancel drops it. While
 * inserting, the view shows one extra row at insertRow_, and the cached rows after it move down by
 * one. Navigation first settles any pending edit through CheckBrowseMode. Notify passes each
 * change to the attached sources, and DisableControls/EnableControls fold a batch of changes into
 * one notice.
 */
#include "dataset/DataSet.h"

#include "dataset/AsciiText.h"
#include "dataset/DataSource.h"
#include "dataset/Errors.h"
#include "dataset/RecordValues.h"
#include "text/Gbk.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace torvik::dataset {

namespace {

// Case-sensitive matching compares raw bytes. Case-blind matching decodes both sides from GBK and
// compares them with a collator for the system locale, after cutting the record to the search
// length for a partial key. A partial key longer than the record falls through to a whole-text
// comparison.
bool keyMatches(const std::string &recordText, const std::string &searchText, TLocateOptions options)
{
    const bool partial = options & loPartialKey;
    if (!(options & loCaseInsensitive)) {
        if (partial && recordText.size() >= searchText.size())
            return recordText.compare(0, searchText.size(), searchText) == 0;
        return recordText == searchText;
    }
    QString record = text::fromGbk(recordText);
    const QString search = text::fromGbk(searchText);
    if (partial && record.size() >= search.size())
        record.truncate(search.size());
    // Built once, on first use, from the system locale of that moment.
    static QCollator collator = [] {
        QCollator c(QLocale::system());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(record, search) == 0;
}

} // namespace

TDataSet::TDataSet(QObject *owner) : QObject(owner) {}

TDataSet::~TDataSet()
{
    for (const QPointer<TDataSource> &s : sources_) {
        if (s)
            s->dataSetGone(this);
    }
}

// Debug-only check of what each state allows. The edit buffer, sized to the layout, and one
// assigned flag per field exist only in edit and insert, and the insert row fields are set only in
// insert. In browse and edit the cursor is a cached index; with an empty cache it may be -1 or 0.
void TDataSet::assertInvariants() const
{
#ifndef NDEBUG
    const int cached = CachedCount();
    const bool noEdit = editBuffer_.empty() && assigned_.empty() && !modified_;
    const bool noInsert = insertRow_ == -1 && indexBeforeInsert_ == -1;
    const bool editRecord = editBuffer_.size() == size_t(layout_.DataSize()) && assigned_.size() == size_t(fields_.Count());
    switch (state_) {
    case TDataSetState::dsInactive:
        assert(fields_.Count() == 0 && CurrentIndex == -1 && noEdit && noInsert);
        break;
    case TDataSetState::dsBrowse:
        assert(noEdit && noInsert);
        assert(CurrentIndex >= -1 && CurrentIndex < std::max(cached, 1));
        assert(cached == 0 || CurrentIndex >= 0);
        break;
    case TDataSetState::dsEdit:
        assert(editRecord && noInsert);
        assert(CurrentIndex < std::max(cached, 1) && (cached == 0 || CurrentIndex >= 0));
        break;
    case TDataSetState::dsInsert:
        assert(editRecord);
        assert(insertRow_ >= 0 && insertRow_ <= cached);
        break;
    }
#endif
}

void TDataSet::leaveInsert()
{
    insertRow_ = -1;
    indexBeforeInsert_ = -1;
}

void TDataSet::setActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TDataSet::Open()
{
    if (Active())
        return;
    fire(BeforeOpen);
    // If opening or building the fields throws, the dataset is closed again and the cursor cleared
    // before the error goes on, so it stays inactive.
    try {
        InternalOpen();
        fields_.Rebuild(*this, fieldDefs_, layout_);
    } catch (...) {
        InternalClose();
        fields_.Clear();
        CurrentIndex = -1;
        throw;
    }
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    CurrentIndex = CachedCount() > 0 ? 0 : -1;
    bof_ = true;
    eof_ = CachedCount() == 0 && !BrowseRecord();
    Notify(TDataEvent::DataSetChange);
    fire(AfterOpen);
    fire(AfterScroll);
    assertInvariants();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    fire(BeforeClose);
    discardEditBuffer();
    leaveInsert();
    InternalClose();
    fields_.Clear();
    state_ = TDataSetState::dsInactive;
    CurrentIndex = -1;
    bof_ = eof_ = true;
    Notify(TDataEvent::DataSetChange);
    fire(AfterClose);
    assertInvariants();
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    fire(BeforeRefresh);
    const int recNo = RecNo();
    Close();
    Open();
    setRecNo(recNo);
    fire(AfterRefresh);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(text::toGbk(QStringLiteral("无法对已关闭的数据集执行此操作")));
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    // A pending edit is first filled from the controls. If nothing marked it modified, it is
    // cancelled instead of posted, so an untouched insert row leaves nothing behind.
    if (Editing()) {
        UpdateRecord();
        if (modified_)
            Post();
        else
            Cancel();
    }
}

bool TDataSet::IsEmpty() const
{
    return !ActiveView() && ViewRowCount() == 0;
}

int TDataSet::RecordCount() const
{
    return Active() ? CachedCount() : 0;
}

void TDataSet::Resync()
{
    // Clamps the cursor into the cache: index 7 with 5 cached rows becomes 4, and -1 becomes 0
    // whenever any row exists.
    const int count = CachedCount();
    if (count == 0)
        CurrentIndex = -1;
    else
        CurrentIndex = std::clamp(CurrentIndex, 0, count - 1);
}

void TDataSet::First()
{
    CheckBrowseMode();
    scroll([this] {
        CurrentIndex = CachedCount() > 0 ? 0 : -1;
        bof_ = true;
        eof_ = CachedCount() == 0;
    });
}

void TDataSet::Last()
{
    CheckBrowseMode();
    scroll([this] {
        CurrentIndex = CachedCount() - 1;
        eof_ = true;
        bof_ = CachedCount() == 0;
    });
}

void TDataSet::Next()
{
    CheckBrowseMode();
    // At the last row, Next only sets eof_ and leaves the cursor there, so a loop that runs until
    // eof visits that row once.
    if (eof_)
        return;
    scroll([this] {
        if (CurrentIndex < CachedCount() - 1) {
            ++CurrentIndex;
            bof_ = false;
        } else {
            eof_ = true;
        }
    });
}

void TDataSet::Prior()
{
    CheckBrowseMode();
    if (bof_)
        return;
    scroll([this] {
        if (CurrentIndex > 0) {
            --CurrentIndex;
            eof_ = false;
        } else {
            bof_ = true;
        }
    });
}

int TDataSet::RecNo()
{
    if (!Active())
        return 0;
    // While inserting, the position is that of the insert row, which the cached rows after it make
    // room for.
    if (Inserting())
        return insertRow_ + 1;
    if (CurrentIndex == -1)
        return CachedCount() > 0 ? 1 : 0;
    return CurrentIndex + 1;
}

void TDataSet::setRecNo(int value)
{
    CheckActive();
    // Values up to two past the last row are taken and then clamped by Resync: with 5 cached rows,
    // 6 lands on row 5 and 0 on row 1, while 7 or more leaves the cursor where it was.
    if (value < 0 || value >= CachedCount() + 2)
        return;
    CheckBrowseMode();
    scroll([this, value] {
        CurrentIndex = value - 1;
        Resync();
        bof_ = eof_ = false;
        if (CachedCount() == 0)
            bof_ = eof_ = true;
    });
}

template <typename Fn>
void TDataSet::withErrorEvent(const TDataSetErrorEvent &handler, Fn &&fn)
{
    // The loop repeats only while the handler answers daRetry; any other answer, or no handler,
    // rethrows the original exception.
    for (;;) {
        try {
            fn();
            return;
        } catch (const std::exception &e) {
            TDataAction action = TDataAction::daFail;
            if (handler)
                handler(*this, e, action);
            if (action != TDataAction::daRetry)
                throw;
        }
    }
}

void TDataSet::Edit()
{
    if (Editing())
        return;
    CheckActive();
    CheckCanModify();
    const TRecordView current = BrowseRecord();
    if (!current) {
        Insert();
        return;
    }
    fire(BeforeEdit);
    withErrorEvent(OnEditError, [&] {
        // The copy and the flags are built first and moved in at the end, so a throw while copying
        // leaves the old buffer and flags as they were.
        std::vector<bool> assigned(size_t(fields_.Count()), false);
        editBuffer_ = TRecord::CopyOf(layout_, current.bytes, current.side);
        assigned_ = std::move(assigned);
    });
    state_ = TDataSetState::dsEdit;
    modified_ = false;
    Notify(TDataEvent::UpdateState);
    fire(AfterEdit);
    assertInvariants();
}

void TDataSet::Insert()
{
    startInsert(false);
}

void TDataSet::Append()
{
    startInsert(true);
}

void TDataSet::startInsert(bool append)
{
    CheckBrowseMode();
    CheckCanModify();
    fire(BeforeInsert);
    fire(BeforeScroll);
    // The cursor from before the insert is kept, so a Cancel or a refused Post can put it back.
    indexBeforeInsert_ = CurrentIndex;
    if (append)
        CurrentIndex = CachedCount();
    // Append puts the insert row after the last cached row. Insert puts it at the cursor, or at 0
    // on an empty cache, and the current row moves down one view row.
    insertRow_ = append ? CachedCount() : std::max(CurrentIndex, 0);
    std::vector<bool> assigned(size_t(fields_.Count()), false);
    InitNewRecord(editBuffer_, layout_);
    FillNewRecord(editBuffer_);
    assigned_ = std::move(assigned);
    // The about-to-insert notice goes out before the state changes and the inserted notice after
    // it, so the sources see ViewRowCount grow by one between the two.
    Notify(TDataEvent::RowsAboutToBeInserted, insertRow_);
    state_ = TDataSetState::dsInsert;
    modified_ = false;
    Notify(TDataEvent::RowsInserted, insertRow_);
    fire(OnNewRecord);
    Notify(TDataEvent::UpdateState);
    fire(AfterInsert);
    fire(AfterScroll);
    assertInvariants();
}

void TDataSet::Post()
{
    if (!Editing())
        return;
    UpdateRecord();
    fire(BeforePost);
    const bool inserting = Inserting();
    const int viewRow = ActiveViewRow();
    bool taken = false;
    withErrorEvent(OnPostError, [&] { taken = InternalPost(); });
    if (taken) {
        editBuffer_.clear();
        assigned_.clear();
        state_ = TDataSetState::dsBrowse;
        leaveInsert();
        Resync();
        Notify(TDataEvent::RowChanged, inserting ? std::min(viewRow, CurrentIndex) : CurrentIndex);
    } else {
        // Nothing was written: the record goes, as after a cancel.
        if (inserting)
            Notify(TDataEvent::RowsAboutToBeRemoved, insertRow_);
        discardEditBuffer();
        state_ = TDataSetState::dsBrowse;
        showDroppedEdit(inserting);
    }
    modified_ = false;
    // Either way the dataset is back in browse, with bof_ and eof_ true only on an empty cache.
    bof_ = eof_ = CachedCount() == 0;
    Notify(TDataEvent::UpdateState);
    fire(AfterPost);
    assertInvariants();
}

void TDataSet::UpdateRecord()
{
    if (!Editing())
        return;
    // Iterates a copy, so sources attaching or detaching during the loop do not disturb it.
    const auto sources = sources_;
    for (const QPointer<TDataSource> &s : sources)
        if (s && s->Enabled())
            s->updateRecord();
}

bool TDataSet::InsertingUntouched()
{
    if (state_ != TDataSetState::dsInsert)
        return false;
    UpdateRecord();
    return !modified_;
}

void TDataSet::Cancel()
{
    if (!Editing())
        return;
    fire(BeforeCancel);
    const bool inserting = Inserting();
    // The removal notice goes out while the insert row is still counted; RowsRemoved follows in
    // showDroppedEdit once the row is gone.
    if (inserting)
        Notify(TDataEvent::RowsAboutToBeRemoved, insertRow_);
    discardEditBuffer();
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    showDroppedEdit(inserting);
    Notify(TDataEvent::UpdateState);
    fire(AfterCancel);
    assertInvariants();
}

// The edit buffer is gone: an inserted record leaves the sources' rows and the
// cursor returns to where the insert began; an edited one shows its stored
// values again.
void TDataSet::showDroppedEdit(bool inserting)
{
    if (inserting) {
        CurrentIndex = indexBeforeInsert_;
        const int removedRow = insertRow_;
        leaveInsert();
        Resync();
        Notify(TDataEvent::RowsRemoved, removedRow);
    } else {
        Notify(TDataEvent::RowChanged, CurrentIndex);
    }
}

// Drops the edit record; an insert row stays for the notices that follow.
void TDataSet::discardEditBuffer()
{
    editBuffer_.clear();
    assigned_.clear();
    modified_ = false;
    if (Editing())
        state_ = TDataSetState::dsBrowse;
}

void TDataSet::Delete()
{
    CheckActive();
    // During an insert, Delete only drops the unposted row. During an edit, the changes are
    // discarded and the stored row itself is deleted.
    if (Inserting()) {
        Cancel();
        return;
    }
    if (state_ == TDataSetState::dsEdit) {
        discardEditBuffer();
        Notify(TDataEvent::UpdateState);
    }
    if (CachedCount() == 0)
        throw EDatabaseError(text::toGbk(QStringLiteral("无法对空数据集执行此操作")));
    fire(BeforeDelete);
    fire(BeforeScroll);
    withErrorEvent(OnDeleteError, [&] { InternalDelete(); });
    Resync();
    bof_ = eof_ = CachedCount() == 0;
    Notify(TDataEvent::DataSetScroll);
    fire(AfterDelete);
    fire(AfterScroll);
    assertInvariants();
}

void TDataSet::InsertRecord(const std::vector<std::string> &values)
{
    Insert();
    // Values fill the fields in order. Extra values are ignored, and fields without a value keep
    // what the new record was filled with.
    for (size_t i = 0; i < values.size() && int(i) < fields_.Count(); ++i)
        fields_[int(i)]->setAsString(values[i]);
    Post();
}

void TDataSet::AppendRecord(const std::vector<std::string> &values)
{
    Append();
    for (size_t i = 0; i < values.size() && int(i) < fields_.Count(); ++i)
        fields_[int(i)]->setAsString(values[i]);
    Post();
}

TBookmark TDataSet::GetBookmark() const
{
    // None when no cached row is current: on an empty cache, and during an append, where the
    // cursor sits one past the cache.
    if (!Active() || CurrentIndex < 0 || CurrentIndex >= CachedCount())
        return std::nullopt;
    return CachedBookmark(CurrentIndex);
}

void TDataSet::UnknownBookmark()
{
    throw EDatabaseError("Bookmark not found");
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    CheckBrowseMode();
    const int index = bookmark ? CachedIndexOfBookmark(*bookmark) : -1;
    // A missing or unknown bookmark goes to UnknownBookmark, which throws, so the cursor does not
    // move.
    if (index < 0) {
        UnknownBookmark();
        return;
    }
    scroll([this, index] {
        CurrentIndex = index;
        bof_ = eof_ = false;
    });
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    return Active() && bookmark && CachedIndexOfBookmark(*bookmark) >= 0;
}

int TDataSet::CompareBookmarks(const TBookmark &a, const TBookmark &b) const
{
    if (!a || !b)
        return 0;
    return *a < *b ? -1 : *a > *b ? 1 : 0;
}

void TDataSet::setFilter(const std::string &filter)
{
    // An open dataset is reopened so that the new filter takes effect; a closed one keeps it for
    // the next Open.
    if (Active()) {
        Close();
        filter_ = filter;
        Open();
    } else {
        filter_ = filter;
    }
}

bool TDataSet::Locate(const std::string &keyFields, const std::vector<std::string> &keyValues,
                      TLocateOptions options)
{
    CheckBrowseMode();
    std::vector<const TField *> keys;
    for (const std::string &name : splitList(keyFields))
        keys.push_back(FieldByName(name));
    const int count = CachedCount();
    if (count == 0 || keys.empty())
        return false;
    DisableControls();
    int found = -1;
    for (int i = 0; i < count && found < 0; ++i) {
        const TRecordView record = CachedRecord(i);
        bool all = true;
        for (size_t k = 0; k < keys.size() && all; ++k) {
            // A single key field always compares with the first value. With several, value k goes
            // with field k, and at() throws when fewer values are given.
            const std::string &search = keys.size() == 1 ? keyValues.at(0) : keyValues.at(k);
            all = keyMatches(keys[k]->TextIn(record), search, options);
        }
        if (all)
            found = i;
    }
    // When nothing matches, the cursor ends on the last row. The scroll notice is held and
    // delivered by EnableControls if this is the outermost batch.
    CurrentIndex = found >= 0 ? found : count - 1;
    bof_ = eof_ = false;
    Notify(TDataEvent::DataSetScroll);
    EnableControls();
    assertInvariants();
    return found >= 0;
}

std::vector<std::string> TDataSet::Lookup(const std::string &keyFields, const std::vector<std::string> &keyValues,
                                          const std::string &resultFields)
{
    std::vector<std::string> out;
    // Options 0 means exact, case-sensitive whole matching. The cursor moves as Locate leaves it,
    // and no match gives an empty result.
    if (!Locate(keyFields, keyValues, 0))
        return out;
    for (const std::string &name : splitList(resultFields))
        out.push_back(FieldByName(name)->AsString());
    return out;
}

void TDataSet::DisableControls()
{
    ++disableCount_;
}

void TDataSet::EnableControls()
{
    // Unbalanced calls are ignored, and only the outermost call delivers. A held change is sent
    // instead of a held scroll, never both.
    if (disableCount_ == 0)
        return;
    if (--disableCount_ > 0)
        return;
    const bool change = pendingChange_;
    const bool scroll = pendingScroll_;
    pendingChange_ = pendingScroll_ = false;
    if (change)
        Notify(TDataEvent::DataSetChange);
    else if (scroll)
        Notify(TDataEvent::DataSetScroll);
}

void TDataSet::Notify(TDataEvent event, int info)
{
    // While controls are disabled, nothing is delivered, not even to detail datasets. Scrolls set
    // one flag, UpdateState and RecordChange are dropped, and any other event counts as a full
    // change.
    if (disableCount_ > 0) {
        if (event == TDataEvent::DataSetScroll)
            pendingScroll_ = true;
        else if (event != TDataEvent::UpdateState && event != TDataEvent::RecordChange)
            pendingChange_ = true;
        return;
    }
    const auto sources = sources_;
    for (const QPointer<TDataSource> &s : sources) {
        if (s)
            s->deliver(event, info);
    }
    DataEventForDetails(event);
}

void TDataSet::attach(TDataSource *source)
{
    sources_.push_back(source);
}

void TDataSet::detach(TDataSource *source)
{
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                  [&](const QPointer<TDataSource> &s) { return !s || s == source; }),
                   sources_.end());
}

int TDataSet::ViewRowCount() const
{
    if (!Active())
        return 0;
    return CachedCount() + (Inserting() ? 1 : 0);
}

TRecordView TDataSet::ViewRecord(int row) const
{
    if (Inserting()) {
        if (row == insertRow_)
            return editBuffer_.view();
        // Rows after the insert row map to the cached row one above: with insertRow_ 2, view row 3
        // is cached row 2.
        return CachedRecord(row > insertRow_ ? row - 1 : row);
    }
    // In edit state the current row shows the edit buffer, so changes that are not yet posted are
    // visible.
    if (state_ == TDataSetState::dsEdit && row == CurrentIndex)
        return editBuffer_.view();
    return CachedRecord(row);
}

TBookmark TDataSet::ViewRowBookmark(int row) const
{
    if (row < 0 || row >= ViewRowCount())
        return std::nullopt;
    int index = row;
    if (Inserting()) {
        if (row == insertRow_)
            return std::nullopt;
        if (row > insertRow_)
            --index;
    }
    return CachedBookmark(index);
}

int TDataSet::ActiveViewRow() const
{
    return Inserting() ? insertRow_ : CurrentIndex;
}

TRecordView TDataSet::ActiveView() const
{
    switch (state_) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
        return editBuffer_.view();
    case TDataSetState::dsBrowse:
        return BrowseRecord();
    default:
        return {};
    }
}

TRecord *TDataSet::WritableRecord()
{
    if (!Editing())
        throw EDatabaseError(text::toGbk(QStringLiteral("数据集不处于编辑或插入状态")));
    return &editBuffer_;
}

void TDataSet::FieldChanged(TField &field)
{
    modified_ = true;
    if (size_t(field.Index()) < assigned_.size())
        assigned_[size_t(field.Index())] = true;
    Notify(TDataEvent::RecordChange, field.Index());
}

void TDataSet::FieldLabelChanged(TField &)
{
    Notify(TDataEvent::LayoutChange);
}

} // namespace torvik::dataset
