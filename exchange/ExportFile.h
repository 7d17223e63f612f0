#pragma once

// The file an export writes, whole or not at all. The bytes go into a
// temporary file beside the target as they are made, and that file takes the
// target's place only once it is complete: a full disk, a size limit or a
// killed process leaves the old file as it was. It is never written in place:
// when no temporary file can be made beside the target, the export is refused
// before a byte is written.

#include <QSaveFile>
#include <QString>

#include <string_view>

namespace torvik::exchange {

class ExportFile {
public:
    // Throws EDatabaseError naming the file and why it cannot be written.
    explicit ExportFile(const QString &path);
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    // Throws EDatabaseError; the target is then untouched.
    void write(std::string_view bytes);
    // Puts the complete file in the target's place. Throws EDatabaseError.
    void commit();

private:
    [[noreturn]] void fail(int error) const;

    QString path_;
    QSaveFile file_;
};

} // namespace torvik::exchange
