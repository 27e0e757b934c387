#pragma once

#include <QStringList>
#include <QWidget>

namespace Magick {
class Image;
}
class QTreeWidget;

// The EXIF information window: a modeless window listing the EXIF tags of the
// document's file under "Type", "Tag" and "Value". The rows are made once, when
// the window opens; a closed window is destroyed and the next one reads anew.
class winEXIF : public QWidget {
    Q_OBJECT
public:
    winEXIF();

    // The three-column list, found by its name "List".
    QTreeWidget* List() const;

    // Titles the window and lists the document file's tags; with no document
    // file the window closes at once.
    void Event_Opening();
    bool designVisible() const { return true; }

    // The nearest item called `name` in the program's folder or a folder above
    // it (absolute path), or an empty string when there is none.
    static QString FindFile(const QString& name);

    // Appends one row (typeText, keyPrefix + name, value) for each name the
    // image carries a value for, in the order of `names`.
    void ShowTags(Magick::Image& image, const QString& typeText, const QString& keyPrefix,
                  const QStringList& names);

protected:
    void resizeEvent(QResizeEvent* event) override;
};
