#pragma once

#include <QString>
#include <exception>
#include <functional>

// The message of any exception, GraphicsMagick's and the standard ones included.
QString describeException(std::exception_ptr error);

// Runs `work`; an exception that escapes it is shown as
// "Error processing image: " + its message, and the main window's Working label
// is switched off. Returns false when an exception was caught. Nothing escapes,
// so this is safe to call from any Qt event handler.
bool runGuarded(const std::function<void()>& work) noexcept;

// What runGuarded does with a caught exception (also used by the application's
// last-resort handler around every event).
void reportUnhandled(std::exception_ptr error) noexcept;
