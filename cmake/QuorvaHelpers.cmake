# Helper functions shared by every folder's CMakeLists.txt.

set(QUORVA_WARNINGS -Wall -Wextra -Wpedantic)
if(QUORVA_WERROR)
    list(APPEND QUORVA_WARNINGS -Werror)
endif()

# Debug information goes compressed into objects and programs: with some two hundred test
# programs each linking most libraries, uncompressed it takes gigabytes per build folder.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    add_compile_options(-gz)
    add_link_options(-gz)
endif()

if(QUORVA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
if(QUORVA_FUZZERS)
    # Coverage for libFuzzer in every library the harnesses call, not only in the harnesses.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(QUORVA_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# quorva_add_library(name [SHARED] SOURCES ... [DEPS ...])
function(quorva_add_library name)
    cmake_parse_arguments(ARG "SHARED" "" "SOURCES;DEPS" ${ARGN})
    if(ARG_SHARED)
        add_library(${name} SHARED ${ARG_SOURCES})
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QUORVA_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# quorva_add_test(name SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT s] [RESOURCE_LOCK ...])
function(quorva_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS;RESOURCE_LOCK" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QUORVA_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main
                          Threads::Threads)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    if(ARG_RESOURCE_LOCK)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
endfunction()

# Leaks the desktop's own libraries keep until exit, read by every Qt test under the leak checker.
set(QUORVA_LSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/tests/support/desktop-libraries.lsan.supp)

# quorva_add_qt_test(name SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT s]) runs offscreen, with a
# home folder of its own so that Qt Tests run side by side never share a settings file or key file.
function(quorva_add_qt_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
    find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Test)
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QUORVA_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} Qt6::Test Threads::Threads)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${name}.home)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}.home;LSAN_OPTIONS=suppressions=${QUORVA_LSAN_SUPPRESSIONS}"
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# The server program's child-process helper, for tests that start quorva_server themselves.
set(QUORVA_SERVER_PROCESS_SOURCE ${PROJECT_SOURCE_DIR}/tests/integration/ServerProcess.cpp)

# quorva_add_server_program_test(name SOURCES ... [DEPS ...] [TIMEOUT s] [XVFB_SCREEN WxHxD])
# A Qt Test against the real server program on its fixed ports (QUORVA_SERVER_PROGRAM names it):
# in a network namespace of its own where permitted, else behind the ports' lock. Offscreen, or
# with XVFB_SCREEN on a virtual X display of that size (left out where xvfb-run is missing);
# screenshots go to SCREENSHOT_DIR, the build folder. A home folder of its own.
function(quorva_add_server_program_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT;XVFB_SCREEN" "SOURCES;DEPS" ${ARGN})
    set(command ${PROJECT_SOURCE_DIR}/tests/integration/run-in-netns.sh)
    set(platform offscreen)
    if(ARG_XVFB_SCREEN)
        find_program(QUORVA_XVFB_RUN xvfb-run)
        if(NOT QUORVA_XVFB_RUN)
            return()
        endif()
        list(APPEND command ${QUORVA_XVFB_RUN} -a -s "-screen 0 ${ARG_XVFB_SCREEN}")
        set(platform xcb)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 240)
    endif()
    find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Test)
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QUORVA_WARNINGS})
    target_compile_definitions(${name} PRIVATE
        QUORVA_SERVER_PROGRAM="$<TARGET_FILE:quorva_server>"
        SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} Qt6::Test Threads::Threads)
    add_dependencies(${name} quorva_server)
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${name}.home)
    add_test(NAME ${name} COMMAND ${command} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS threads
        RESOURCE_LOCK quorva_fixed_ports
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}.home;LSAN_OPTIONS=suppressions=${QUORVA_LSAN_SUPPRESSIONS}"
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# quorva_ship_files(program target FROM <folder> TO <folder> FILES ...): copies the files (paths
# below FROM) to TO, where the program finds them at run time (its help pages beside it), each
# time the program is built; `target` names the copy step.
function(quorva_ship_files program target)
    cmake_parse_arguments(ARG "" "FROM;TO" "FILES" ${ARGN})
    set(copies)
    foreach(file ${ARG_FILES})
        add_custom_command(OUTPUT ${ARG_TO}/${file}
            COMMAND ${CMAKE_COMMAND} -E copy ${ARG_FROM}/${file} ${ARG_TO}/${file}
            DEPENDS ${ARG_FROM}/${file})
        list(APPEND copies ${ARG_TO}/${file})
    endforeach()
    add_custom_target(${target} ALL DEPENDS ${copies})
    add_dependencies(${program} ${target})
endfunction()

# quorva_add_benchmark(name SOURCES ... [DEPS ...])
function(quorva_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QUORVA_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
    set_property(GLOBAL APPEND PROPERTY QUORVA_BENCHMARK_TARGETS ${name})
endfunction()

# quorva_add_fuzzer(name SOURCES ... [DEPS ...] [CORPUS dir])
# With QUORVA_FUZZERS (clang) the harness is a libFuzzer binary; otherwise it is linked with a
# replay main that feeds every file of the corpus once, and ctest replays the seed corpus.
function(quorva_add_fuzzer name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QUORVA_WARNINGS})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} Threads::Threads)
    if(QUORVA_FUZZERS)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    endif()
    if(ARG_CORPUS)
        if(QUORVA_FUZZERS)
            add_test(NAME ${name}_replay COMMAND ${name} -runs=0 ${ARG_CORPUS})
        else()
            add_test(NAME ${name}_replay COMMAND ${name} ${ARG_CORPUS})
        endif()
        set_tests_properties(${name}_replay PROPERTIES TIMEOUT 120 LABELS fuzz)
    endif()
    set_property(GLOBAL APPEND PROPERTY QUORVA_FUZZ_TARGETS ${name})
endfunction()

# quorva_add_vision_library(name SOURCES ... [DEPS ...]): one namespace folder of the vision
# library; gathered into the quorva_vision interface target.
function(quorva_add_vision_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    quorva_add_library(${name} SOURCES ${ARG_SOURCES} DEPS quorva_vision_base ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY QUORVA_VISION_PARTS ${name})
endfunction()
