/*
 * Reaches the host through a registered function and keeps all request bits in one atomic word.
 */
#include "ScreenHost.h"

ScreenHost::InstanceFn ScreenHost::Instance = nullptr;

ScreenHost* ScreenHost::Get()
{
    return Instance != nullptr ? Instance() : nullptr;
}

void ScreenHost::SetFlag(unsigned long bits)
{
    Flags.fetch_or(static_cast<uint32_t>(bits));
}

void ScreenHost::ClearFlag(unsigned long bits)
{
    Flags.fetch_and(~static_cast<uint32_t>(bits));
}

// True when at least one of the given bits is set.
bool ScreenHost::TestFlag(unsigned long bits) const
{
    return (Flags.load() & static_cast<uint32_t>(bits)) != 0;
}
