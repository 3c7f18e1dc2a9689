# tavrin_subsystem(name dep...) builds every .cpp under name/ into the static
# library tavrin_<name>, every .cpp under tests/<name>/ into the test binary
# test_<name>, and every .cpp under bench/<name>/ into bench_<name>.
# Files named *_fuzz.cpp are libFuzzer entry points and are left out here.
# The app/main/ folder holds the entry point and is left out of the library;
# app/ui/ (the interface kit every screen draws with) is its own library,
# tavrin_ui, so that screens/, workspace/ and assist/ can sit below app/.
function(tavrin_subsystem name)
    set(deps ${ARGN})
    if(name STREQUAL "ui")
        set(folder app/ui)
    else()
        set(folder ${name})
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/app/main/|_fuzz\\.cpp$")
    if(name STREQUAL "app")
        list(FILTER sources EXCLUDE REGEX "/app/ui/")
    endif()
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

# tavrin_link_cycle(a b) lets tavrin_<a> use tavrin_<b> as well, for two static
# libraries that call each other (CMake repeats them on the link line).
function(tavrin_link_cycle a b)
    get_target_property(kind tavrin_${a} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
        target_link_libraries(tavrin_${a} INTERFACE tavrin_${b})
    else()
        target_link_libraries(tavrin_${a} PUBLIC tavrin_${b})
    endif()
endfunction()
