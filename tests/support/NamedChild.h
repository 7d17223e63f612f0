#pragma once

// Tests reach a window's widgets the way outside tools do: by object name.

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace torvik::test {

// The descendant of root named name and of type W; throws (failing the test)
// when there is none.
template <class W>
W *child(const QObject &root, const char *name)
{
    W *found = root.findChild<W *>(QLatin1String(name));
    if (!found)
        throw std::logic_error(std::string("no child named ") + name + " of the expected type");
    return found;
}

} // namespace torvik::test
