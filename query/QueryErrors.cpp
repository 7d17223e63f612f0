#include "query/QueryErrors.h"

#include "text/Gbk.h"

#include <QString>

namespace torvik::query {

namespace {

// Messages may quote typed text that GBK cannot hold; such a character shows
// as "?" there (a message is never stored).
std::string gbkMessage(const QString &message)
{
    std::string out;
    text::GbkBatchEncoder encoder;
    for (const QChar c : message) {
        std::string piece;
        out += encoder.encode(QStringView(&c, 1), piece) ? piece : std::string("?");
    }
    return out;
}

} // namespace

EQueryInput::EQueryInput(const QString &message) : EDatasetLayerError(gbkMessage(message)) {}

EBulkChangeRefused::EBulkChangeRefused(int64_t rowid, const std::string &engineMessage)
    : EDatabaseError(gbkMessage(QStringLiteral("rowid 为 %1 的行不接受新值，整个批量修改已撤销：").arg(rowid)) +
                     engineMessage),
      rowid_(rowid)
{
}

} // namespace torvik::query
