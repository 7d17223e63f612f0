/*
 * A one-character box limited to printable ASCII, and the map from a separator choice's item index
 * to its byte.
 */
#include "exchange/SeparatorEdit.h"

#include <cassert>

#include <QRegularExpressionValidator>

namespace torvik::exchange {

TSeparatorEdit::TSeparatorEdit(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(1);
    // A space, or any character from '!' to '~'.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x21-\\x7E ]")), this));
}

std::optional<char> TSeparatorEdit::separator() const
{
    if (text().isEmpty())
        return std::nullopt;
    // The validator admits only ASCII, so the first UTF-16 unit fits a char.
    return char(text().at(0).unicode());
}

std::optional<char> chosenSeparator(int itemIndex, const TSeparatorEdit &other)
{
    switch (itemIndex) {
    case 0:
        return ';';
    case 1:
        return ',';
    case 2:
        return '\t';
    default:
        assert(itemIndex == kOtherSeparatorItem);
        return other.separator();
    }
}

} // namespace torvik::exchange
