#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// The one way the program reads a file the user named (a picture, the document
// file for its EXIF tags): regular files only, so a pipe cannot hang the program
// and a device cannot fill its memory, and no larger than kMaxUserFileBytes.
// The file is opened first and then examined through the open handle, so a
// name swapped for a pipe in between is caught as well.

// Why a file cannot be read, in words for the user (the path included).
class FileReadError : public std::runtime_error {
public:
    explicit FileReadError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A larger file is refused before it is read into memory.
constexpr qint64 kMaxUserFileBytes = qint64(2) * 1024 * 1024 * 1024 - 1;

// The file's bytes. Throws FileReadError.
QByteArray readUserFile(const QString& path);
