#include "info/FindFile.h"

#include <QDir>
#include <QFileInfo>

namespace info {

QString findInFolderOrAbove(const QString& folder, const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QString();
    QDir dir(QDir(folder).absolutePath());
    while (true) {
        const QFileInfo item(dir.filePath(name));
        if (item.exists()) return item.absoluteFilePath();  // follows links; a broken one is absent
        if (!dir.cdUp()) return QString();                  // passed the top
    }
}

}  // namespace info
