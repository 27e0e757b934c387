#pragma once

#include "app/winImageViewer.h"

// Shows the main window's "Working" label for its lifetime, however the work ends.
class WorkingIndicator {
public:
    explicit WorkingIndicator(winImageViewer& window) : window_(window) { window_.WorkingOn(); }
    ~WorkingIndicator() { window_.WorkingOff(); }
    WorkingIndicator(const WorkingIndicator&) = delete;
    WorkingIndicator& operator=(const WorkingIndicator&) = delete;

private:
    winImageViewer& window_;
};
