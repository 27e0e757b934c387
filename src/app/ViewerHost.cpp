/*
 * Forwards requests for the main window to two registered function pointers; with none registered,
 * one throws and the other returns null.
 */
#include "app/ViewerHost.h"

#include <stdexcept>

namespace {

ViewerHostLookup& lookup() {
    // Built on first use, so static initializers in other files can already register.
    static ViewerHostLookup found{nullptr, nullptr};
    return found;
}

}  // namespace

bool provideViewerHost(ViewerHostLookup given) {
    lookup() = given;
    return true;
}

ViewerHost& viewerHost() {
    if (lookup().open == nullptr) throw std::logic_error("No main window in this program.");
    return lookup().open();
}

ViewerHost* existingViewerHost() {
    return lookup().existing == nullptr ? nullptr : lookup().existing();
}
