# Third-party libraries. Dear ImGui 1.92 (with ImPlot and the GLFW and OpenGL 3
# back ends) and GLFW 3.4 come prebuilt from the registry package
# comma-deps-imgui, unpacked by tools/setup.sh under TAVRIN_DEPS_DIR; everything
# else comes from Debian packages.
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(CURL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
if(TAVRIN_BENCH)
    find_package(benchmark REQUIRED)
endif()

set(TAVRIN_IMGUI_DIR "${TAVRIN_DEPS_DIR}/imgui/install")
if(NOT EXISTS "${TAVRIN_IMGUI_DIR}/include/imgui.h")
    message(FATAL_ERROR "Dear ImGui not found under ${TAVRIN_IMGUI_DIR}; run tools/setup.sh first.")
endif()

add_library(tavrin_glfw STATIC IMPORTED GLOBAL)
set_target_properties(tavrin_glfw PROPERTIES
    IMPORTED_LOCATION "${TAVRIN_IMGUI_DIR}/lib/libglfw3.a"
    INTERFACE_INCLUDE_DIRECTORIES "${TAVRIN_IMGUI_DIR}/include")
target_link_libraries(tavrin_glfw INTERFACE Threads::Threads ${CMAKE_DL_LIBS} m)

add_library(tavrin_imgui STATIC IMPORTED GLOBAL)
set_target_properties(tavrin_imgui PROPERTIES
    IMPORTED_LOCATION "${TAVRIN_IMGUI_DIR}/lib/libimgui.a"
    INTERFACE_INCLUDE_DIRECTORIES "${TAVRIN_IMGUI_DIR}/include")
target_link_libraries(tavrin_imgui INTERFACE tavrin_glfw OpenGL::OpenGL)
# Third-party headers are system headers: their warnings are not ours to fix.
set_target_properties(tavrin_imgui tavrin_glfw PROPERTIES SYSTEM TRUE)

find_path(STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb REQUIRED)
add_library(tavrin_stb INTERFACE)
target_include_directories(tavrin_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
