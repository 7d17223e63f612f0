/*
 * Couples a member stream to QXmlStreamReader and turns both kinds of failure into errors that
 * name the part. nextStart and elementText are the two ways readers move forward. Both call
 * checkError when they finish, so a damaged or malformed part throws instead of looking finished.
 */
#include "exchange/ZipXmlPart.h"

#include "exchange/SheetReader.h"

namespace torvik::exchange {

ZipXmlPart::ZipXmlPart(const ZipArchive &archive, const QString &member)
    : archive_(archive), member_(member), device_(archive.open(member)), xml_(device_.get())
{
}

void ZipXmlPart::fail(const QString &reason)
{
    archive_.fail(QStringLiteral("“%1”第%2行：%3").arg(member_).arg(xml_.lineNumber()).arg(reason));
}

void ZipXmlPart::checkError()
{
    // The device is checked first: a damaged member ends the stream early, which the reader alone
    // would only report as malformed XML.
    if (!device_->failure().isEmpty())
        archive_.fail(device_->failure());
    if (xml_.hasError())
        fail(xml_.errorString());
}

bool ZipXmlPart::nextStart()
{
    while (!xml_.atEnd()) {
        if (xml_.readNext() == QXmlStreamReader::StartElement)
            return true;
    }
    checkError();
    return false;
}

QString ZipXmlPart::elementText()
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml_.atEnd()) {
        switch (xml_.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            text += xml_.text();
            if (text.size() > kSheetMaxCellChars)
                fail(QStringLiteral("一个单元格超过%1个字符").arg(kSheetMaxCellChars));
            break;
        default:
            break;
        }
    }
    checkError();
    return text;
}

} // namespace torvik::exchange
