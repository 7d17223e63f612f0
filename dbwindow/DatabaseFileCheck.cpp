#include "dbwindow/DatabaseFileCheck.h"

#include <QFile>

namespace torvik::dbwindow {

namespace {

constexpr qint64 kSmallestPage = 512;
constexpr char kPlainHeader[] = "SQLite format 3"; // and its terminating zero: 16 bytes

} // namespace

bool cannotBeDatabaseFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return false; // the engine makes it: a new database
    const qint64 size = file.size();
    if (size == 0)
        return false;
    if (size < kSmallestPage)
        return true;
    if (size % kSmallestPage == 0)
        return false; // plain, or enciphered pages: the probe and the password decide
    // A plain file may have a size that is no whole number of pages (a
    // journal not yet played back leaves one); an enciphered one never has.
    if (!file.open(QIODevice::ReadOnly))
        return false; // the engine's own open reports what is wrong
    const QByteArray head = file.read(sizeof kPlainHeader);
    return head != QByteArray(kPlainHeader, sizeof kPlainHeader);
}

} // namespace torvik::dbwindow
