/*
 * Lists the EXIF tags of the open document in a three-column table. The constructor builds the
 * empty table; Event_Opening() then reads the file into memory, checks its signature, pings it and
 * hands the image to ShowTags(), which adds the rows. Having no document, or failing at any of the
 * steps before the rows, closes the window instead. Closing also deletes it, so one window serves
 * one opening.
 */
#include "info/winEXIF.h"

#include <Magick++.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

#include "app/ExceptionGuard.h"
#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "document/SafeFileRead.h"
#include "info/ExifTags.h"
#include "info/FindFile.h"
#include "info/WindowPlacement.h"

namespace {
constexpr int kMargin = 10;
}

winEXIF::winEXIF() {
    // Each close() below therefore gives up the object as well, and nothing may use the window
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setWindowTitle(QStringLiteral("Vexlo Image Viewer - EXIF Information"));
    // No list exists yet at this point. Qt holds back the resize event of a hidden widget until it
    // is shown, so resizeEvent() finds the list in place.
    resize(600, 400);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    auto* list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("List"));
    list->setColumnCount(3);
    list->setHeaderLabels({QStringLiteral("Type"), QStringLiteral("Tag"), QStringLiteral("Value")});
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setDragEnabled(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->header()->setSectionsMovable(false);
    list->header()->setSectionResizeMode(QHeaderView::Fixed);
    list->header()->setStretchLastSection(true);
    // The starting size, 600 x 400, less the margin on both sides.
    list->setGeometry(kMargin, kMargin, 580, 380);
}

QTreeWidget* winEXIF::List() const {
    // The search goes by object name, so this text must match the one set in the constructor.
    return findChild<QTreeWidget*>(QStringLiteral("List"));
}

void winEXIF::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The list keeps a 10-pixel margin on every side; "Type" takes a fifth of
    // its width, "Tag" a little over a third, "Value" the rest.
    QTreeWidget* list = List();
    list->setGeometry(kMargin, kMargin, std::max(0, width() - 2 * kMargin),
                      std::max(0, height() - 2 * kMargin));
    // (The viewport is laid out later; the list's own width is known now.)
    const int inner = std::max(0, list->width() - 2 * list->frameWidth());
    // With a list 580 wide and a frame of 1, inner is 578: the columns get 115 and 202, and the
    // stretched last section takes the remaining 261.
    list->setColumnWidth(0, inner / 5);
    list->setColumnWidth(1, inner * 7 / 20);
}

void winEXIF::Event_Opening() {
    placeOverMainWindow(*this);
    const ViewerHost& host = viewerHost();
    if (host.documentFile().isEmpty()) {
        close();
        return;
    }
    const QString name = QFileInfo(host.documentFile()).fileName();
    setWindowTitle(host.titleBase() + QStringLiteral(" - EXIF Information - Image = ") + name);

    // The file's bytes are read here and handed over as a blob: GraphicsMagick
    // never sees the user's path, whose syntax it would interpret.
    QByteArray bytes;
    try {
        bytes = readUserFile(host.documentFile());
    } catch (const FileReadError& error) {
        ui().showMessage(
            QStringLiteral("Unable to open the file \"%1\": %2").arg(name, error.message()));
        close();  // the message says it all: no empty window
        return;
    }
    try {
        // The signature check stands before the ping, so contents of an unlisted format are not
        // handed to GraphicsMagick.
        const QString kind = info::readableKind(bytes);
        if (kind.isEmpty()) {
            ui().showMessage(
                QStringLiteral("No EXIF information can be read from the file \"%1\".").arg(name));
            close();
            return;
        }
        Magick::Image image = info::pingImage(bytes, kind);
        // An image without any of these tags is no failure: the window stays open with an empty
        // list.
        ShowTags(image, QStringLiteral("Exif"), QStringLiteral("EXIF:"), info::exifTagCatalogue());
    } catch (...) {
        ui().showMessage(QStringLiteral("Unable to read the EXIF information of \"%1\": %2")
                             .arg(name, describeException(std::current_exception())));
        close();
    }
}

QString winEXIF::FindFile(const QString& name) {
    // The search starts at the program's own folder, not at the document's.
    return info::findInFolderOrAbove(QCoreApplication::applicationDirPath(), name);
}

void winEXIF::ShowTags(Magick::Image& image, const QString& typeText, const QString& keyPrefix,
                       const QStringList& names) {
    QTreeWidget* list = List();
    QList<QTreeWidgetItem*> rows;
    for (const QString& tagName : names) {
        const QString key = keyPrefix + tagName;
        const std::optional<QString> value = info::attributeValue(image, key);
        // The literal text "unknown" is treated like an absent tag and gets no row.
        if (!value || *value == QLatin1String("unknown")) continue;
        rows << new QTreeWidgetItem(QStringList{typeText, key, info::displayValue(*value)});
    }
    // The rows are created without a parent; adding them in one batch passes their ownership to
    // the list.
    list->addTopLevelItems(rows);
}
