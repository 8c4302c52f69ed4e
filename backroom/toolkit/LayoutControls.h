// LayoutControls: the control ids of a layout file, named once for every
// screen that loads it. An area declares each of its layouts with
//
//   #define SYSTEM_MAIN_CONTROLS(X) X(FIRST_BUTTON, 3200) X(LAST_BUTTON, 3206)
//   LAYOUT_CONTROLS(SystemMain, "system.main.layout", SYSTEM_MAIN_CONTROLS)
//
// which gives SystemMain::FIRST_BUTTON, SystemMain::LAYOUT (the file name)
// and enters the names in NamedLayouts(), against which the operator tests
// hold the layouts' table of required controls, so a name and its layout
// cannot drift apart.
#pragma once
#include <cstddef>
#include <vector>

struct NamedControl {
    const char* name;
    int id;
};

struct NamedLayout {
    const char* file;
    const NamedControl* controls;
    std::size_t count;
};

// Every layout declared in the program, in no particular order.
const std::vector<NamedLayout>& NamedLayouts();

struct NamedLayoutEntry {
    explicit NamedLayoutEntry(const NamedLayout& layout);
};

#define LAYOUT_CONTROL_ENUM(name, id) name = id,
#define LAYOUT_CONTROL_ROW(name, id) {#name, id},
#define LAYOUT_CONTROLS(ns, file, LIST)                                                                                \
    namespace ns {                                                                                                     \
    enum : int { LIST(LAYOUT_CONTROL_ENUM) };                                                                          \
    inline constexpr const char* LAYOUT = file;                                                                        \
    inline constexpr NamedControl CONTROLS[] = {LIST(LAYOUT_CONTROL_ROW)};                                             \
    inline const NamedLayoutEntry ENTRY{NamedLayout{file, CONTROLS, sizeof CONTROLS / sizeof CONTROLS[0]}};            \
    }
