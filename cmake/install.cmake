# Install rules, in two components:
#   runtime      varns-roll, the plug-in and Common, the user README and the licence (and the
#                man page and bash completion, host/CMakeLists.txt)
#   development  the public headers, the CMake package (varnsgen::headers, varnsgen::plugin,
#                varnsgen::common) and varnsgen.pc
#
# Linux: the GNUInstallDirs layout. The plug-in and Common are private to varnsgen and loaded by
# path, so they live together in <prefix>/lib/varnsgen (not the multiarch library folder, which
# is for libraries that programs link by name); varns-roll finds the plug-in there relative to
# its own folder, and the plug-in finds Common beside itself.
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
    set(VARNSGEN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/varnsgen)
    set(VARNSGEN_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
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
if(TARGET host_system)
    target_compile_definitions(host_system PRIVATE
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
install(FILES cmake/README.installed.md DESTINATION ${VARNSGEN_INSTALL_DOCDIR}
        RENAME README.md COMPONENT runtime)
install(FILES LICENSE DESTINATION ${VARNSGEN_INSTALL_DOCDIR} COMPONENT runtime)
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
