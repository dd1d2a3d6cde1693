# Install rules, in two components:
#   runtime      varns-roll, the plug-in and Common, varns-roll.html where it is made, the user
#                README, the licence and (Linux) the host authors' guide, the example rules
#                files, the Debian copyright and changelog; the man page (cmake/manual.cmake)
#                and the bash, zsh and fish completions (host/completion/)
#   development  the public headers (<varnsgen/version.h> made by cmake/version.cmake), the
#                CMake package (varnsgen::headers, varnsgen::plugin, varnsgen::common),
#                varnsgen.pc and the example host's sources
# CPack makes one Debian package of each (cmake/packaging.cmake): varnsgen, libvarnsgen-dev.
#
# Linux: the GNUInstallDirs layout. The plug-in and Common are private to varnsgen and loaded by
# path, so they live together in <prefix>/lib/varnsgen (not the multiarch library folder, which
# is for libraries that programs link by name); varns-roll finds the plug-in there relative to
# its own folder, and the plug-in finds Common beside itself. The CMake package and varnsgen.pc
# describe this machine's build, so they go to the multiarch library folder (lib/<triplet>,
# where CMake and a cross pkg-config look) wherever the compiler has one.
# Windows: one flat folder, varns-roll.exe beside the DLLs and the GCC runtime, with include/
# and lib/cmake/ for host authors.
include(CMakePackageConfigHelpers)

if(WIN32)
    set(VARNSGEN_INSTALL_BINDIR .)
    set(VARNSGEN_INSTALL_PLUGINDIR .)
    set(VARNSGEN_INSTALL_DOCDIR .)
    set(VARNSGEN_INSTALL_CMAKEDIR lib/cmake/varnsgen)
    set(VARNSGEN_INSTALL_PKGCONFIGDIR lib/pkgconfig)
else()
    set(VARNSGEN_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
    set(VARNSGEN_INSTALL_PLUGINDIR lib/varnsgen CACHE STRING
        "Folder of the plug-in and Common, relative to the install prefix")
    set(VARNSGEN_INSTALL_DOCDIR ${CMAKE_INSTALL_DOCDIR})
    set(VARNSGEN_ARCH_LIBDIR ${CMAKE_INSTALL_LIBDIR})
    if(CMAKE_LIBRARY_ARCHITECTURE)
        set(VARNSGEN_ARCH_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
    endif()
    set(VARNSGEN_INSTALL_CMAKEDIR ${VARNSGEN_ARCH_LIBDIR}/cmake/varnsgen)
    set(VARNSGEN_INSTALL_PKGCONFIGDIR ${VARNSGEN_ARCH_LIBDIR}/pkgconfig)
endif()
set(VARNSGEN_PLUGIN_FILE ${CMAKE_SHARED_LIBRARY_PREFIX}varnsgen${CMAKE_SHARED_LIBRARY_SUFFIX})
set(VARNSGEN_COMMON_FILE ${CMAKE_SHARED_LIBRARY_PREFIX}Common${CMAKE_SHARED_LIBRARY_SUFFIX})
if(WIN32)
    set(VARNSGEN_PLUGIN_FILE varnsgen.dll)
    set(VARNSGEN_COMMON_FILE Common.dll)
endif()

# varns-roll looks for the plug-in beside itself (the build tree, the Windows folder), then in
# this folder relative to its own: "../lib/varnsgen" for the layout above.
set(VARNSGEN_PLUGIN_DIR_FROM_BIN ${CMAKE_INSTALL_PREFIX}/${VARNSGEN_INSTALL_PLUGINDIR})
cmake_path(RELATIVE_PATH VARNSGEN_PLUGIN_DIR_FROM_BIN
           BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}/${VARNSGEN_INSTALL_BINDIR})
if(TARGET host_run)
    target_compile_definitions(host_run PRIVATE
        VARNSGEN_PLUGIN_DIR_FROM_BIN="${VARNSGEN_PLUGIN_DIR_FROM_BIN}")
endif()

# Runtime.
if(TARGET varns-roll)
    install(TARGETS varns-roll RUNTIME DESTINATION ${VARNSGEN_INSTALL_BINDIR} COMPONENT runtime)
endif()
# Import libraries (.dll.a) are for linking against the DLLs, not for running them.
install(TARGETS varnsgen Common
    RUNTIME DESTINATION ${VARNSGEN_INSTALL_PLUGINDIR} COMPONENT runtime
    LIBRARY DESTINATION ${VARNSGEN_INSTALL_PLUGINDIR} COMPONENT runtime
    ARCHIVE DESTINATION lib COMPONENT development EXCLUDE_FROM_ALL)
if(NOT WIN32)
    # A stripped install (cpack, cmake --install --strip) drops the compilers' version notes
    # (.comment) too, as Debian's dh_strip does.
    set(stripped_binaries ${VARNSGEN_INSTALL_PLUGINDIR}/${VARNSGEN_PLUGIN_FILE}
                          ${VARNSGEN_INSTALL_PLUGINDIR}/${VARNSGEN_COMMON_FILE})
    if(TARGET varns-roll)
        list(APPEND stripped_binaries ${VARNSGEN_INSTALL_BINDIR}/varns-roll)
    endif()
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(file ${stripped_binaries})
                execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\"
                                RESULT_VARIABLE status)
                if(NOT status EQUAL 0)
                    message(FATAL_ERROR \"objcopy --remove-section=.comment \${file} failed\")
                endif()
            endforeach()
        endif()" COMPONENT runtime)
endif()
install(FILES cmake/README.installed.md DESTINATION ${VARNSGEN_INSTALL_DOCDIR}
        RENAME README.md COMPONENT runtime)
# varns-roll.html, the page that rolls in a browser (cmake/page.cmake), where it was made:
# /usr/share/varnsgen on Linux, beside varns-roll.exe on Windows.
include(cmake/page.cmake)
if(VARNSGEN_PAGE_FILE)
    if(WIN32)
        set(VARNSGEN_INSTALL_PAGEDIR .)
    else()
        set(VARNSGEN_INSTALL_PAGEDIR ${CMAKE_INSTALL_DATADIR}/varnsgen)
    endif()
    install(FILES ${VARNSGEN_PAGE_FILE} DESTINATION ${VARNSGEN_INSTALL_PAGEDIR} COMPONENT runtime)
endif()
# The licence: on Linux its text is in the Debian copyright file beside it (below), which
# Debian wants in place of a second copy.
if(WIN32)
    install(FILES LICENSE DESTINATION ${VARNSGEN_INSTALL_DOCDIR} COMPONENT runtime)
endif()
# The Debian packages' maintainer (the project, not a person) and revision.
set(VARNSGEN_MAINTAINER "varnsgen developers <varnsgen@example.org>")
set(VARNSGEN_DEB_RELEASE 1)
set(VARNSGEN_DEB_VERSION ${PROJECT_VERSION}-${VARNSGEN_DEB_RELEASE})
if(NOT WIN32)
    # The changelog, gzipped with -9n as Debian wants it (the same bytes every time).
    set(changelog ${PROJECT_BINARY_DIR}/package/changelog.Debian)
    configure_file(cmake/debian/changelog.in ${changelog} @ONLY)
    find_program(GZIP gzip REQUIRED)
    execute_process(COMMAND ${GZIP} -9nf ${changelog} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip -9n ${changelog} failed")
    endif()
    set(VARNSGEN_DEB_CHANGELOG ${changelog}.gz)
    # Debian's copyright and changelog, in each package's own doc folder (cmake/packaging.cmake).
    foreach(component runtime development)
        set(package varnsgen)
        if(component STREQUAL development)
            set(package libvarnsgen-dev)
        endif()
        install(FILES cmake/debian/copyright ${VARNSGEN_DEB_CHANGELOG}
                DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
        # lintian's overrides, each with its reason (cmake/debian/lintian-overrides.in).
        set(PACKAGE ${package})
        set(PAGE_OVERRIDE "")
        if(package STREQUAL "varnsgen" AND VARNSGEN_PAGE_FILE)
            set(PAGE_OVERRIDE "# varns-roll.html is a program, the page that rolls characters in a \
browser (its script and module\n# inlined), not documentation.\n\
${package}: package-contains-documentation-outside-usr-share-doc \
[usr/share/varnsgen/varns-roll.html]\n")
        endif()
        configure_file(cmake/debian/lintian-overrides.in
                       ${PROJECT_BINARY_DIR}/package/lintian/${package} @ONLY)
        install(FILES ${PROJECT_BINARY_DIR}/package/lintian/${package}
                DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${component})
    endforeach()
endif()
if(WIN32)
    # The GCC runtime DLLs, stripped, and their licence notices (cmake/windows.cmake).
    install(FILES ${VARNSGEN_PACKAGED_RUNTIME_DLLS} ${VARNSGEN_RUNTIME_NOTICES}
            DESTINATION ${VARNSGEN_INSTALL_PLUGINDIR} COMPONENT runtime)
    # The import library that binds the fifteen rules operations to Common.dll's decorated
    # names: what a program links against to call Common (varnsgen::common).
    install(FILES ${PROJECT_BINARY_DIR}/plugin/libcommon-imports.a DESTINATION lib
            RENAME libCommon-imports.a COMPONENT development)
endif()

# Development: headers, CMake package, pkg-config file.
install(DIRECTORY include/varnsgen DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT development FILES_MATCHING PATTERN "*.h")
install(FILES ${VARNSGEN_GENERATED_INCLUDEDIR}/varnsgen/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/varnsgen COMPONENT development)
# The example host (Linux), to copy and build against the installed package; the example rules
# files, to start a rules file of one's own from.
if(NOT WIN32)
    install(FILES examples/host/CMakeLists.txt examples/host/main.cpp
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libvarnsgen-dev/examples/host
            COMPONENT development)
    # The host authors' guide, beside the README and the manual page that point at it.
    install(FILES docs/host-authors.md DESTINATION ${VARNSGEN_INSTALL_DOCDIR} COMPONENT runtime)
    file(GLOB example_rules CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/rules/*.toml)
    install(FILES ${example_rules}
            DESTINATION ${VARNSGEN_INSTALL_DOCDIR}/examples/rules COMPONENT runtime)
endif()
install(TARGETS varnsgen_headers EXPORT varnsgenTargets COMPONENT development)
install(EXPORT varnsgenTargets NAMESPACE varnsgen:: DESTINATION ${VARNSGEN_INSTALL_CMAKEDIR}
        COMPONENT development)
configure_package_config_file(cmake/varnsgenConfig.cmake.in
    ${PROJECT_BINARY_DIR}/package/varnsgenConfig.cmake
    INSTALL_DESTINATION ${VARNSGEN_INSTALL_CMAKEDIR}
    PATH_VARS VARNSGEN_INSTALL_PLUGINDIR)
# The version file checks the pointer size too: a 32-bit build does not take the 64-bit package.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/varnsgenConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/varnsgenConfig.cmake
              ${PROJECT_BINARY_DIR}/package/varnsgenConfigVersion.cmake
        DESTINATION ${VARNSGEN_INSTALL_CMAKEDIR} COMPONENT development)

# varnsgen.pc finds its prefix from its own folder, so the same file serves any prefix
# (a staging folder, /usr/local, the .deb's /usr).
cmake_path(RELATIVE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY
           ${CMAKE_INSTALL_PREFIX}/${VARNSGEN_INSTALL_PKGCONFIGDIR}
           OUTPUT_VARIABLE VARNSGEN_PC_TO_PREFIX)
string(REGEX REPLACE "/$" "" VARNSGEN_PC_TO_PREFIX "${VARNSGEN_PC_TO_PREFIX}")
configure_file(cmake/varnsgen.pc.in ${PROJECT_BINARY_DIR}/package/varnsgen.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/varnsgen.pc
        DESTINATION ${VARNSGEN_INSTALL_PKGCONFIGDIR} COMPONENT development)
