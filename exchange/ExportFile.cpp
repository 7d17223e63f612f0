#include "exchange/ExportFile.h"

#include "exchange/FileError.h"

#include <cerrno>

namespace torvik::exchange {

namespace {

const QString kCannotWrite = QStringLiteral("无法写入文件");

} // namespace

ExportFile::ExportFile(const QString &path) : path_(path), file_(path)
{
    refuseFolder(kCannotWrite, path);
    // No direct-write fallback: writing the old file in place is what this
    // class exists to avoid. Unbuffered, so a failed write is seen (and its
    // system error read) at the write that failed.
    file_.setDirectWriteFallback(false);
    errno = 0;
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        throwFileError(kCannotWrite, path,
                       QStringLiteral("无法在它所在的文件夹中建立临时文件（%1）。导出先写临时文件，写完才替换原文件，"
                                      "所以不会直接改写原文件；请换一个可以写入的文件夹")
                           .arg(error ? systemErrorText(error) : file_.errorString()));
    }
}

void ExportFile::write(std::string_view bytes)
{
    errno = 0;
    if (file_.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        fail(errno);
}

void ExportFile::commit()
{
    errno = 0;
    if (!file_.commit())
        fail(errno);
}

void ExportFile::fail(int error) const
{
    throwFileError(kCannotWrite, path_, error ? systemErrorText(error) : file_.errorString());
}

} // namespace torvik::exchange
