#pragma once

// Errors about a file the user chose, raised as the dataset layer's database
// error so that the editor's error box and the command line show them like
// every other failure.

#include <QString>

namespace torvik::exchange {

// Throws dataset::EDatabaseError "<what>“<path>”：<reason>" in GBK; a path
// GBK cannot spell is left out rather than garbled.
[[noreturn]] void throwFileError(const QString &what, const QString &path, const QString &reason);

// Throws as throwFileError, saying the path is a folder, when it is one.
void refuseFolder(const QString &what, const QString &path);

// The system's error number in words: the common ones of writing a file in
// Chinese (a full disk says so), any other as the system words it.
QString systemErrorText(int error);

} // namespace torvik::exchange
