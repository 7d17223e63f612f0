/*
 * Turns any captured exception into user text by rethrowing it and catching it by kind.
 * Dataset-layer bytes are decoded from GBK, text-layer errors already carry Unicode, other
 * std::exceptions are read as UTF-8, and memory and unknown failures get fixed translatable texts.
 * The GBK form passes dataset-layer bytes through untouched and re-encodes everything else from
 * that display text.
 */
#include "dataset/FailureText.h"

#include "dataset/Errors.h"
#include "text/Gbk.h"

#include <QCoreApplication>

#include <new>

namespace torvik::dataset {

QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EDatasetLayerError &e) {
        return text::fromGbk(e.message());
    } catch (const text::GbkEncodingError &e) {
        return e.message();
    } catch (const std::bad_alloc &) {
        return QCoreApplication::translate("torvik", "内存不足");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QCoreApplication::translate("torvik", "未知错误");
    }
}

namespace {

// GBK bytes of a message; a character without a GBK form is written as its code.
std::string gbkNamingCodes(const QString &message)
{
    QString shown;
    // Works per code point, so a character outside the BMP is replaced whole. Codes are padded to
    // at least four hex digits and the whole piece upper-cased, giving "U+D55C" for that
    // character.
    for (const char32_t code : message.toUcs4()) {
        const QString character = QString::fromUcs4(&code, 1);
        shown += text::isGbkEncodable(character)
                     ? character
                     : QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
    }
    return text::toGbk(shown);
}

} // namespace

std::string failureTextGbk(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EDatasetLayerError &e) {
        return e.message();
    } catch (...) {
        return gbkNamingCodes(failureText(error));
    }
}

} // namespace torvik::dataset
