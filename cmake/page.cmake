# varns-roll.html for the packages (the .deb's /usr/share/varnsgen, the Windows folder): made by
# a WebAssembly build of these same sources (cmake/wasm-toolchain.cmake) inside this build's
# tree, where emscripten is installed; without it the packages go without the page, and the
# configure step says so.
# The packaging builds alone (the release and windows-x86 presets) make it.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT VARNSGEN_BENCH)
    set(page_default ON)
else()
    set(page_default OFF)
endif()
option(VARNSGEN_PAGE "Make varns-roll.html for the packages where emscripten is installed"
       ${page_default})
set(VARNSGEN_PAGE_FILE "")
if(NOT VARNSGEN_PAGE)
    return()
endif()
find_program(VARNSGEN_PAGE_NODE node)
if(NOT EXISTS /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake OR
   NOT VARNSGEN_PAGE_NODE)
    message(STATUS "varns-roll.html is not made: emscripten is not installed "
                   "(tools/setup.sh installs it)")
    return()
endif()
include(ExternalProject)
set(page_build ${PROJECT_BINARY_DIR}/page)
set(page_env ${CMAKE_COMMAND} -E env EM_CACHE=${page_build}/em-cache NODE_PATH=/usr/share/nodejs)
ExternalProject_Add(varns_page_build
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${page_build}
    CONFIGURE_COMMAND ${page_env} ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${page_build}
                      -G Ninja --toolchain ${PROJECT_SOURCE_DIR}/cmake/wasm-toolchain.cmake
                      -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF
                      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    BUILD_COMMAND ${page_env} ${CMAKE_COMMAND} --build ${page_build} --target varns_page
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${page_build}/varns-roll.html
    USES_TERMINAL_BUILD ON)
set(VARNSGEN_PAGE_FILE ${page_build}/varns-roll.html)
message(STATUS "varns-roll.html: made by a WebAssembly build in ${page_build}")
