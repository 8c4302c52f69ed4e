# Shared build helpers. Every component uses these so that tests, fuzz
# replays and object libraries are declared the same way everywhere.

set(KORBA_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/FuzzReplayMain.cpp)

# korba_add_gtest(<name> SOURCES a.cpp ... [LIBS lib ...] [DISPLAY]
#                 [TIMEOUT seconds])
# A GoogleTest executable registered with CTest. DISPLAY marks tests that
# start their own Xvfb; they get a longer timeout. TIMEOUT gives walks
# through many screens the safety net a loaded host needs for them.
function(korba_add_gtest name)
  cmake_parse_arguments(T "DISPLAY" "PROCESSORS;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES KORBA_TEST ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    KORBA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KORBA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(_timeout 120)
  # Tests on a screen take seconds to minutes, the others a fraction of a
  # second: a parallel run starts the long ones first, so the short ones
  # fill the slots at the end instead of a census running there alone.
  set(_cost 0)
  if(T_DISPLAY)
    set(_timeout 300)
    set(_cost 10)
  endif()
  if(T_TIMEOUT)
    set(_timeout ${T_TIMEOUT})
  endif()
  # A test that runs several programs at once (linked machines) counts for
  # as many processors, so a parallel run does not starve its timing.
  if(NOT T_PROCESSORS)
    set(T_PROCESSORS 1)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${_timeout} PROCESSORS ${T_PROCESSORS} COST ${_cost}
    ENVIRONMENT "KORBA_SOURCE_DIR=${PROJECT_SOURCE_DIR};KORBA_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# korba_add_fuzz(<name> SOURCE fuzz.cpp CORPUS dir [LIBS lib ...])
# A fuzz target is a function LLVMFuzzerTestOneInput. Under clang with
# KORBA_LIBFUZZER it becomes a libFuzzer binary (<name>_libfuzzer); in every
# build it is also linked with a replay driver that feeds every file of the
# corpus to it, and CTest runs that replay, so the seeds and every crash case
# kept in the corpus are checked under the sanitizers on each test run.
function(korba_add_fuzz name)
  cmake_parse_arguments(F "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  if(NOT TARGET korba_fuzz_replay_main)
    add_library(korba_fuzz_replay_main STATIC ${KORBA_FUZZ_REPLAY_MAIN})
  endif()
  add_executable(${name}_replay ${F_SOURCE})
  set_target_properties(${name}_replay PROPERTIES KORBA_TEST ON)
  target_link_libraries(${name}_replay PRIVATE korba_fuzz_replay_main ${F_LIBS} Threads::Threads)
  add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${F_CORPUS})
  set_tests_properties(fuzz_replay.${name} PROPERTIES TIMEOUT 300)
  if(KORBA_LIBFUZZER AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name}_libfuzzer ${F_SOURCE})
    target_compile_options(${name}_libfuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_libfuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_libfuzzer PRIVATE ${F_LIBS} Threads::Threads)
    set_property(GLOBAL APPEND PROPERTY KORBA_LIBFUZZER_TARGETS ${name}_libfuzzer)
    # Sources, include folders and definitions that the component adds to the
    # replay target after this call reach the libFuzzer binary as well, once
    # the component's folder has been read.
    # (A deferred call reads its arguments when it runs: the name is written
    # into it now.)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _korba_copy_replay_setup [[${name}]])")
  endif()
endfunction()
function(_korba_copy_replay_setup name)
  get_target_property(_sources ${name}_replay SOURCES)
  list(REMOVE_ITEM _sources ${KORBA_FUZZ_REPLAY_MAIN})
  get_target_property(_own ${name}_libfuzzer SOURCES)
  foreach(_s ${_sources})
    if(NOT _s IN_LIST _own)
      target_sources(${name}_libfuzzer PRIVATE ${_s})
    endif()
  endforeach()
  foreach(_prop INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    get_target_property(_values ${name}_replay ${_prop})
    if(_values)
      set_property(TARGET ${name}_libfuzzer APPEND PROPERTY ${_prop} ${_values})
    endif()
  endforeach()
  get_target_property(_libs ${name}_replay LINK_LIBRARIES)
  list(REMOVE_ITEM _libs korba_fuzz_replay_main)
  if(_libs)
    target_link_libraries(${name}_libfuzzer PRIVATE ${_libs})
  endif()
endfunction()

# korba_drawkit_layer(<target> PARTS <folder>... [LIBS ...]): one layer of
# the core library, an object library from every .cpp of its part folders
# (not their tests), with the core headers visible. Layers are declared
# lowest first; a layer may use only its own and lower layers, which the
# drawkit_layers test checks on the objects.
function(korba_drawkit_layer target)
  cmake_parse_arguments(P "" "" "PARTS;LIBS" ${ARGN})
  set(_src)
  foreach(_part ${P_PARTS})
    file(GLOB _part_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${_part}/*.cpp)
    list(APPEND _src ${_part_src})
  endforeach()
  add_library(${target} OBJECT ${_src})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/libs/drawkit/includes)
  target_link_libraries(${target} PUBLIC ${P_LIBS})
  set_property(GLOBAL APPEND PROPERTY KORBA_DRAWKIT_LAYERS ${target})
endfunction()

# korba_needs_machine_tools(<target>): the target's tests lay out machines
# with tools/make-machine, so every content generator must be built first.
# The generators are declared after most tests, so the targets are collected
# and their dependencies added once, at the end of the configuration; the
# target machine-tools then builds every generator (for scripts that lay out
# a machine without building the tests; a test kept in a tool's folder is
# no generator).
function(korba_needs_machine_tools target)
  get_property(_waiting GLOBAL PROPERTY KORBA_MACHINE_TOOL_USERS)
  if(NOT _waiting)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _korba_add_machine_tool_dependencies)
  endif()
  set_property(GLOBAL APPEND PROPERTY KORBA_MACHINE_TOOL_USERS ${target})
endfunction()
function(_korba_add_machine_tool_dependencies)
  get_property(_users GLOBAL PROPERTY KORBA_MACHINE_TOOL_USERS)
  add_custom_target(machine-tools)
  list(APPEND _users machine-tools)
  file(GLOB _tool_lists ${PROJECT_SOURCE_DIR}/tools/*/CMakeLists.txt)
  foreach(_list ${_tool_lists})
    get_filename_component(_dir ${_list} DIRECTORY)
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_t ${_targets})
      get_target_property(_type ${_t} TYPE)
      get_target_property(_test ${_t} KORBA_TEST)
      if(_type STREQUAL "EXECUTABLE" AND NOT _test)
        foreach(_u ${_users})
          add_dependencies(${_u} ${_t})
        endforeach()
      endif()
    endforeach()
  endforeach()
endfunction()
