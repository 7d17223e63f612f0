/*
 * Turns GBK cell bytes into UTF-8. Pure ASCII input comes back as the same view; anything else is
 * decoded into out_, which the next call overwrites.
 */
#include "exchange/CellText.h"

#include <algorithm>

namespace torvik::exchange {

CellText::CellText() : decoder_("GBK", QStringConverter::Flag::Stateless) {}

std::string_view CellText::utf8(std::string_view gbk)
{
    if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return gbk;
    const QString text = decoder_.decode(QByteArrayView(gbk.data(), qsizetype(gbk.size())));
    const QByteArray bytes = text.toUtf8();
    out_.assign(bytes.constData(), size_t(bytes.size()));
    return out_;
}

} // namespace torvik::exchange
