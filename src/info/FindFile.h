#pragma once

#include <QString>

namespace info {

// The nearest item called `name` (a file or a folder) in `folder` or in one of
// the folders above it, searched upwards from `folder` to the top of the file
// system; its absolute path, or an empty string when there is none. Only a plain
// name is looked for: one that is empty, "." or "..", or holds a folder
// separator, finds nothing.
QString findInFolderOrAbove(const QString& folder, const QString& name);

}  // namespace info
