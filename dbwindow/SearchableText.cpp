/*
 * Converts typed text to GBK bytes for a search, refusing with a message any text that holds a
 * character GBK cannot encode.
 */
#include "dbwindow/SearchableText.h"

#include "text/Gbk.h"

namespace torvik::dbwindow {

std::string searchableGbk(const QString &typed)
{
    QString offending;
    if (!text::isGbkEncodable(typed, &offending))
        throw text::GbkEncodingError(
            QStringLiteral("字符“%1”无法搜索：数据库中的文字以 GBK 编码保存，GBK 中没有这个字符。").arg(offending),
            offending);
    return text::toGbk(typed);
}

} // namespace torvik::dbwindow
