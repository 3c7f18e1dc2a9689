# tavrin_check_includes(name allowed...) stops the configuration when a file under
# name/, tests/name/ or bench/name/ includes a header from a subsystem folder not
# in the allowed list (the subsystem itself, everything it links, and tests/).
function(tavrin_check_includes name)
    set(allowed ${ARGN})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${name}/*.cpp ${CMAKE_SOURCE_DIR}/${name}/*.h
        ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp ${CMAKE_SOURCE_DIR}/tests/${name}/*.h
        ${CMAKE_SOURCE_DIR}/bench/${name}/*.cpp ${CMAKE_SOURCE_DIR}/bench/${name}/*.h)
    foreach(file ${files})
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
        foreach(line ${lines})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z_]+)/.*" "\\1" folder "${line}")
            if(NOT folder IN_LIST allowed AND IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
                file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${file})
                message(FATAL_ERROR "${shown} includes a header from ${folder}/, which ${name} does not link against.")
            endif()
        endforeach()
    endforeach()
endfunction()

# The third-party libraries a subsystem may name after USES or TEST_USES, and the headers
# (#include <...>) each one provides. Their include folders are not the only guard: epoxy, curl
# and stb sit in /usr/include, where any file could reach them, so the headers are checked too.
set(TAVRIN_THIRD_PARTY_imgui tavrin_imgui)      # Dear ImGui, ImPlot, their back ends and GLFW
set(TAVRIN_HEADERS_imgui "imgui" "implot")
set(TAVRIN_THIRD_PARTY_glfw tavrin_glfw)
set(TAVRIN_HEADERS_glfw "GLFW/")
set(TAVRIN_THIRD_PARTY_epoxy PkgConfig::EPOXY)
set(TAVRIN_HEADERS_epoxy "epoxy/")
set(TAVRIN_THIRD_PARTY_curl CURL::libcurl)
set(TAVRIN_HEADERS_curl "curl/")
set(TAVRIN_THIRD_PARTY_stb tavrin_stb)
set(TAVRIN_HEADERS_stb "stb_")

# tavrin_check_third_party(what uses... ) stops the configuration when one of the files (after
# FILES) includes a third-party header from a library not in uses.
function(tavrin_check_third_party what)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;FILES")
    foreach(library imgui glfw epoxy curl stb)
        if(library IN_LIST arg_USES OR (library STREQUAL "glfw" AND "imgui" IN_LIST arg_USES))
            continue()
        endif()
        foreach(file ${arg_FILES})
            foreach(prefix ${TAVRIN_HEADERS_${library}})
                file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]+<${prefix}")
                if(lines)
                    file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${file})
                    message(FATAL_ERROR "${shown} includes a header of ${library}, which ${what} does not link.")
                endif()
            endforeach()
        endforeach()
    endforeach()
endfunction()

# Where files are compiled one by one (TAVRIN_UNITY off), headers are parsed once per target
# (precompiled) rather than once per file: the standard headers most files open, and Dear ImGui with
# ImPlot where the target uses them, took up to half the time of compiling a file. Tests add GoogleTest. A test program's own files are compiled at -Og, which halves
# their time again; the code under test keeps its build's optimisation.
# <string> stays out of the libraries' set: g++ 12 at -O2 warns of its inlined copies (a known false
# -Warray-bounds) when they come from a precompiled header, where from the header itself it does not.
set(TAVRIN_PRECOMPILED <algorithm> <cerrno> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>)
set(TAVRIN_PRECOMPILED_imgui <imgui.h> <imgui_internal.h>)
set(TAVRIN_TEST_PRECOMPILED <gtest/gtest.h> <filesystem> <fstream> <memory> <sstream> <string> <thread>
    <vector>)
set(TAVRIN_TEST_PRECOMPILED_imgui <implot.h> <implot_internal.h>)

# tavrin_third_party_builds_alone(sources...) keeps out of the unity units each file that compiles a
# third-party library's implementation (it defines a *_IMPLEMENTATION switch or includes an imstb_
# header), or that opens GLFW's native window-system API (GLFW_EXPOSE_NATIVE_*, whose X11 headers
# define None, Bool, Status and the like as macros): that code is written to be compiled in a file of
# its own, and its definitions must not reach the next file. A file that builds stb_truetype itself
# also skips the precompiled headers, whose imgui_internal.h declares its types first.
function(tavrin_third_party_builds_alone)
    foreach(source ${ARGN})
        file(STRINGS ${source} own_implementation REGEX
            "^[ \t]*#[ \t]*(define[ \t]+([A-Z0-9_]+_IMPLEMENTATION|GLFW_EXPOSE_NATIVE_[A-Z0-9_]+)|include[ \t]+<imstb_)")
        if(own_implementation)
            set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
        if(own_implementation MATCHES "<imstb_")
            set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()

# tavrin_subsystem(name dep... [USES library...] [TEST_USES library...]) builds every .cpp under
# name/ into the static library tavrin_<name>, every .cpp under tests/<name>/ into the test binary
# test_<name>, and every .cpp under bench/<name>/ into bench_<name>.
# Files named *_fuzz.cpp are libFuzzer entry points and are left out here.
# The app/main/ folder holds the entry point and is left out of the library.
# A subsystem names only subsystems listed before it, so the libraries link
# one way, from app/ down to engine/. USES names the third-party libraries (imgui, glfw, epoxy,
# curl, stb) the library's own files use, TEST_USES those its tests and benchmarks use besides;
# nothing else is linked, and a header of any other is refused.
function(tavrin_subsystem name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;TEST_USES")
    set(deps ${arg_UNPARSED_ARGUMENTS})
    set(below ${deps})
    foreach(dep ${deps})
        if(NOT TARGET tavrin_${dep})
            message(FATAL_ERROR "${name} links ${dep}, which is not listed before it: libraries link only downwards.")
        endif()
        get_property(dep_below GLOBAL PROPERTY TAVRIN_BELOW_${dep})
        list(APPEND below ${dep_below})
    endforeach()
    list(REMOVE_DUPLICATES below)
    set_property(GLOBAL PROPERTY TAVRIN_BELOW_${name} ${below})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/app/main/|/platform/keeper/|_fuzz\\.cpp$")
    tavrin_check_includes(${name} ${name} ${below} tests)
    file(GLOB_RECURSE own_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp ${CMAKE_SOURCE_DIR}/${name}/*.h)
    file(GLOB_RECURSE test_files CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp ${CMAKE_SOURCE_DIR}/tests/${name}/*.h
        ${CMAKE_SOURCE_DIR}/bench/${name}/*.cpp ${CMAKE_SOURCE_DIR}/bench/${name}/*.h)
    tavrin_check_third_party(tavrin_${name} USES ${arg_USES} FILES ${own_files})
    tavrin_check_third_party("test_${name} (or bench_${name})" USES ${arg_USES} ${arg_TEST_USES} FILES ${test_files})
    list(TRANSFORM deps PREPEND tavrin_ OUTPUT_VARIABLE dep_targets)
    set(third_party)
    foreach(library ${arg_USES})
        list(APPEND third_party ${TAVRIN_THIRD_PARTY_${library}})
    endforeach()
    set(test_third_party ${third_party})
    foreach(library ${arg_TEST_USES})
        list(APPEND test_third_party ${TAVRIN_THIRD_PARTY_${library}})
    endforeach()
    # A library's third-party links are its own (PRIVATE): the libraries above link them for their
    # own files only, and reach nothing through this one but its link.
    set(precompiled ${TAVRIN_PRECOMPILED})
    if("imgui" IN_LIST arg_USES)
        list(APPEND precompiled ${TAVRIN_PRECOMPILED_imgui})
    endif()
    if(sources)
        add_library(tavrin_${name} STATIC ${sources})
        tavrin_third_party_builds_alone(${sources})
        target_precompile_headers(tavrin_${name} PRIVATE ${precompiled})
        set_target_properties(tavrin_${name} PROPERTIES UNITY_BUILD ${TAVRIN_UNITY})
        target_include_directories(tavrin_${name} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(tavrin_${name} PUBLIC ${dep_targets} Threads::Threads PRIVATE ${third_party})
    else()
        add_library(tavrin_${name} INTERFACE)
        target_include_directories(tavrin_${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(tavrin_${name} INTERFACE ${dep_targets} Threads::Threads)
    endif()
    target_compile_definitions(tavrin_${name} INTERFACE
        TAVRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        TAVRIN_DATA_DIR="${TAVRIN_DATA_DIR}"
        TAVRIN_BINARY_DIR="${CMAKE_BINARY_DIR}"
        TAVRIN_PYTHON="${TAVRIN_DEPS_DIR}/venv/bin/python")

    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp)
    list(FILTER test_sources EXCLUDE REGEX "_fuzz\\.cpp$")
    if(TAVRIN_TSAN AND DEFINED TAVRIN_TSAN_TEST_FILES_${name})
        list(TRANSFORM TAVRIN_TSAN_TEST_FILES_${name} PREPEND ${CMAKE_SOURCE_DIR}/tests/${name}/
            OUTPUT_VARIABLE test_sources)
    endif()
    if(test_sources)
        add_executable(test_${name} ${test_sources} ${TAVRIN_EXECUTABLE_EXTRAS})
        # Every child a test runs is kept by the keeper beside the test program (platform/child_keeper.h).
        add_dependencies(test_${name} tavrin_keeper)
        target_link_libraries(test_${name} PRIVATE tavrin_${name} ${test_third_party} GTest::gtest GTest::gtest_main)
        # The engine opens no window and knows no mark.
        if(NOT name STREQUAL "engine")
            target_sources(test_${name} PRIVATE $<TARGET_OBJECTS:tavrin_window_thread_watch>)
            target_link_libraries(test_${name} PRIVATE backtrace ${CMAKE_DL_LIBS})
        endif()
        list(APPEND precompiled ${TAVRIN_TEST_PRECOMPILED})
        if(tavrin_imgui IN_LIST test_third_party)
            list(APPEND precompiled ${TAVRIN_PRECOMPILED_imgui} ${TAVRIN_TEST_PRECOMPILED_imgui})
        endif()
        list(REMOVE_DUPLICATES precompiled)
        target_precompile_headers(test_${name} PRIVATE ${precompiled})
        tavrin_third_party_builds_alone(${test_sources})
        target_compile_options(test_${name} PRIVATE -Og)
        set_target_properties(test_${name} PROPERTIES UNITY_BUILD ${TAVRIN_UNITY})
        # Tests run from the source tree so relative assets/ and data/ paths resolve. Each test is
        # labelled with its subsystem, so that a build of only some test programs runs only theirs.
        gtest_discover_tests(test_${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
            DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900 LABELS ${name})
    endif()

    if(TAVRIN_BENCH)
        file(GLOB_RECURSE bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/${name}/*.cpp)
        if(bench_sources)
            add_executable(bench_${name} ${bench_sources})
            target_link_libraries(bench_${name} PRIVATE tavrin_${name} ${test_third_party} benchmark::benchmark
                benchmark::benchmark_main)
        endif()
    endif()

    if(TAVRIN_FUZZ)
        file(GLOB_RECURSE fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*_fuzz.cpp)
        foreach(fuzz_source ${fuzz_sources})
            get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
            add_executable(${fuzz_name} ${fuzz_source})
            target_compile_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
            target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
            target_link_libraries(${fuzz_name} PRIVATE tavrin_${name} ${test_third_party})
        endforeach()
    endif()
endfunction()
