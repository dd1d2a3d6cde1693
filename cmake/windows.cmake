# Set-up of the 32-bit Windows build, run right after project(varnsgen) (the toolchain file
# cmake/mingw-i686.cmake names it): the GCC runtime DLLs (and the package's stripped copies with
# their licence notices), the wine prefix that the tests run in, and the header-only packages
# that varns-roll uses.

# The shared GCC runtime, as the compiler finds it. The DLLs and programs need these beside
# them; tests find them through WINEPATH (a copy in <build>/runtime), the package ships them.
set(VARNSGEN_RUNTIME_DLLS "")
foreach(dll libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not find its runtime DLL ${dll}")
    endif()
    file(REAL_PATH "${path}" path)
    list(APPEND VARNSGEN_RUNTIME_DLLS "${path}")
endforeach()
file(COPY ${VARNSGEN_RUNTIME_DLLS} DESTINATION ${VARNSGEN_RUNTIME_DIR})

# The package ships stripped copies (libstdc++-6.dll is 21 MB with its debug sections, under
# 2 MB without), with their licence notices beside them (cmake/install.cmake installs both).
find_program(VARNSGEN_MINGW_STRIP ${VARNSGEN_MINGW_TRIPLE}-strip REQUIRED)
set(stripped ${CMAKE_BINARY_DIR}/runtime-stripped)
file(MAKE_DIRECTORY ${stripped})
set(VARNSGEN_PACKAGED_RUNTIME_DLLS "")
foreach(dll ${VARNSGEN_RUNTIME_DLLS})
    get_filename_component(name ${dll} NAME)
    execute_process(COMMAND ${VARNSGEN_MINGW_STRIP} --strip-all -o ${stripped}/${name} ${dll}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "could not strip ${dll}")
    endif()
    list(APPEND VARNSGEN_PACKAGED_RUNTIME_DLLS ${stripped}/${name})
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/runtime-notices.cmake)
varnsgen_runtime_notices(${CMAKE_BINARY_DIR}/runtime-notices "${VARNSGEN_RUNTIME_DLLS}"
                         VARNSGEN_RUNTIME_NOTICES)

# The wine prefix, made once at build time so that parallel tests do not race to create it.
add_custom_command(OUTPUT ${VARNSGEN_WINEPREFIX}/system.reg
    COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${VARNSGEN_WINEPREFIX} WINEDEBUG=-all
            WINEDLLOVERRIDES=mscoree,mshtml= ${VARNSGEN_WINE} wineboot --init
    COMMENT "Creating the wine prefix")
add_custom_target(wine_prefix ALL DEPENDS ${VARNSGEN_WINEPREFIX}/system.reg)

# nlohmann_json is header-only, but Debian packages it for the build machine only:
# give the cross build its headers alone (not the rest of /usr/include) under the usual
# package name.
set(headers ${CMAKE_BINARY_DIR}/cross-packages/include)
file(MAKE_DIRECTORY ${headers})
if(EXISTS /usr/include/nlohmann)
    file(CREATE_LINK /usr/include/nlohmann ${headers}/nlohmann SYMBOLIC)
    set(dir ${CMAKE_BINARY_DIR}/cross-packages/nlohmann_json)
    file(WRITE ${dir}/nlohmann_jsonConfig.cmake
         "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
         "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
         "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES\n"
         "    INTERFACE_INCLUDE_DIRECTORIES ${headers})\n"
         "endif()\n")
    # The version check is the package's own (both are architecture-independent).
    if(EXISTS /usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake)
        file(COPY /usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake DESTINATION ${dir})
    endif()
    set(nlohmann_json_DIR ${dir} CACHE PATH "Header-only nlohmann_json for the cross build" FORCE)
endif()

# {fmt} is header-only here (FMT_HEADER_ONLY): its headers alone, as fmt::fmt.
if(EXISTS /usr/include/fmt)
    file(CREATE_LINK /usr/include/fmt ${headers}/fmt SYMBOLIC)
    set(dir ${CMAKE_BINARY_DIR}/cross-packages/fmt)
    file(WRITE ${dir}/fmt-config.cmake
         "if(NOT TARGET fmt::fmt)\n"
         "  add_library(fmt::fmt INTERFACE IMPORTED)\n"
         "  set_target_properties(fmt::fmt PROPERTIES\n"
         "    INTERFACE_INCLUDE_DIRECTORIES ${headers}\n"
         "    INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)\n"
         "endif()\n")
    # The package's own version file also checks the pointer size; this one checks the version.
    file(STRINGS /usr/include/fmt/core.h fmt_version REGEX "^#define FMT_VERSION [0-9]+")
    string(REGEX REPLACE ".* ([0-9]+)$" "\\1" fmt_version "${fmt_version}")
    math(EXPR fmt_major "${fmt_version} / 10000")
    math(EXPR fmt_minor "${fmt_version} / 100 % 100")
    math(EXPR fmt_patch "${fmt_version} % 100")
    file(WRITE ${dir}/fmt-config-version.cmake
         "set(PACKAGE_VERSION ${fmt_major}.${fmt_minor}.${fmt_patch})\n"
         "if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)\n"
         "  set(PACKAGE_VERSION_COMPATIBLE FALSE)\n"
         "else()\n"
         "  set(PACKAGE_VERSION_COMPATIBLE TRUE)\n"
         "endif()\n")
    set(fmt_DIR ${dir} CACHE PATH "Header-only fmt for the cross build" FORCE)
endif()

# Boost is header-only here too (Beast and Asio for varns-roll serve): its headers alone, as
# Boost::headers.
if(EXISTS /usr/include/boost/version.hpp)
    file(CREATE_LINK /usr/include/boost ${headers}/boost SYMBOLIC)
    set(dir ${CMAKE_BINARY_DIR}/cross-packages/Boost)
    file(STRINGS /usr/include/boost/version.hpp boost_version REGEX "^#define BOOST_VERSION [0-9]+")
    string(REGEX REPLACE ".* ([0-9]+)$" "\\1" boost_version "${boost_version}")
    math(EXPR boost_major "${boost_version} / 100000")
    math(EXPR boost_minor "${boost_version} / 100 % 1000")
    math(EXPR boost_patch "${boost_version} % 100")
    file(WRITE ${dir}/BoostConfig.cmake
         "if(NOT TARGET Boost::headers)\n"
         "  add_library(Boost::headers INTERFACE IMPORTED)\n"
         "  set_target_properties(Boost::headers PROPERTIES\n"
         "    INTERFACE_INCLUDE_DIRECTORIES ${headers})\n"
         "endif()\n")
    file(WRITE ${dir}/BoostConfigVersion.cmake
         "set(PACKAGE_VERSION ${boost_major}.${boost_minor}.${boost_patch})\n"
         "if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)\n"
         "  set(PACKAGE_VERSION_COMPATIBLE FALSE)\n"
         "else()\n"
         "  set(PACKAGE_VERSION_COMPATIBLE TRUE)\n"
         "endif()\n")
    set(Boost_DIR ${dir} CACHE PATH "Header-only Boost for the cross build" FORCE)
endif()

# toml++ is header-only as well (TOML_HEADER_ONLY): its headers alone; host/rules takes the
# folder from this variable.
if(EXISTS /usr/include/toml++)
    file(CREATE_LINK /usr/include/toml++ ${headers}/toml++ SYMBOLIC)
    set(VARNSGEN_TOML_INCLUDE_DIR ${headers} CACHE PATH "Header-only toml++ for the cross build"
        FORCE)
endif()

# printf and friends with the C99 formats (%zu, %lld) that the code uses, as on Linux.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
# GCC 12 warns falsely about overlapping copies in std::string's operator+ (a temporary string
# after a literal) once inlined at -O2 and above.
if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
endif()
