/*
 * Builds the layer's GBK message texts: the fixed file-in-use notice, optionally followed by the
 * engine's text, and positional "%s" substitution.
 */
#include "dataset/Errors.h"

#include "text/Gbk.h"

#include <QString>

namespace torvik::dataset {

// "SQL语句:" in code page 936.
const char *const kSqlStatementMarker = "SQL\xD3\xEF\xBE\xE4:";

std::string fileInUseMessage(const std::string &engineMessage)
{
    static const std::string text = text::toGbk(QStringLiteral("另一个程序正在使用数据库文件，等待超时，未做任何修改。"));
    // The notice is encoded once, on the first call; an empty engine message returns it alone,
    // with no trailing line break.
    return engineMessage.empty() ? text : text + "\r\n" + engineMessage;
}

std::string formatMessage(const std::string &pattern, std::initializer_list<std::string> args)
{
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A "%s" with no argument left, or a lone "%" at the end, is copied as is, and extra
        // arguments are ignored. Example: "a%sb%s" with {"1"} gives "a1b%s".
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace torvik::dataset
