#pragma once

// A zip file read with libzip, its members as streams: a member is never
// inflated whole into memory, so a sheet part of any size (or a member that
// inflates to far more than it claims) is read piece by piece as its parser
// asks.

#include <QIODevice>
#include <QString>

#include <algorithm>
#include <memory>

struct zip;
struct zip_file;

namespace torvik::exchange {

// One member as a sequential device over libzip's inflating reader. A
// damaged member ends the stream; failure() then says why.
class ZipMember : public QIODevice {
public:
    // size: the member's inflated size as the archive states it.
    ZipMember(zip_file *file, QString member, qint64 size);
    ~ZipMember() override;
    bool isSequential() const override { return true; }
    const QString &failure() const { return failure_; }
    int permilleRead() const { return size_ > 0 ? int(std::min<qint64>(1000, read_ * 1000 / size_)) : 1000; }

protected:
    qint64 readData(char *data, qint64 size) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file *file_;
    QString member_;
    QString failure_;
    qint64 size_;
    qint64 read_ = 0;
};

class ZipArchive {
public:
    // Throws EDatabaseError naming the file when it is no zip file.
    ZipArchive(const QString &path, const QString &what);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool has(const QString &member) const;
    // The member opened for reading; throws EDatabaseError when it is
    // missing or cannot be read.
    std::unique_ptr<ZipMember> open(const QString &member) const;

    // Throws EDatabaseError "<what>“path”：reason".
    [[noreturn]] void fail(const QString &reason) const;

private:
    struct Closer {
        void operator()(zip *archive) const noexcept;
    };
    QString path_;
    QString what_;
    std::unique_ptr<zip, Closer> archive_;
};

} // namespace torvik::exchange
