# Packages of the install tree (cmake/install.cmake), made with `cpack` in a build folder (or
# the `package` target):
#   Linux    a tarball of the whole install layout, and two .deb packages, one per component,
#            that install it under /usr: varnsgen (runtime) and libvarnsgen-dev (development,
#            which depends on varnsgen of the same version); their library dependencies are
#            worked out by dpkg-shlibdeps (package dpkg-dev); no maintainer scripts
#   Windows  a zip of the flat folder
# Every binary is stripped; the GCC runtime DLLs are stripped when they are copied
# (cmake/windows.cmake).
set(CPACK_PACKAGE_NAME varnsgen)
set(CPACK_PACKAGE_VENDOR "The varnsgen developers")
set(CPACK_PACKAGE_CONTACT "${VARNSGEN_MAINTAINER}")
# Each .deb's summary is the first line of its own description below. CPack's DEB generator
# puts CPACK_PACKAGE_DESCRIPTION_SUMMARY before every component's description unless it is
# CPack's fallback text, so it is set to that text (no other package shows it).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_VERBATIM_VARIABLES ON)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME varnsgen-${PROJECT_VERSION}-win32)
else()
    set(CPACK_GENERATOR TGZ DEB)
    set(CPACK_PACKAGE_FILE_NAME varnsgen-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})

    # One .deb per component; the tarball stays one archive of both.
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL runtime development)
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME varnsgen)
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvarnsgen-dev)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_RELEASE ${VARNSGEN_DEB_RELEASE})
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARNSGEN_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "varnsgen (= ${VARNSGEN_DEB_VERSION})")
    set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
        "${PROJECT_DESCRIPTION}\n"
        "varnsgen rolls characters for a tabletop role-playing game: a simple human, a\n"
        "random predator and a random intelligent monster of seven classes. This package\n"
        "holds the plug-in, a stand-in rules library with tables of its own, and the\n"
        "command-line host varns-roll, which prints character sheets, Markdown, JSON\n"
        "Lines, CSV, printable HTML cards or a summary.")
    set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
        "headers and build files for hosts of the varnsgen plug-in\n"
        "varnsgen rolls characters for a tabletop role-playing game. This package holds\n"
        "what a host author builds against: the public headers (the record, the three\n"
        "generators, the rules library's operations, the version), the CMake package,\n"
        "the pkg-config file and the sources of a small example host.")
    foreach(component RUNTIME DEVELOPMENT)
        string(JOIN "" CPACK_DEBIAN_${component}_DESCRIPTION ${CPACK_DEBIAN_${component}_DESCRIPTION})
    endforeach()
    # The runtime package's library dependencies come from dpkg-shlibdeps, run on the built
    # binaries when cpack starts (cmake/deb-depends.cmake), not through CPack's own call: with
    # that call CPack also adds ldconfig to maintainer scripts for any shared object under
    # /usr/lib, and lib/varnsgen is a private folder, no folder of the dynamic linker's cache.
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS OFF)
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/package/deb-depends.cmake
         CONTENT "set(VARNSGEN_DEB_BINARIES \"$<TARGET_FILE:varns-roll>;$<TARGET_FILE:varnsgen>;$<TARGET_FILE:Common>\")
set(VARNSGEN_DEB_PRIVATE_DIR \"$<TARGET_FILE_DIR:Common>\")
set(VARNSGEN_DEB_WORK \"${PROJECT_BINARY_DIR}/package/shlibdeps\")
include(\"${PROJECT_SOURCE_DIR}/cmake/deb-depends.cmake\")
")
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package/deb-depends.cmake)
endif()
include(CPack)
