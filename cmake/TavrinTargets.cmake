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

# tavrin_subsystem(name dep...) builds every .cpp under name/ into the static
# library tavrin_<name>, every .cpp under tests/<name>/ into the test binary
# test_<name>, and every .cpp under bench/<name>/ into bench_<name>.
# Files named *_fuzz.cpp are libFuzzer entry points and are left out here.
# The app/main/ folder holds the entry point and is left out of the library.
# A subsystem names only subsystems listed before it, so the libraries link
# one way, from app/ down to engine/.
function(tavrin_subsystem name)
    set(deps ${ARGN})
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
    list(FILTER sources EXCLUDE REGEX "/app/main/|_fuzz\\.cpp$")
    tavrin_check_includes(${name} ${name} ${below} tests)
    list(TRANSFORM deps PREPEND tavrin_ OUTPUT_VARIABLE dep_targets)
    if(sources)
        add_library(tavrin_${name} STATIC ${sources})
        target_include_directories(tavrin_${name} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(tavrin_${name} PUBLIC ${dep_targets} tavrin_imgui tavrin_stb
            PkgConfig::EPOXY CURL::libcurl Threads::Threads)
    else()
        add_library(tavrin_${name} INTERFACE)
        target_include_directories(tavrin_${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(tavrin_${name} INTERFACE ${dep_targets} tavrin_imgui tavrin_stb
            PkgConfig::EPOXY CURL::libcurl Threads::Threads)
    endif()
    target_compile_definitions(tavrin_${name} INTERFACE
        TAVRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        TAVRIN_DATA_DIR="${TAVRIN_DATA_DIR}"
        TAVRIN_BINARY_DIR="${CMAKE_BINARY_DIR}"
        TAVRIN_PYTHON="${TAVRIN_DEPS_DIR}/venv/bin/python")

    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp)
    list(FILTER test_sources EXCLUDE REGEX "_fuzz\\.cpp$")
    if(test_sources)
        add_executable(test_${name} ${test_sources} ${TAVRIN_EXECUTABLE_EXTRAS})
        target_link_libraries(test_${name} PRIVATE tavrin_${name} GTest::gtest GTest::gtest_main GTest::gmock)
        # Tests run from the source tree so relative assets/ and data/ paths resolve. Each test is
        # labelled with its subsystem, so that a build of only some test programs runs only theirs.
        gtest_discover_tests(test_${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
            DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900 LABELS ${name})
    endif()

    if(TAVRIN_BENCH)
        file(GLOB_RECURSE bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/${name}/*.cpp)
        if(bench_sources)
            add_executable(bench_${name} ${bench_sources})
            target_link_libraries(bench_${name} PRIVATE tavrin_${name} benchmark::benchmark benchmark::benchmark_main)
        endif()
    endif()

    if(TAVRIN_FUZZ)
        file(GLOB_RECURSE fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*_fuzz.cpp)
        foreach(fuzz_source ${fuzz_sources})
            get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
            add_executable(${fuzz_name} ${fuzz_source})
            target_compile_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
            target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
            target_link_libraries(${fuzz_name} PRIVATE tavrin_${name})
        endforeach()
    endif()
endfunction()
