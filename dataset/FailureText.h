#pragma once

// What the user is told about a failure, whatever its kind: the one place
// that knows which exceptions carry GBK bytes (the dataset layer's, with the
// engine's texts in them), which carry Unicode (the text layer's) and which
// UTF-8 (every other std::exception of ours). The window's error box, the
// import's refusals and torvik-db's stderr all say what this says.

#include <QString>

#include <exception>
#include <string>

namespace torvik::dataset {

// The message of any failure, decoded for display.
QString failureText(std::exception_ptr error);

// The same message as the system's 8-bit text, for a message that goes on
// inside another dataset exception. The dataset layer's own bytes pass
// unchanged; a character that GBK cannot hold is named by its code
// ("U+D55C") instead.
std::string failureTextGbk(std::exception_ptr error);

} // namespace torvik::dataset
