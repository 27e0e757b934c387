#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

// A kind of file the program offers in its file dialogs and accepts as a drop.
struct FileType {
    QString Name;        // also what a dialog shows for the filter
    QString Extensions;  // ".PNG;.JPG;..." with leading dots; "*.*" for any file
    QString MIMEType;
    QString MacType;
    QString MacCreator;
    bool Imported = true;
    QString ConformsTo;
    QString UTI;

    // The extensions one by one, as stored (".PNG", ...).
    QStringList extensionList() const;
    // Whether a file name has one of the extensions, letter case ignored ("*.*":
    // every name).
    bool matches(const QString& fileName) const;
    // The type as one Qt file-dialog filter: "Name (*.png *.jpg ...)". The
    // patterns are lower case; Qt's dialog matches them ignoring case.
    QString dialogFilter() const;
};

// The program's file types: what it reads, what it writes, any file, and PDF.
// Built once on first use and never changed.
class FileTypes1 {
public:
    // Builds the four types (they are also built on first use).
    static void _Initialize();

    static const FileType& LoadAll();   // "Load/Images": 163 readable extensions
    static const FileType& SaveAll();   // "Save/Images": 128 writable extensions, .PNG first
    static const FileType& AllFiles();  // "All/*.*"
    static const FileType& Pdf();       // "PDF File/pdf"

    // Several types as one dialog filter, in the given order ("A (...);;B (...)").
    static QString dialogFilter(std::initializer_list<const FileType*> types);
};
