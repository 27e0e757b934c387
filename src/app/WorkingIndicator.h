#pragma once

#include "app/ViewerHost.h"

// Shows the main window's "Working" label for its lifetime, however the work ends.
class WorkingIndicator {
public:
    explicit WorkingIndicator(ViewerHost& host) : host_(host) { host_.WorkingOn(); }
    ~WorkingIndicator() { host_.WorkingOff(); }
    WorkingIndicator(const WorkingIndicator&) = delete;
    WorkingIndicator& operator=(const WorkingIndicator&) = delete;

private:
    ViewerHost& host_;
};
