#pragma once

// One XML part of a zip package (.xlsx, .ods) parsed as it is inflated:
// QXmlStreamReader over the member's stream, with failures that name the
// file, the part and the line.

#include "exchange/ZipArchive.h"

#include <QXmlStreamReader>

#include <memory>

namespace torvik::exchange {

class ZipXmlPart {
public:
    // Throws EDatabaseError when the part is missing.
    ZipXmlPart(const ZipArchive &archive, const QString &member);

    QXmlStreamReader &xml() { return xml_; }
    // The next start element (true) or the end of the part (false); a
    // malformed part throws.
    bool nextStart();
    // Throws EDatabaseError when the reader has met an error.
    void checkError();
    // Throws EDatabaseError naming the part, its line and the reason.
    [[noreturn]] void fail(const QString &reason);
    // The text of the current element and of those inside it, up to its end
    // element; longer than a cell may be, it is refused.
    QString elementText();
    int permilleRead() const { return device_->permilleRead(); }

private:
    const ZipArchive &archive_;
    QString member_;
    std::unique_ptr<ZipMember> device_;
    QXmlStreamReader xml_;
};

} // namespace torvik::exchange
