#pragma once

#include <QStringList>

// One line per library the program is built on: its name, the version in use
// where the library reports one, and what the program uses it for.
QStringList libraryCredits();
