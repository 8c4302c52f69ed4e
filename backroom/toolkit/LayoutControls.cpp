/*
 * Gathers layout declarations from static initialisers into one function-local list, built on
 * first use whatever the initialisation order.
 */
#include "LayoutControls.h"

namespace {

std::vector<NamedLayout>& Layouts()
{
    static std::vector<NamedLayout> layouts;
    return layouts;
}

} // namespace

const std::vector<NamedLayout>& NamedLayouts()
{
    return Layouts();
}

NamedLayoutEntry::NamedLayoutEntry(const NamedLayout& layout)
{
    Layouts().push_back(layout);
}
