#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QDropEvent;
class ViewerHost;

// What Open, Reload, the command line and a file drop share: a picture file
// becomes the document.

// Reads `file` into the current picture and shows it: `file` becomes the
// document's file (OriginalFile), the title names it, the size label, zoom (100%)
// and scrollbars follow the new picture and the picture-dependent commands are
// enabled. The undo copy is dropped unless `file` is the document's file already
// (Reload). When the file cannot be read its message is shown and nothing changes.
bool loadDocumentFile(ViewerHost& window, const QString& file);

// The file named on the command line (a path or a file: address, made
// absolute); empty when there is none.
QString commandLineFile(const QStringList& arguments);

// The document's file becomes `file` (`ours` when this document read or wrote
// it, not for a default name) and the main window's title names it: base title
// + " - Image Name = " + the file's name.
void nameDocumentFile(ViewerHost& window, const QString& file, bool ours);

// A picture handed over from outside the document (dropped or pasted, not null)
// as the document keeps it: ARGB32, in pixels of its own. It is copied only while
// something else still holds it (the clipboard after Copy Image, say); a picture
// nothing else holds is taken as it is. Throws std::bad_alloc without memory.
QImage ownHandedPicture(QImage handed);

// A drop on the canvas: picture data becomes the current picture (with no file of
// its own); a file on this computer is opened as the document.
void dropOnViewer(ViewerHost& host, QDropEvent* event);
// Opens the file named on the command line (`arguments` as the program got them).
void loadCommandLine(ViewerHost& host, const QStringList& arguments);
