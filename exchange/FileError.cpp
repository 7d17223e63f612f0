/*
 * Builds the GBK messages of file errors and puts common system error numbers into Chinese words;
 * each failure leaves as dataset::EDatabaseError, whose text is GBK bytes.
 */
#include "exchange/FileError.h"

#include "dataset/Errors.h"
#include "text/Gbk.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace torvik::exchange {

void throwFileError(const QString &what, const QString &path, const QString &reason)
{
    QString message = QStringLiteral("%1“%2”：%3").arg(what, path, reason);
    // Each fallback drops what GBK cannot spell: first the path, and, if the wording still cannot
    // be encoded, everything but what.
    if (!text::isGbkEncodable(message))
        message = QStringLiteral("%1：%2").arg(what, reason);
    if (!text::isGbkEncodable(message))
        message = what;
    throw dataset::EDatabaseError(text::toGbk(message));
}

void refuseFolder(const QString &what, const QString &path)
{
    if (QFileInfo(path).isDir())
        throwFileError(what, path, QStringLiteral("这是一个文件夹"));
}

QString systemErrorText(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("磁盘已满");
    case EDQUOT:
        return QStringLiteral("磁盘配额已用完");
    case EFBIG:
        return QStringLiteral("文件超过了系统允许的大小上限");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    default:
        // Any other number keeps the system's own wording, read as local 8-bit text.
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace torvik::exchange
