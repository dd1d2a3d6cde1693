# The WebAssembly build (the wasm preset): Debian's emscripten and its toolchain file. Its tools
# run under the machine's node, which needs Debian's JavaScript modules (NODE_PATH, set by the
# preset). The cache of emscripten's system libraries is Debian's, read-only and frozen; the
# build's own EM_CACHE (set by the preset) is a tree of links to it, made here, so that the lock
# file that every compile takes is the build's own and a user without write access builds too.
set(VARNSGEN_EMSCRIPTEN_ROOT /usr/share/emscripten)
if(NOT EXISTS ${VARNSGEN_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
    message(FATAL_ERROR "the wasm preset needs emscripten: apt-get install emscripten")
endif()
if(DEFINED ENV{EM_CACHE} AND NOT EXISTS $ENV{EM_CACHE}/sysroot_install.stamp)
    file(MAKE_DIRECTORY $ENV{EM_CACHE})
    execute_process(COMMAND cp -as ${VARNSGEN_EMSCRIPTEN_ROOT}/cache/. $ENV{EM_CACHE}
                    RESULT_VARIABLE linked)
    file(REMOVE $ENV{EM_CACHE}/cache.lock)
    if(NOT linked EQUAL 0)
        message(FATAL_ERROR "cannot link emscripten's cache into $ENV{EM_CACHE}")
    endif()
endif()
include(${VARNSGEN_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
