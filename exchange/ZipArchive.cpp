/*
 * Wraps libzip's archive and member handles. ZipArchive opens the file read-only and hands out
 * ZipMember devices. Each ZipMember owns one zip_file_t and pulls inflated bytes as Qt asks for
 * them. A read error is kept in failure_ instead of being thrown, and errors raised by the archive
 * go through fail(), so they name the file.
 */
#include "exchange/ZipArchive.h"

#include "exchange/FileError.h"

#include <QFile>

#include <zip.h>

namespace torvik::exchange {

ZipMember::ZipMember(zip_file_t *file, QString member, qint64 size)
    : file_(file), member_(std::move(member)), size_(size)
{
    // The device is opened at once, so it is ready to be handed to QXmlStreamReader.
    open(QIODevice::ReadOnly);
}

ZipMember::~ZipMember()
{
    zip_fclose(file_);
}

qint64 ZipMember::readData(char *data, qint64 size)
{
    // A failure is sticky: later reads report the end without calling libzip again.
    if (!failure_.isEmpty())
        return -1;
    const zip_int64_t read = zip_fread(file_, data, zip_uint64_t(size));
    if (read < 0) {
        failure_ = QStringLiteral("压缩包中的“%1”已损坏（%2）").arg(member_, QString::fromUtf8(zip_file_strerror(file_)));
        return -1;
    }
    read_ += read;
    // Zero bytes means the member has ended, which a sequential QIODevice reports as -1.
    return read == 0 ? -1 : read;
}

void ZipArchive::Closer::operator()(zip *archive) const noexcept
{
    // zip_discard closes the archive without writing anything back; the archive is only read.
    zip_discard(archive);
}

ZipArchive::ZipArchive(const QString &path, const QString &what) : path_(path), what_(what)
{
    refuseFolder(what, path);
    const QByteArray name = QFile::encodeName(path);
    int error = 0;
    archive_.reset(zip_open(name.constData(), ZIP_RDONLY, &error));
    if (!archive_) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        // A missing, unopenable or unreadable file gets libzip's message alone. Any other error is
        // reported as not a valid zip.
        const QString reason = error == ZIP_ER_NOENT || error == ZIP_ER_OPEN || error == ZIP_ER_READ
                                   ? QString::fromUtf8(zip_error_strerror(&details))
                                   : QStringLiteral("不是有效的压缩包（%1）").arg(QString::fromUtf8(zip_error_strerror(&details)));
        zip_error_fini(&details);
        fail(reason);
    }
}

ZipArchive::~ZipArchive() = default;

void ZipArchive::fail(const QString &reason) const
{
    throwFileError(what_, path_, reason);
}

bool ZipArchive::has(const QString &member) const
{
    return zip_name_locate(archive_.get(), member.toUtf8().constData(), 0) >= 0;
}

std::unique_ptr<ZipMember> ZipArchive::open(const QString &member) const
{
    zip_file_t *file = zip_fopen(archive_.get(), member.toUtf8().constData(), 0);
    if (!file)
        fail(QStringLiteral("压缩包中缺少“%1”或无法读取（%2）")
                 .arg(member, QString::fromUtf8(zip_strerror(archive_.get()))));
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool sized = zip_stat(archive_.get(), member.toUtf8().constData(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);
    // Without a stated size, permilleRead reports 1000 from the start.
    return std::make_unique<ZipMember>(file, member, sized ? qint64(std::min<zip_uint64_t>(stat.size, INT64_MAX)) : 0);
}

} // namespace torvik::exchange
