#include "dbwindow/SearchableText.h"

#include "query/QueryErrors.h"
#include "text/Gbk.h"

#include <QList>

namespace torvik::dbwindow {

std::string searchableGbk(const QString &typed)
{
    QString offending;
    if (!text::isGbkEncodable(typed, &offending)) {
        // Named by its code point: the message itself is GBK text, in which
        // the character cannot show either.
        const QString codePoint = QString::number(offending.toUcs4().value(0), 16).toUpper().rightJustified(4, u'0');
        throw query::EQueryInput(
            QStringLiteral("字符 U+%1 无法搜索：数据库中的文字以 GBK 编码保存，GBK 中没有这个字符。").arg(codePoint));
    }
    return text::toGbk(typed);
}

} // namespace torvik::dbwindow
