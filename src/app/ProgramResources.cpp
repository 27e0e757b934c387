#include "app/ProgramResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerResources() {
    Q_INIT_RESOURCE(resources);
}

void useProgramResources() {
    static const bool registered = (registerResources(), true);
    (void)registered;
}
