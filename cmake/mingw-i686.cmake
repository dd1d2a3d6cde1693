# Cross build for 32-bit Windows with Debian's mingw-w64 i686 compilers, posix thread model
# (GoogleTest needs std::mutex, which the win32 model lacks). Test programs run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(VARNSGEN_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VARNSGEN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNSGEN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_DLLTOOL ${VARNSGEN_MINGW_TRIPLE}-dlltool)
set(CMAKE_OBJDUMP ${VARNSGEN_MINGW_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${VARNSGEN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The shared GCC runtime everywhere: with a static libgcc an exception thrown in one module
# (std::bad_alloc from the plug-in) cannot be caught in another (the host).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-shared-libgcc")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-shared-libgcc")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-shared-libgcc")

if(NOT CMAKE_IN_TRY_COMPILE)
    # ctest and gtest_discover_tests run the test programs through wine (cmake/wine-run.sh), in
    # a prefix of this build tree (made at build time) and without wine's debug channels; the
    # GCC runtime DLLs come from <build>/runtime.
    find_program(VARNSGEN_WINE wine)
    if(NOT VARNSGEN_WINE)
        message(FATAL_ERROR "wine is missing: run tools/setup.sh --windows, or as root "
                            "dpkg --add-architecture i386 && apt-get update && "
                            "apt-get install wine wine32:i386")
    endif()
    set(VARNSGEN_WINEPREFIX ${CMAKE_BINARY_DIR}/wine)
    set(VARNSGEN_RUNTIME_DIR ${CMAKE_BINARY_DIR}/runtime)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env WINEPREFIX=${VARNSGEN_WINEPREFIX} WINEDEBUG=-all WINEPATH=Z:${VARNSGEN_RUNTIME_DIR}
        ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${VARNSGEN_WINE})
    set(CMAKE_PROJECT_varnsgen_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/windows.cmake)
endif()
