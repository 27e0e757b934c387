/*
 * Checks the main window's menu bar in two stages. The first tests build a bare
 * winImageViewerMenuBar, compare its tree of entries, captions, shortcuts and hidden entries with
 * fixed expectations, and follow a choice from the entry through the commandChosen signal to a
 * MenuHandlerTable. The later ones use the bar inside the opened window, where some hidden entries
 * are shown and each command item must have a handler. Entries are identified by object name, so
 * adding one means changing the tree, the counts and the accessor list together.
 */
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMap>
#include <QMenu>
#include <QSet>
#include <tuple>
#include <utility>
#include <vector>

#include "canvas/CustomCanvas.h"
#include "imaging/operations/AddBorder.h"
#include "imaging/operations/Sharpen.h"
#include "menus/MenuEntries.h"
#include "menus/MenuHandlerTable.h"
#include "menus/winImageViewerMenuBar.h"
#include "support/MainWindowFixture.h"

namespace {

// Every entry below `entries`, depth first, in menu order.
void collect(const QList<QAction*>& entries, QList<QAction*>& out) {
    // Parents come out before their children, which gives the order the menus are read in. Qt's
    // own list holds just one level, hence the recursion.
    for (QAction* a : entries) {
        out << a;
        if (a->menu()) collect(a->menu()->actions(), out);
    }
}

QList<QAction*> allEntries(const QMenuBar& bar) {
    QList<QAction*> out;
    collect(bar.actions(), out);
    return out;
}

bool isCommandItem(const QAction* a) {
    return !a->isSeparator() && a->menu() == nullptr;
}

QList<QAction*> commandItems(const QMenuBar& bar) {
    QList<QAction*> items;
    for (QAction* a : allEntries(bar))
        if (isCommandItem(a)) items << a;
    return items;
}

// "Name Caption" for each child of a menu or submenu; separators show "-".
QStringList describeChildren(const QAction* parent) {
    // The entry passed in must own a menu, as it is used without a check. Captions keep their &
    // marks, so a moved access key shows up as a difference.
    QStringList out;
    for (const QAction* a : parent->menu()->actions())
        out << a->objectName() + " " + (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

struct ExpectedParent {
    const char* parent;
    QStringList children;  // "Name Caption", in menu order
};

// The whole tree as the user sees it, one parent at a time.
const std::vector<ExpectedParent>& expectedTree() {
    // Built once on first use and handed out by reference. The 14 parents, 8 menus and 6 submenus,
    // list 96 children between them; a submenu appears both as a child of its menu and as a parent
    // of its own.
    static const std::vector<ExpectedParent> tree = {
        {"FileMenu",
         {"FileLoad Open", "FileReload Reload", "UntitledSeparator5 -",
          "FileCameraCapture Camera Capture", "FileScanImageWindows Scan Image (WIA)",
          "UntitledSeparator9 -", "FilePrint Print", "FileExporttoPDF Export to PDF",
          "UntitledSeparator0 -", "FileSave Save", "FileSaveAs Save As", "UntitledSeparator2 -",
          "FileQuit E&xit"}},
        {"EditMenu",
         {"EditUndo &Undo", "EditSeparator1 -", "EditCopyImage Copy &Image",
          "EditCopySelection &Copy Selection", "EditPaste &Paste Image",
          "EditPasteSelection Paste Into Selection", "EditSeparator2 -",
          "EditCropToSelection Crop To Selection"}},
        {"AnnotationMenu",
         {"AnnotationColorMenu Color", "UntitledSeparator7 -",
          "AnnotationRemoveProtractor Remove Protractor", "AnnotationRemoveRuler Remove Ruler"}},
        {"AnnotationColorMenu",
         {"ColorRed Red", "ColorBlue Blue", "ColorGreen Green", "ColorBlack Black",
          "ColorWhite White"}},
        {"OrientationMenu", {"OrientationDeskew Deskew", "ImageFlip Flip", "ImageRotate Rotate"}},
        {"ImageFlip", {"ImageHorizontalFlip Horizontal Flip", "ImageVerticalFlip Vertical Flip"}},
        {"ImageRotate",
         {"Rotate90Deg 90 Deg", "Rotate180Deg 180 Deg", "Rotate270Deg 270 Deg",
          "RotateFreeRotation Free Rotation"}},
        {"ColorMenu",
         {"ColorAWB Auto White Balance (AWB)", "ImageBitone Bitone", "ImageGrayScale Gray Scale",
          "ImageNegative Negative", "ColorPosterize Posterize"}},
        {"ImageMenu",
         {"ImageAddBorder Add Border",
          "ImageResize Resize",
          "UntitledSeparator3 -",
          "ImageBiasGain Bias and Gain",
          "ImageBrightnessandContrast Brightness and Contrast",
          "ImageContrastStretch Contrast Stretch",
          "ImageEqualize Histogram Stretch",
          "ImageHistogram Histogram",
          "ImageNormalize Normalize",
          "UntitledSeparator4 -",
          "ImageBlur Blur",
          "ImageConvolutionFilter Convolution Filter",
          "ImageEmboss Emboss",
          "ImageMatrixFilter Matrix Filter",
          "ImageSharpen Sharpen",
          "UntitledSeparator -",
          "ImageDespeckle Despeckle",
          "ImageDespeckleLarge Despeckle Large",
          "ImageEnhance Enhance",
          "ImageEdgeEnhancement Edge Enhancement",
          "UntitledSeparator6 -",
          "ImageOilPainting Oil Painting",
          "ImagePencilSketch Pencil Sketch",
          "ImagePrismEffect Prism Screen Effect",
          "ImageSepia Sepia"}},
        {"ImageDespeckleLarge",
         {"DespeckleLargeLevel1 Level 1 (Smallest)", "DespeckleLargeLevel2 Level 2",
          "DespeckleLargeLevel3 Level 3", "DespeckleLargeLevel4 Level 4 (Largest)"}},
        {"ImageEdgeEnhancement",
         {"EdgeEnhancementLow Low", "EdgeEnhancementMedium Medium", "EdgeEnhancementHigh High"}},
        {"ImagePencilSketch", {"PencilSketchGray Gray", "PencilSketchColor Color"}},
        {"ImageInfoMenu",
         {"ImageInfoAspectRatio Aspect Ratio", "ImageInfoBitDepth Bit Depth",
          "ImageInfoNumberofPixels Number of Pixels", "ImageInfoUniqueColors Unique Color Count",
          "UntitledSeparator8 -", "EncryptAMessage Encrypt A Message",
          "DecryptAMessage Decrypt A Message", "UntitledSeparator10 -",
          "ImageInfoReadBarcodes Read Barcodes", "ImageInfoGenerateBarcode Generate Barcode",
          "UntitledSeparator1 -", "ImageInfoViewEXIF View File EXIF"}},
        {"HelpMenu",
         {"HelpUserDocumentation User Documentation", "UntitledSeparator12 -",
          "HelpBarSymbologies Barcode Symbologies", "UntitledSeparator11 -", "HelpAbout About",
          "HelpLicenseAgreement License Agreement"}},
    };
    return tree;
}

// The window shows the first three when it opens; ImageInfoBitDepth stays hidden there too.
const QStringList kCreatedHidden = {"FileCameraCapture", "FileScanImageWindows",
                                    "UntitledSeparator9", "ImageInfoBitDepth"};

}  // namespace

// --- The tree as built, before any window touches it ---

TEST(MenuBar, EightMenusInBarOrder) {
    winImageViewerMenuBar bar;
    QStringList menus;
    for (const QAction* a : bar.actions()) menus << a->objectName() + " " + a->text();
    EXPECT_EQ(menus, QStringList({"FileMenu &File", "EditMenu &Edit", "AnnotationMenu Annotation",
                                  "OrientationMenu Orientation", "ColorMenu Color Tools",
                                  "ImageMenu Image Mod Tools", "ImageInfoMenu Image Info Tools",
                                  "HelpMenu &Help"}));
    // Child must find each menu of the bar, while FileLoad, one level deeper, is out of its reach;
    // Lookup is the call that searches the whole tree.
    for (const QAction* a : bar.actions()) {
        ASSERT_NE(a->menu(), nullptr);
        EXPECT_EQ(bar.Child(a->objectName()), a);
    }
    EXPECT_EQ(bar.Child("FileLoad"), nullptr) << "Child looks at the bar's own menus only";
}

TEST(MenuBar, Holds104UniquelyNamedEntriesOfFourKinds) {
    winImageViewerMenuBar bar;
    const QList<QAction*> entries = allEntries(bar);
    ASSERT_EQ(entries.size(), 104);

    QSet<QString> names;
    int menus = 0, submenus = 0, separators = 0, items = 0;
    for (QAction* a : entries) {
        EXPECT_FALSE(a->objectName().isEmpty());
        names.insert(a->objectName());
        // The bar's own menus are sorted out first, because they also have a menu() and would
        // otherwise be counted as submenus.
        if (bar.actions().contains(a))
            ++menus;
        else if (a->menu())
            ++submenus;
        else if (a->isSeparator())
            ++separators;
        else
            ++items;
    }
    // As many different names as entries means that no name is used twice, which the search by
    // name relies on. The four kinds add up: 8 + 6 + 16 + 74 = 104.
    EXPECT_EQ(names.size(), 104);
    EXPECT_EQ(menus, 8);
    EXPECT_EQ(submenus, 6);
    EXPECT_EQ(separators, 16);
    EXPECT_EQ(items, 74);

    // The window's accessor list names exactly the entries of the tree.
    QSet<QString> accessorNames;
// The list macro calls its argument once per entry; # turns the entry's name into text, collected
// here. Comparing the two sets catches an entry that is absent from either side.
#define VEXLO_NAME(name) accessorNames.insert(QStringLiteral(#name));
    VEXLO_MENU_ENTRIES(VEXLO_NAME)
#undef VEXLO_NAME
    EXPECT_EQ(accessorNames, names);
}

TEST(MenuBar, EveryParentHoldsItsEntriesInOrderWithTheirCaptions) {
    winImageViewerMenuBar bar;
    // No parent lists these eight as children, so the sum starts with them: 8 + 96 = 104. A
    // submenu left out of the table makes the total fall short.
    int described = 8;  // the menus themselves
    for (const ExpectedParent& p : expectedTree()) {
        const QAction* parent = bar.Lookup(p.parent);
        ASSERT_NE(parent, nullptr) << p.parent;
        ASSERT_NE(parent->menu(), nullptr) << p.parent;
        EXPECT_EQ(describeChildren(parent), p.children) << p.parent;
        described += p.children.size();
    }
    EXPECT_EQ(described, 104);

    // Submenu items are reached in two steps: the menu from the bar, then the submenu.
    for (const auto& [menu, sub, item] : std::vector<std::tuple<QString, QString, QString>>{
             {"AnnotationMenu", "AnnotationColorMenu", "ColorWhite"},
             {"OrientationMenu", "ImageRotate", "Rotate90Deg"},
             {"ImageMenu", "ImagePencilSketch", "PencilSketchColor"}}) {
        QAction* m = bar.Child(menu);
        ASSERT_NE(m, nullptr);
        QAction* s = nullptr;
        // The name is searched in this menu's own entries rather than with Lookup, so the submenu
        // is known to hang under the right menu.
        for (QAction* a : m->menu()->actions())
            if (a->objectName() == sub) s = a;
        ASSERT_NE(s, nullptr) << sub.toStdString();
        EXPECT_TRUE(describeChildren(s).join('|').contains(item)) << item.toStdString();
    }
}

TEST(MenuBar, FourEntriesAreCreatedHiddenAndStillFoundByName) {
    winImageViewerMenuBar bar;
    QStringList hidden;
    for (const QAction* a : allEntries(bar))
        if (!a->isVisible()) hidden << a->objectName();
    hidden.sort();
    QStringList expected = kCreatedHidden;
    expected.sort();
    EXPECT_EQ(hidden, expected);
    for (const QString& name : kCreatedHidden) EXPECT_NE(bar.Lookup(name), nullptr);
}

TEST(MenuBar, OnlyTheFourEditItemsHaveShortcuts) {
    winImageViewerMenuBar bar;
    // A map compares without regard to menu order, and collecting every shortcut in the tree means
    // that an added one fails as surely as a lost one.
    QMap<QString, QKeySequence> shortcuts;
    for (const QAction* a : allEntries(bar))
        if (!a->shortcut().isEmpty()) shortcuts.insert(a->objectName(), a->shortcut());
    const QMap<QString, QKeySequence> expected = {
        {"EditUndo", QKeySequence("Ctrl+Z")},
        {"EditCopyImage", QKeySequence("Ctrl+I")},
        {"EditCopySelection", QKeySequence("Ctrl+C")},
        {"EditPaste", QKeySequence("Ctrl+V")},
    };
    EXPECT_EQ(shortcuts, expected);
}

TEST(MenuBar, OnlyBitoneHasAnIndex) {
    winImageViewerMenuBar bar;
    for (const QAction* a : allEntries(bar)) {
        const int expected = a->objectName() == "ImageBitone" ? 1 : -1;
        EXPECT_EQ(winImageViewerMenuBar::indexOf(a), expected) << a->objectName().toStdString();
    }
    // An index given to Lookup has to match the entry's own: 1 finds Bitone, 0 finds nothing,
    // although the name exists. Without an index the name is enough.
    ASSERT_NE(bar.Lookup("ImageBitone", 1), nullptr);
    EXPECT_EQ(bar.Lookup("ImageBitone", 1)->text(), "Bitone");
    EXPECT_EQ(bar.Lookup("ImageBitone", 0), nullptr);
    EXPECT_EQ(bar.Lookup("NoSuchEntry"), nullptr);
}

// Choosing each command item reaches the handler registered under its name,
// whatever its caption, and Bitone passes its index.
TEST(MenuBar, ChoosingAnItemRunsTheHandlerOfItsName) {
    winImageViewerMenuBar bar;
    MenuHandlerTable table;
    std::vector<std::pair<QString, int>> calls;
    for (const QAction* a : commandItems(bar)) {
        const QString name = a->objectName();
        // The handlers only write down their name and index, so the test can tell which of them
        // ran. The name is copied into each handler because the loop variable is gone by the time
        // it is called.
        table.add(MenuHandlerTable::keyFor(name), [&calls, name](int index) {
            calls.emplace_back(name, index);
            return true;
        });
    }
    QObject::connect(&bar, &winImageViewerMenuBar::commandChosen,
                     [&table](const QString& name, int index) { table.dispatch(name, index); });

    // Menus and separators are triggered as well, to show that they send no command. The list is
    // cleared before each trigger, so that it holds the calls of one entry.
    for (QAction* a : allEntries(bar)) {
        calls.clear();
        a->trigger();
        if (!isCommandItem(a)) {
            EXPECT_TRUE(calls.empty()) << a->objectName().toStdString();
            continue;
        }
        // A wrong count has to end the test here, as the next lines read calls[0].
        ASSERT_EQ(calls.size(), 1u) << a->objectName().toStdString();
        EXPECT_EQ(calls[0].first, a->objectName());
        EXPECT_EQ(calls[0].second, a->objectName() == "ImageBitone" ? 1 : -1);
    }
}

// --- The bar on the opened main window ---

using MainMenuTest = MainWindowFixture;

TEST_F(MainMenuTest, OpeningShowsTheHiddenFileEntriesButNotBitDepth) {
    // A bare bar creates three of these hidden, so seeing them here is the work of opening the
    // window; FilePrint was visible from the start.
    for (const char* name :
         {"FileCameraCapture", "FileScanImageWindows", "UntitledSeparator9", "FilePrint"})
        EXPECT_TRUE(window->menuEntry(name)->isVisible()) << name;
    EXPECT_FALSE(window->menuBarEntries()->ImageInfoBitDepth()->isVisible());
}

TEST_F(MainMenuTest, AccessorsReturnTheBarsOwnEntries) {
// The first check must be an ASSERT, since the second follows the pointer. The third compares with
// Lookup, so the accessor must return the very same entry and not one that merely has its name.
#define VEXLO_CHECK_ACCESSOR(name)                                             \
    ASSERT_NE(window->menuBarEntries()->name(), nullptr) << #name;             \
    EXPECT_EQ(window->menuBarEntries()->name()->objectName(), QString(#name)); \
    EXPECT_EQ(window->menuBarEntries()->name(), window->menuBarEntries()->Lookup(#name));
    VEXLO_MENU_ENTRIES(VEXLO_CHECK_ACCESSOR)
#undef VEXLO_CHECK_ACCESSOR
    EXPECT_EQ(window->menuBarEntries()->ImageBitone(1)->text(), "Bitone");
    // Bitone's accessor takes an index, and one that no entry has gives null.
    EXPECT_EQ(window->menuBarEntries()->ImageBitone(2), nullptr);

    // What is set through an accessor is read back through it.
    window->menuBarEntries()->FileSave()->setEnabled(true);
    EXPECT_TRUE(window->menuBarEntries()->FileSave()->isEnabled());
    window->menuBarEntries()->FileSave()->setEnabled(false);
    EXPECT_FALSE(window->menuBarEntries()->FileSave()->isEnabled());
}

TEST_F(MainMenuTest, ExactlyTheCommandItemsHaveHandlers) {
    // Keys have the form _Name_Action, for example _FileSave_Action. Both lists are sorted and
    // compared whole, so a handler without an item fails just as an item without a handler does.
    QStringList expectedKeys;
    for (const QAction* a : commandItems(*window->menuBarEntries()))
        expectedKeys << "_" + a->objectName() + "_Action";
    QStringList keys = window->menuHandlers().keys();
    keys.sort();
    expectedKeys.sort();
    EXPECT_EQ(keys.size(), 74);
    EXPECT_EQ(keys, expectedKeys);

    // Every item is routed, hidden ones included, and runs to its end; the
    // stored parameters are ones a dialog could have left.
    stored<imaging::operations::AddBorder>().BorderWidth = 5;
    stored<imaging::operations::Sharpen>() = {1.0, 1.0};
    for (const QAction* a : commandItems(*window->menuBarEntries()))
        EXPECT_TRUE(window->chooseMenuItem(a->objectName(), winImageViewerMenuBar::indexOf(a)))
            << a->objectName().toStdString();
    // Only names of command items are routed; a menu or a separator gives false because no handler
    // is registered under it.
    EXPECT_FALSE(window->chooseMenuItem("FileMenu"));
    EXPECT_FALSE(window->chooseMenuItem("UntitledSeparator"));
    // Running every command on the start picture raises nothing.
    for (const QString& m : ui->messages)
        EXPECT_FALSE(m.startsWith("Error processing image")) << m.toStdString();
}

TEST_F(MainMenuTest, ChoosingOnTheWindowsBarReachesTheWindow) {
    winImageViewerMenuBar* bar = window->menuBarEntries();
    EXPECT_EQ(window->menuBar(), bar);
    // A second listener on the bar records what is sent, next to the window's own. The last check
    // cuts the window off from the signal, so nothing that needs that connection may follow it.
    std::vector<std::pair<QString, int>> chosen;
    QObject::connect(
        bar, &winImageViewerMenuBar::commandChosen,
        [&chosen](const QString& name, int index) { chosen.emplace_back(name, index); });
    window->menuBarEntries()->ImageBitone(1)->trigger();
    window->menuBarEntries()->ImageEqualize()->trigger();
    // ImageEqualize is captioned Histogram Stretch; what arrives is the name, not the caption.
    EXPECT_EQ(chosen,
              (std::vector<std::pair<QString, int>>{{"ImageBitone", 1}, {"ImageEqualize", -1}}));
    // The window itself listens to the bar (disconnecting finds its connection).
    EXPECT_TRUE(QObject::disconnect(bar, &winImageViewerMenuBar::commandChosen, window, nullptr));
}

TEST_F(MainMenuTest, EditShortcutsChooseTheirItems) {
    // Qt fires a shortcut only for an enabled entry of the active window, so loading, showing and
    // activating come before the first key.
    window->ImageIsLoaded();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    std::vector<QString> chosen;
    QObject::connect(window->menuBarEntries(), &winImageViewerMenuBar::commandChosen,
                     [&chosen](const QString& name, int) { chosen.push_back(name); });
    // For letters Qt's key codes equal the upper-case character codes, so 'Z' serves as Qt::Key_Z.
    // The presses go to the canvas to show that the shortcuts work from there, and sendEvent
    // handles each at once, so their order is kept.
    for (const QChar key : {'Z', 'I', 'C', 'V'}) {
        QKeyEvent press(QEvent::KeyPress, key.unicode(), Qt::ControlModifier);
        QApplication::sendEvent(window->Canvas1(), &press);
    }
    EXPECT_EQ(chosen, (std::vector<QString>{"EditUndo", "EditCopyImage", "EditCopySelection",
                                            "EditPaste"}));
}
