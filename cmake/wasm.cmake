# What the WebAssembly build needs besides its toolchain (cmake/wasm-toolchain.cmake).
#
# fmt header-only, toml++ and (for the tests) nlohmann's JSON, from one folder that holds their
# headers alone: the system's include folder itself must not be searched (its glibc headers
# break emscripten's libc), and fmt's CMake package is not found under the toolchain.
set(VARNSGEN_WASM_INCLUDE ${PROJECT_BINARY_DIR}/wasm-include)
foreach(library fmt toml++ nlohmann)
    if(NOT EXISTS /usr/include/${library})
        message(FATAL_ERROR "the wasm build needs /usr/include/${library} (tools/setup.sh)")
    endif()
    file(COPY /usr/include/${library} DESTINATION ${VARNSGEN_WASM_INCLUDE})
endforeach()
add_library(fmt_header_only INTERFACE)
target_include_directories(fmt_header_only SYSTEM INTERFACE ${VARNSGEN_WASM_INCLUDE})
target_compile_definitions(fmt_header_only INTERFACE FMT_HEADER_ONLY=1)
add_library(fmt::fmt ALIAS fmt_header_only)
set(VARNSGEN_TOML_INCLUDE_DIR ${VARNSGEN_WASM_INCLUDE})

# C++ exceptions, which emscripten leaves out unless asked at compile and at link time: the
# plug-in, Common and the host throw and catch as natively.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The module's memory grows up to a bound, so that running out of it is std::bad_alloc, caught
# and said as natively, and never an abort. One file (-sSINGLE_FILE): the wasm inlined in the
# script, which node and a page load alike.
set(VARNSGEN_WASM_MAXIMUM_MEMORY 512MB CACHE STRING "The module's largest memory")
set(VARNSGEN_WASM_LINK_OPTIONS -sALLOW_MEMORY_GROWTH=1
    -sMAXIMUM_MEMORY=${VARNSGEN_WASM_MAXIMUM_MEMORY} -sSINGLE_FILE=1 -sENVIRONMENT=web,node
    -sMODULARIZE=1 -sEXIT_RUNTIME=0)
find_program(VARNSGEN_NODE node REQUIRED)
# The page that the build makes (host/web/) and the tests open.
set(VARNSGEN_PAGE ${PROJECT_BINARY_DIR}/varns-roll.html)
# The page's size: optimised for size (-Oz over MinSizeRel's -Os) across the whole program
# (-flto), which makes the file about a fifth smaller than a Release build's.
add_compile_options($<$<CONFIG:MinSizeRel>:-Oz> $<$<CONFIG:MinSizeRel>:-flto>)
add_link_options($<$<CONFIG:MinSizeRel>:-Oz> $<$<CONFIG:MinSizeRel>:-flto>)
