#pragma once

// What a user types into a search or a filter, as the stored text's GBK bytes.

#include <QString>

#include <string>

namespace torvik::dbwindow {

// Throws text::GbkEncodingError naming the first character GBK cannot hold:
// no stored text can contain it, so it cannot be searched for.
std::string searchableGbk(const QString &typed);

} // namespace torvik::dbwindow
