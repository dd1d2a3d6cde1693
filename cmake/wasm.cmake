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
# plug-in, Common and the host throw and catch as natively. WebAssembly's own exceptions
# (-fwasm-exceptions), not emscripten's JavaScript ones (-fexceptions), which send every call
# that may throw through a JavaScript trampoline: a sixth smaller, 10 to 20% faster. Chromium,
# Firefox, Safari (15.2 on) and node 20 run them; std::bad_alloc is still thrown and caught.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# The module's memory grows up to a bound, so that running out of it is std::bad_alloc, caught
# and said as natively, and never an abort. The module is linked beside its glue and then packed
# into it (host/web/pack_module.py): one script, which node and a page load alike.
set(VARNSGEN_WASM_MAXIMUM_MEMORY 512MB CACHE STRING "The module's largest memory")
set(VARNSGEN_WASM_LINK_OPTIONS -sALLOW_MEMORY_GROWTH=1
    -sMAXIMUM_MEMORY=${VARNSGEN_WASM_MAXIMUM_MEMORY} -sENVIRONMENT=web,node
    -sMODULARIZE=1 -sEXIT_RUNTIME=0)
find_program(VARNSGEN_NODE node REQUIRED)
# The module's script and the page that the build makes (host/web/) and the tests open.
set(VARNSGEN_MODULE ${PROJECT_BINARY_DIR}/host/web/varns-module.js)
set(VARNSGEN_PAGE ${PROJECT_BINARY_DIR}/varns-roll.html)
# The page's size and speed (MinSizeRel, the wasm preset's and the packaging's build), across the
# whole program (-flto): the libraries where a roll spends its time (the plug-in, Common, the
# view, the formats) at -O2, the rest (the run, the rules checker, the command line, serve's
# pages, fmt and toml++ with them) at -Oz, and the whole linked at -O3, whose wasm-opt inlines
# what the -Oz code calls. A roll about 2 times native, against 5 to 7 all at -Oz, for a module
# a fifth larger (docs/performance.md). MinSizeRel's own -Os is dropped: emcc keeps the
# no-inlining of an -Os or -Oz even when a later -O2 or -O3 stands on the same line.
string(REPLACE "-Os" "" CMAKE_CXX_FLAGS_MINSIZEREL "${CMAKE_CXX_FLAGS_MINSIZEREL}")
string(REPLACE "-Os" "" CMAKE_C_FLAGS_MINSIZEREL "${CMAKE_C_FLAGS_MINSIZEREL}")
set(roll_path varnsgen_objects common_objects host_view host_formats)
list(JOIN roll_path "$<SEMICOLON>" roll_path)
set(level "$<IF:$<IN_LIST:$<TARGET_PROPERTY:NAME>,${roll_path}>,-O2,-Oz>")
add_compile_options($<$<CONFIG:MinSizeRel>:${level}> $<$<CONFIG:MinSizeRel>:-flto>)
add_link_options($<$<CONFIG:MinSizeRel>:-O3> $<$<CONFIG:MinSizeRel>:-flto>)
