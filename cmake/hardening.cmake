# Debian's hardening for the optimised builds on Linux (Release, RelWithDebInfo, MinSizeRel):
# the flags that `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` gives (stack
# protector, format checks, fortified functions, full RELRO with bind-now), PIE, and the two
# that newer dpkg adds on amd64 and hardening-check asks for (stack clash protection, and
# control-flow protection where the target has it), so that a release build, the packages and
# the bench preset's plug-in and floors are built alike.
# _FORTIFY_SOURCE needs optimisation, which Debug builds lack; the sanitized and fuzzing builds
# check memory their own way (ASan does not see the fortified functions' calls), so they take
# none of it. tests/packaging/hardening_test.sh compares these with dpkg-buildflags.
option(VARNSGEN_HARDENING "Build the optimised configurations with Debian's hardening flags" ON)
if(WIN32 OR NOT VARNSGEN_HARDENING OR VARNSGEN_SANITIZE OR VARNSGEN_FUZZ)
    set(VARNSGEN_HARDENED OFF)
    return()
endif()
set(VARNSGEN_HARDENED ON)
# The build types that carry them (fortify needs optimisation); the packaging tests read it.
set(VARNSGEN_HARDENED_CONFIGS Release RelWithDebInfo MinSizeRel)
list(JOIN VARNSGEN_HARDENED_CONFIGS "," hardened_list)
set(hardened_configs $<CONFIG:${hardened_list}>)
# -U first: a compiler that defines _FORTIFY_SOURCE itself takes this value without a warning.
add_compile_options(
    "$<${hardened_configs}:-fstack-protector-strong;-Wformat;-Werror=format-security>"
    "$<${hardened_configs}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "VARNSGEN_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
        add_compile_options("$<${hardened_configs}:${flag}>")
        list(APPEND VARNSGEN_HARDENING_EXTRA ${flag})  # the packaging tests read it
    endif()
endforeach()
add_link_options("$<${hardened_configs}:LINKER:-z,relro;LINKER:-z,now>")
# Executables as PIE (the libraries are position-independent already).
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
