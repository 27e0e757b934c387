/*
 * Turns constant tables of rows into a tree of Qt menus and actions, and finds entries in that
 * tree again by object name. The constructor walks the tables in order and hands each row to
 * addEntry, which looks up the row's parent among the entries already built, creates the action
 * and names it. Row order therefore decides both the order on screen and whether a parent can be
 * found. Chosen command items all come out through the one signal commandChosen, carrying the
 * row's name and index.
 */
#include "menus/winImageViewerMenuBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <iterator>
#include <stdexcept>
#include <string>

// The menu bar is design data: one table per menu, in bar order, and one
// procedure that builds an entry from a row and puts it under its parent.
namespace {

enum class Kind { Menu, Submenu, Item, Separator };

// One row of a menu table. It is a plain aggregate with defaults for the rarer fields, so the
// helpers below fill in only what a kind of entry needs and the tables can be constants.
struct Entry {
    const char* name;
    const char* caption;
    Kind kind;
    const char* submenu = nullptr;   // the parent submenu; nullptr: directly under the menu
    const char* shortcut = nullptr;  // command items only
    bool visible = true;
    int index = -1;  // -1: the entry has no index
};

constexpr Entry menu(const char* name, const char* caption) {
    return {name, caption, Kind::Menu};
}
constexpr Entry submenu(const char* name, const char* caption) {
    return {name, caption, Kind::Submenu};
}
constexpr Entry item(const char* name, const char* caption, const char* shortcut = nullptr) {
    return {name, caption, Kind::Item, nullptr, shortcut};
}
constexpr Entry separator(const char* name) {
    // The caption is only a filler: addEntry makes a separator without using it.
    return {name, "-", Kind::Separator};
}
// The row is taken by value and a changed copy returned, so these wrappers can be nested around
// item() or separator() inside a constant table. The submenu named must have its own row earlier
// in the same table.
constexpr Entry in(const char* parentSubmenu, Entry e) {
    e.submenu = parentSubmenu;
    return e;
}
// A hidden entry is still built, named and connected, so lookups find it and code can show it
// later.
constexpr Entry hidden(Entry e) {
    e.visible = false;
    return e;
}
constexpr Entry indexed(Entry e, int index) {
    e.index = index;
    return e;
}

// The first row of each table must be its menu, because the constructor takes the parent name for
// the whole table from it.
constexpr Entry kFileMenu[] = {
    menu("FileMenu", "&File"),
    item("FileLoad", "Open"),
    item("FileReload", "Reload"),
    separator("UntitledSeparator5"),
    hidden(item("FileCameraCapture", "Camera Capture")),
    hidden(item("FileScanImageWindows", "Scan Image (WIA)")),
    hidden(separator("UntitledSeparator9")),
    item("FilePrint", "Print"),
    item("FileExporttoPDF", "Export to PDF"),
    separator("UntitledSeparator0"),
    item("FileSave", "Save"),
    item("FileSaveAs", "Save As"),
    separator("UntitledSeparator2"),
    item("FileQuit", "E&xit"),
};

constexpr Entry kEditMenu[] = {
    menu("EditMenu", "&Edit"),
    item("EditUndo", "&Undo", "Ctrl+Z"),
    separator("EditSeparator1"),
    item("EditCopyImage", "Copy &Image", "Ctrl+I"),
    item("EditCopySelection", "&Copy Selection", "Ctrl+C"),
    item("EditPaste", "&Paste Image", "Ctrl+V"),
    item("EditPasteSelection", "Paste Into Selection"),
    separator("EditSeparator2"),
    item("EditCropToSelection", "Crop To Selection"),
};

constexpr Entry kAnnotationMenu[] = {
    menu("AnnotationMenu", "Annotation"),
    submenu("AnnotationColorMenu", "Color"),
    in("AnnotationColorMenu", item("ColorRed", "Red")),
    in("AnnotationColorMenu", item("ColorBlue", "Blue")),
    in("AnnotationColorMenu", item("ColorGreen", "Green")),
    in("AnnotationColorMenu", item("ColorBlack", "Black")),
    in("AnnotationColorMenu", item("ColorWhite", "White")),
    separator("UntitledSeparator7"),
    item("AnnotationRemoveProtractor", "Remove Protractor"),
    item("AnnotationRemoveRuler", "Remove Ruler"),
};

// A submenu's row stands before the rows put in it: "ImageFlip" has to exist when
// "ImageHorizontalFlip" looks for it.
constexpr Entry kOrientationMenu[] = {
    menu("OrientationMenu", "Orientation"),
    item("OrientationDeskew", "Deskew"),
    submenu("ImageFlip", "Flip"),
    in("ImageFlip", item("ImageHorizontalFlip", "Horizontal Flip")),
    in("ImageFlip", item("ImageVerticalFlip", "Vertical Flip")),
    submenu("ImageRotate", "Rotate"),
    in("ImageRotate", item("Rotate90Deg", "90 Deg")),
    in("ImageRotate", item("Rotate180Deg", "180 Deg")),
    in("ImageRotate", item("Rotate270Deg", "270 Deg")),
    in("ImageRotate", item("RotateFreeRotation", "Free Rotation")),
};

constexpr Entry kColorMenu[] = {
    menu("ColorMenu", "Color Tools"),          item("ColorAWB", "Auto White Balance (AWB)"),
    indexed(item("ImageBitone", "Bitone"), 1), item("ImageGrayScale", "Gray Scale"),
    item("ImageNegative", "Negative"),         item("ColorPosterize", "Posterize"),
};

constexpr Entry kImageMenu[] = {
    menu("ImageMenu", "Image Mod Tools"),
    item("ImageAddBorder", "Add Border"),
    item("ImageResize", "Resize"),
    separator("UntitledSeparator3"),
    item("ImageBiasGain", "Bias and Gain"),
    item("ImageBrightnessandContrast", "Brightness and Contrast"),
    item("ImageContrastStretch", "Contrast Stretch"),
    item("ImageEqualize", "Histogram Stretch"),
    item("ImageHistogram", "Histogram"),
    item("ImageNormalize", "Normalize"),
    separator("UntitledSeparator4"),
    item("ImageBlur", "Blur"),
    item("ImageConvolutionFilter", "Convolution Filter"),
    item("ImageEmboss", "Emboss"),
    item("ImageMatrixFilter", "Matrix Filter"),
    item("ImageSharpen", "Sharpen"),
    separator("UntitledSeparator"),
    item("ImageDespeckle", "Despeckle"),
    submenu("ImageDespeckleLarge", "Despeckle Large"),
    in("ImageDespeckleLarge", item("DespeckleLargeLevel1", "Level 1 (Smallest)")),
    in("ImageDespeckleLarge", item("DespeckleLargeLevel2", "Level 2")),
    in("ImageDespeckleLarge", item("DespeckleLargeLevel3", "Level 3")),
    in("ImageDespeckleLarge", item("DespeckleLargeLevel4", "Level 4 (Largest)")),
    item("ImageEnhance", "Enhance"),
    submenu("ImageEdgeEnhancement", "Edge Enhancement"),
    in("ImageEdgeEnhancement", item("EdgeEnhancementLow", "Low")),
    in("ImageEdgeEnhancement", item("EdgeEnhancementMedium", "Medium")),
    in("ImageEdgeEnhancement", item("EdgeEnhancementHigh", "High")),
    separator("UntitledSeparator6"),
    item("ImageOilPainting", "Oil Painting"),
    submenu("ImagePencilSketch", "Pencil Sketch"),
    in("ImagePencilSketch", item("PencilSketchGray", "Gray")),
    in("ImagePencilSketch", item("PencilSketchColor", "Color")),
    item("ImagePrismEffect", "Prism Screen Effect"),
    item("ImageSepia", "Sepia"),
};

constexpr Entry kImageInfoMenu[] = {
    menu("ImageInfoMenu", "Image Info Tools"),
    item("ImageInfoAspectRatio", "Aspect Ratio"),
    hidden(item("ImageInfoBitDepth", "Bit Depth")),
    item("ImageInfoNumberofPixels", "Number of Pixels"),
    item("ImageInfoUniqueColors", "Unique Color Count"),
    separator("UntitledSeparator8"),
    item("EncryptAMessage", "Encrypt A Message"),
    item("DecryptAMessage", "Decrypt A Message"),
    separator("UntitledSeparator10"),
    item("ImageInfoReadBarcodes", "Read Barcodes"),
    item("ImageInfoGenerateBarcode", "Generate Barcode"),
    separator("UntitledSeparator1"),
    item("ImageInfoViewEXIF", "View File EXIF"),
};

constexpr Entry kHelpMenu[] = {
    menu("HelpMenu", "&Help"),
    item("HelpUserDocumentation", "User Documentation"),
    separator("UntitledSeparator12"),
    item("HelpBarSymbologies", "Barcode Symbologies"),
    separator("UntitledSeparator11"),
    item("HelpAbout", "About"),
    item("HelpLicenseAgreement", "License Agreement"),
};

// The child entry of that name directly under `parent` (a menu or submenu).
QAction* childOf(const QAction* parent, const QString& name) {
    // A command item or separator has no menu of its own and so no children. A null parent is
    // accepted too and gives null.
    if (parent == nullptr || parent->menu() == nullptr) return nullptr;
    for (QAction* a : parent->menu()->actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

// Searches depth first in display order and returns the first match. A null index means that the
// name alone decides; otherwise the entry's index must be equal as well, with -1 standing for an
// entry that has none.
QAction* findIn(const QList<QAction*>& entries, const QString& name, const int* index) {
    for (QAction* a : entries) {
        if (a->objectName() == name &&
            (index == nullptr || winImageViewerMenuBar::indexOf(a) == *index))
            return a;
        // The entry itself is compared before its children, so a menu or submenu can be found as
        // well as what it contains.
        if (a->menu() != nullptr) {
            if (QAction* found = findIn(a->menu()->actions(), name, index)) return found;
        }
    }
    return nullptr;
}

// Passes a found parent through unchanged. A missing one is a mistake in the tables, and the
// exception names both the parent and the row that wanted it.
QAction* requireParent(QAction* parent, const char* parentName, const char* entryName) {
    if (parent == nullptr)
        throw std::logic_error(std::string("Menu entry ") + entryName + " has no parent " +
                               parentName);
    return parent;
}

// Builds one entry of the menu `menuName` and puts it in its place. Parents are
// found by name from the bar down, so a row whose parent is not there yet fails
// at once instead of landing somewhere else.
void addEntry(winImageViewerMenuBar& bar, const char* menuName, const Entry& e) {
    const QString name = QString::fromLatin1(e.name);
    const QString caption = QString::fromUtf8(e.caption);
    QAction* entry = nullptr;
    // Only a menu row goes straight on the bar, so it needs no parent lookup.
    if (e.kind == Kind::Menu) {
        auto* m = new QMenu(caption, &bar);
        m->setObjectName(name);
        entry = bar.addMenu(m);
    } else {
        // The table's first row has already put this menu on the bar under its name.
        QAction* parent = requireParent(bar.Child(QString::fromLatin1(menuName)), menuName, e.name);
        // The submenu is looked for directly under the menu and no deeper, so a row can sit at
        // most one submenu down. A parent submenu that is itself nested would not be found and
        // would throw.
        if (e.submenu != nullptr)
            parent =
                requireParent(childOf(parent, QString::fromLatin1(e.submenu)), e.submenu, e.name);
        QMenu* parentMenu = parent->menu();
        switch (e.kind) {
            case Kind::Submenu: {
                auto* m = new QMenu(caption, parentMenu);
                m->setObjectName(name);
                entry = parentMenu->addMenu(m);
                break;
            }
            case Kind::Separator:
                entry = new QAction(parentMenu);
                entry->setSeparator(true);
                parentMenu->addAction(entry);
                break;
            default:  // a command item
                entry = new QAction(caption, parentMenu);
                if (e.shortcut != nullptr)
                    entry->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
                // Without an index the data stays unset, which indexOf reports as -1.
                if (e.index >= 0) entry->setData(e.index);
                parentMenu->addAction(entry);
                // Name and index are copied into the lambda, as the local name is gone when the
                // item is chosen. The bar is the context object, so the connection ends with it.
                QObject::connect(entry, &QAction::triggered, &bar, [&bar, name, index = e.index] {
                    emit bar.commandChosen(name, index);
                });
                break;
        }
    }
    // Lookups compare the action's name, not the QMenu's, so menus and submenus need it set here
    // as well. It must be done before the next row, which may look for this entry as its parent.
    entry->setObjectName(name);
    entry->setVisible(e.visible);
}

// A table's address with its length, since the tables differ in size and a bare pointer would lose
// the count.
struct MenuTable {
    const Entry* rows;
    std::size_t count;
};

// The menus in bar order.
constexpr MenuTable kMenus[] = {
    {kFileMenu, std::size(kFileMenu)},
    {kEditMenu, std::size(kEditMenu)},
    {kAnnotationMenu, std::size(kAnnotationMenu)},
    {kOrientationMenu, std::size(kOrientationMenu)},
    {kColorMenu, std::size(kColorMenu)},
    {kImageMenu, std::size(kImageMenu)},
    {kImageInfoMenu, std::size(kImageInfoMenu)},
    {kHelpMenu, std::size(kHelpMenu)},
};

}  // namespace

// Row 0 creates the menu and the later rows look it up by name. In the Orientation table, row 0
// makes "OrientationMenu", row 2 adds "ImageFlip" to it, and row 3 finds first the one and then
// the other to place "ImageHorizontalFlip".
winImageViewerMenuBar::winImageViewerMenuBar(QWidget* parent) : QMenuBar(parent) {
    for (const MenuTable& menu : kMenus) {
        // Each table starts with its menu; the rows after it belong to it.
        for (std::size_t i = 0; i < menu.count; ++i)
            addEntry(*this, menu.rows[0].name, menu.rows[i]);
    }
}

QAction* winImageViewerMenuBar::Lookup(const QString& name) const {
    return findIn(actions(), name, nullptr);
}

// Lookup("ImageBitone", 1) finds the Bitone item, while any other index gives nullptr. An item
// without an index, such as "ImageBlur", is found with -1.
QAction* winImageViewerMenuBar::Lookup(const QString& name, int index) const {
    return findIn(actions(), name, &index);
}

// Looks at the bar's own entries without descending, so the name of a submenu or command item
// gives nullptr.
QAction* winImageViewerMenuBar::Child(const QString& name) const {
    for (QAction* a : actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

int winImageViewerMenuBar::indexOf(const QAction* entry) {
    bool ok = false;
    // Unset data does not convert to a number, and ok tells that case apart from a real index of
    // 0.
    const int index = entry->data().toInt(&ok);
    return ok ? index : -1;
}
