/*
 * Reads a Paradox table for the exchange layer. The constructor first has checkParadoxTable
 * validate the file and opens the .mb file beside it, then opens the table read-only and hands the
 * FILE to pxlib, refusing the table if pxlib's field count or record size differs from the checked
 * layout. Field offsets are summed from the checked sizes, and every memo and blob value is read
 * once up front so that a bad one refuses the whole table. readRecord fills the shared record
 * buffer through pxlib, and text decodes one field of that buffer by its type, BCD and blob values
 * without pxlib.
 */
#include "exchange/ParadoxTable.h"

#include "dataset/Errors.h"
#include "dataset/TextConvert.h"
#include "exchange/FileError.h"
#include "exchange/HexText.h"
#include "text/Gbk.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace torvik::exchange {

namespace {

// pxlib reports through a handler; the last message explains a failed call.
void rememberError(pxdoc_t *, int, const char *message, void *data)
{
    *static_cast<std::string *>(data) = message ? message : "";
}

// Paradox dates count days from 0001-01-01 as day 1, as the dataset layer's
// day numbers do; timestamps count milliseconds on the same scale. A day
// outside the years 1 to 9999 is a damaged value.
constexpr double kLastParadoxDay = 3652059; // 9999-12-31

// Accepts days from 1 up to, but not including, the day after kLastParadoxDay, so a fraction
// within the last day, as a timestamp gives, still passes; 0 and negative days fail.
bool isParadoxDay(double day)
{
    return day >= 1 && day < kLastParadoxDay + 1;
}

// Subtracts kDayNumberOf18991230, so that day becomes 0 on the dataset layer's scale and the day
// after it 1.
double dayCountOfParadoxDay(double day)
{
    return day - dataset::kDayNumberOf18991230;
}

// Code pages 936 and 0 read as GBK. 850 and 437 ask Qt for "IBM850" or "IBM437", and any other
// page for "windows-" plus its number: 1252 gives "windows-1252". A page Qt has no decoder for
// also falls back to GBK.
QString decodeName(const char *name, int codePage)
{
    if (codePage == 936 || codePage == 0)
        return text::fromGbk(name);
    QStringDecoder decoder(codePage == 850 || codePage == 437 ? QByteArray("IBM" + QByteArray::number(codePage))
                                                              : QByteArray("windows-" + QByteArray::number(codePage)));
    if (!decoder.isValid())
        return text::fromGbk(name);
    return decoder.decode(QByteArrayView(name));
}

// The .mb file beside the table: same name, any letter case of the ending.
QString blobFileOf(const QString &tablePath)
{
    const QFileInfo table(tablePath);
    const QString wanted = table.completeBaseName() + QLatin1String(".mb");
    // Whole file names are compared ignoring case, so "T.DB" finds "t.MB"; the first match in the
    // listing wins, and an empty path means no .mb file.
    for (const QFileInfo &entry : table.dir().entryInfoList(QDir::Files))
        if (entry.fileName().compare(wanted, Qt::CaseInsensitive) == 0)
            return entry.filePath();
    return {};
}

// A BCD value as decimal text: 32 digits after the sign byte, complemented
// in negative values, the last `decimals` of them after the point. None when
// a digit is not one. Read here, not by pxlib, which leaks what it allocated
// for a value it then rejects.
std::optional<std::string> bcdText(const char *data, int decimals)
{
    // Reads data[0] for the sign and data[1] to data[16] for the digits, so the field must hold at
    // least 17 bytes.
    constexpr int kDigits = 32;
    // A negative value stores each nibble as 15 minus its digit, so there nibble 0xE reads back as
    // 1.
    const bool positive = (static_cast<unsigned char>(data[0]) & 0x80) != 0;
    std::string text;
    if (!positive)
        text.push_back('-');
    for (int n = 0; n < kDigits; ++n) {
        // The point goes before digit 32 − decimals. With decimals 2 the text is 30 digits, '.',
        // then 2 digits; with decimals 0 the loop never reaches n == 32 and no point is written.
        // Leading zeros stay for the caller's parse.
        if (n == kDigits - decimals)
            text.push_back('.');
        // Digit n sits in byte 1 + n/2, the even digit in the high nibble: digits 0 and 1 both
        // come from data[1].
        const auto b = static_cast<unsigned char>(data[1 + n / 2]);
        const int nibble = n % 2 == 0 ? b >> 4 : b & 0x0F;
        const int digit = positive ? nibble : 0x0F - nibble;
        // A nibble above 9, or in a negative value one below 6, is not a decimal digit and refuses
        // the whole value.
        if (digit > 9)
            return std::nullopt;
        text.push_back(char('0' + digit));
    }
    return text;
}

// Every refusal leaves as a file error naming the table's path and the reason.
[[noreturn]] void refuse(const QString &path, const QString &reason)
{
    throwFileError(QStringLiteral("无法读取Q7数据库文件"), path, reason);
}

bool isBlobType(uint8_t type)
{
    // These are the types text reads through blobValue, and the ones checkBlobValues checks in
    // every record.
    return type == pxfMemoBLOb || type == pxfFmtMemoBLOb || type == pxfBLOb || type == pxfOLE || type == pxfGraphic;
}

} // namespace

struct ParadoxTable::Doc {
    // Stays null when PX_new3 fails, and the destructor then leaves pxlib alone.
    pxdoc_t *px = nullptr;
    // Opened read-only by us, not by pxlib, which would ask for writing too
    // and so fail on a read-only disk (a CD, a mounted backup).
    FILE *file = nullptr;
    // Filled by rememberError with pxlib's latest message, which the constructor shows when
    // PX_open_fp fails.
    std::string lastError;
    // pxlib is closed and deleted before the FILE it reads from is closed.
    ~Doc()
    {
        if (px) {
            PX_close(px);
            PX_delete(px);
        }
        if (file)
            std::fclose(file);
    }
    // Memory pxlib hands out is given back through pxlib.
    struct Freed {
        pxdoc_t *px;
        void operator()(char *p) const
        {
            if (p)
                px->free(px, p);
        }
    };
    // Ties a pointer pxlib returned to this document's free function, so it is released on every
    // path, a throw included.
    std::unique_ptr<char, Freed> owned(char *p) const { return {p, Freed{px}}; }
};

ParadoxTable::ParadoxTable(const QString &path) : path_(path), doc_(std::make_unique<Doc>())
{
    // A folder is refused before anything tries to read it.
    refuseFolder(QStringLiteral("无法读取Q7数据库文件"), path);
    const QString blobPath = blobFileOf(path);
    // checkParadoxTable runs before pxlib sees the file; its ParadoxError, and one from opening
    // the .mb file, becomes this table's file error.
    try {
        layout_ = checkParadoxTable(path);
        if (!blobPath.isEmpty()) {
            blobs_ = std::make_unique<ParadoxBlobFile>(blobPath);
        }
    } catch (const ParadoxError &e) {
        refuse(path, e.reason());
    }
    // The last argument is the data pointer rememberError receives, so each pxlib message lands in
    // doc_->lastError.
    doc_->px = PX_new3(rememberError, nullptr, nullptr, nullptr, &doc_->lastError);
    if (!doc_->px)
        refuse(path, QStringLiteral("内存不足"));
    // On failure errno says why fopen could not open the file, and it becomes the reason.
    doc_->file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!doc_->file)
        refuse(path, systemErrorText(errno));
    if (PX_open_fp(doc_->px, doc_->file) < 0)
        refuse(path, QString::fromLocal8Bit(doc_->lastError));
    // The offsets below come from the checked layout, so pxlib must agree on field count and
    // record size, or the checked offsets would not describe the records it returns.
    if (PX_get_num_fields(doc_->px) != fieldCount() || PX_get_recordsize(doc_->px) != layout_.recordSize)
        refuse(path, QStringLiteral("文件头已损坏"));

    // Each field starts where the previous one ends: sizes 10, 4 and 8 give offsets 0, 10 and 14.
    int offset = 0;
    for (int i = 0; i < fieldCount(); ++i) {
        const pxfield_t *field = PX_get_field(doc_->px, i);
        // A field pxlib does not return, or one without a name, gets the name decoded from an
        // empty string.
        names_.push_back(decodeName(field && field->px_fname ? field->px_fname : "", layout_.codePage));
        offsets_.push_back(offset);
        offset += layout_.fields[size_t(i)].size;
    }
    // Sized to the checked record size, which pxlib's was just compared with, so PX_get_record has
    // room for a whole record.
    record_.resize(size_t(layout_.recordSize));
    // Runs last because it needs readRecord, names_, offsets_ and the record buffer set up above.
    checkBlobValues(path);
}

void ParadoxTable::checkBlobValues(const QString &path)
{
    // A memo or graphic that cannot be read would arrive as nothing at all;
    // the whole table is refused instead, before a row is added.
    std::vector<int> blobFields;
    for (int i = 0; i < fieldCount(); ++i)
        if (isBlobType(layout_.fields[size_t(i)].type))
            blobFields.push_back(i);
    if (blobFields.empty())
        return;
    // With any blob field, every record is read once here; the buffer is left holding the last
    // one, so callers must call readRecord before text.
    for (int r = 0; r < recordCount(); ++r) {
        readRecord(r);
        for (const int field : blobFields) {
            const ParadoxFieldInfo &info = layout_.fields[size_t(field)];
            // The message tells apart a .mb file that is damaged from one that is missing.
            if (!blobValue(record_.data() + offsets_[size_t(field)], info.size))
                refuse(path, QStringLiteral("第%1条记录的字段“%2”的值%3")
                                 .arg(r + 1)
                                 .arg(names_[size_t(field)],
                                      blobs_ ? QStringLiteral("无法从备注文件（.MB）中读出，这个文件已损坏")
                                             : QStringLiteral("在备注文件（.MB）中，但表的旁边没有这个文件")));
        }
    }
}

std::optional<std::string> ParadoxTable::blobValue(const char *data, int size) const
{
    // Without a .mb file only the short values kept in the record itself read.
    return blobs_ ? blobs_->read(data, size) : ParadoxBlobFile().read(data, size);
}

ParadoxTable::~ParadoxTable() = default;

int ParadoxTable::findField(const QString &name) const
{
    // The first field whose name matches, ignoring case, wins.
    for (int i = 0; i < fieldCount(); ++i)
        if (names_[size_t(i)].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ParadoxTable::readRecord(int record)
{
    // The index is checked here before pxlib is asked, and PX_get_record answering 0 also counts
    // as a failure.
    if (record < 0 || record >= recordCount() || !PX_get_record(doc_->px, record, record_.data()))
        throw dataset::EDatabaseError(
            text::toGbk(QStringLiteral("无法读取Q7数据库的第%1条记录").arg(record + 1)));
}

std::string ParadoxTable::text(int field) const
{
    pxdoc_t *px = doc_->px;
    const ParadoxFieldInfo &info = layout_.fields[size_t(field)];
    // pxlib's getters take a non-const pointer; data points at this field's bytes in the current
    // record.
    char *data = const_cast<char *>(record_.data()) + offsets_[size_t(field)];
    const int size = info.size;
    // Builds the error without throwing it, so each case can throw it with the field's name.
    const auto failed = [&] {
        return dataset::EDatabaseError(text::toGbk(
            QStringLiteral("无法读取Q7数据库字段“%1”的值").arg(names_[size_t(field)])));
    };
    const auto floatText = [](double v) { return dataset::floatToText(v); };

    // From each pxlib getter, a negative answer is a failed read, 0 an empty value returned as an
    // empty string, and a positive answer a value.
    switch (info.type) {
    case pxfAlpha: {
        char *value = nullptr;
        const int r = PX_get_data_alpha(px, data, size, &value);
        const auto owned = doc_->owned(value); // whatever the answer, the memory is ours
        if (r < 0)
            throw failed();
        // A null value pointer alongside a positive answer also reads as empty.
        return r == 0 || !value ? std::string() : std::string(value);
    }
    case pxfShort: {
        short v = 0;
        const int r = PX_get_data_short(px, data, size, &v);
        if (r < 0)
            throw failed();
        return r == 0 ? std::string() : std::to_string(v);
    }
    case pxfLong:
    case pxfAutoInc: {
        long v = 0;
        const int r = PX_get_data_long(px, data, size, &v);
        if (r < 0)
            throw failed();
        return r == 0 ? std::string() : std::to_string(v);
    }
    case pxfNumber:
    case pxfCurrency: {
        double v = 0;
        const int r = PX_get_data_double(px, data, size, &v);
        if (r < 0)
            throw failed();
        return r == 0 ? std::string() : floatText(v);
    }
    case pxfBCD: {
        // A field of all zero bytes is taken as empty before any of its digits is looked at.
        if (std::all_of(data, data + size, [](char c) { return c == 0; }))
            return {};
        const std::optional<std::string> decimal = bcdText(data, info.decimals);
        double v = 0;
        // The decimal text goes through the layer's own float parse, so a BCD value ends in the
        // same float text as a Number field.
        if (!decimal || !dataset::tryTextToFloat(*decimal, v))
            throw failed();
        return floatText(v);
    }
    case pxfLogical: {
        char v = 0;
        const int r = PX_get_data_byte(px, data, size, &v);
        if (r < 0)
            throw failed();
        return r == 0 ? std::string() : (v ? "True" : "False");
    }
    case pxfDate: {
        long v = 0;
        const int r = PX_get_data_long(px, data, size, &v);
        // A present date outside day 1 to kLastParadoxDay is refused rather than converted.
        if (r < 0 || (r > 0 && !isParadoxDay(double(v))))
            throw failed();
        return r == 0 ? std::string() : dataset::dayCountToDateText(dayCountOfParadoxDay(double(v)));
    }
    case pxfTime: {
        long v = 0;
        const int r = PX_get_data_long(px, data, size, &v);
        // A time is milliseconds since midnight and must lie in [0, kMsPerDay); half of kMsPerDay
        // becomes day fraction 0.5, noon.
        if (r < 0 || (r > 0 && (v < 0 || v >= dataset::kMsPerDay)))
            throw failed();
        return r == 0 ? std::string() : dataset::dayCountToTimeText(double(v) / double(dataset::kMsPerDay));
    }
    case pxfTimestamp: {
        double v = 0;
        const int r = PX_get_data_double(px, data, size, &v);
        // The milliseconds are turned into days before the check, so the check and the conversion
        // see the same day: 2.5 × kMsPerDay is day 2.5.
        if (r < 0 || (r > 0 && !isParadoxDay(v / double(dataset::kMsPerDay))))
            throw failed();
        return r == 0 ? std::string()
                      : dataset::dayCountToDateTimeText(dayCountOfParadoxDay(v / double(dataset::kMsPerDay)));
    }
    case pxfBytes: {
        char *value = nullptr;
        const int r = PX_get_data_bytes(px, data, size, &value);
        const auto owned = doc_->owned(value);
        if (r < 0)
            throw failed();
        if (r == 0 || !value)
            return {};
        // All size bytes are written as hexadecimal, whatever their values.
        return toHex(std::string_view(value, size_t(size)));
    }
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
    case pxfBLOb:
    case pxfOLE:
    case pxfGraphic: {
        std::optional<std::string> bytes = blobValue(data, size);
        if (!bytes)
            throw failed();
        // Memos give back their bytes as they are; blob, OLE and graphic values become
        // hexadecimal.
        if (info.type == pxfMemoBLOb || info.type == pxfFmtMemoBLOb)
            return std::move(*bytes);
        return toHex(*bytes);
    }
    default:
        // A field type without a case here has no text form and is refused.
        throw failed();
    }
}

} // namespace torvik::exchange
