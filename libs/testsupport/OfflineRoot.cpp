/*
 * Builds the temporary root first, then sets up Allegro.
 */
#include "OfflineRoot.h"

#include <allegro.h>
#include <cerrno>

namespace testsupport {

OfflineRoot::OfflineRoot(const char* prefix) : root_(prefix)
{
    // With a null atexit pointer, Allegro registers no cleanup at exit.
    install_allegro(SYSTEM_NONE, &errno, nullptr);
    set_color_depth(16);
}

} // namespace testsupport
