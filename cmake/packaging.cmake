# Packages of the install tree (cmake/install.cmake), made with `cpack` in a build folder (or
# the `package` target):
#   Linux    a tarball of the install layout, and a .deb that installs it under /usr, with its
#            dependencies worked out by dpkg-shlibdeps (package dpkg-dev)
#   Windows  a zip of the flat folder
# Every binary is stripped; the GCC runtime DLLs are stripped when they are copied
# (cmake/windows.cmake).
set(CPACK_PACKAGE_NAME varnsgen)
set(CPACK_PACKAGE_VENDOR "The varnsgen developers")
set(CPACK_PACKAGE_CONTACT "The varnsgen developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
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

    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
    set(CPACK_DEBIAN_PACKAGE_SECTION games)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # The summary (the project's description) comes first, as the synopsis.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "varnsgen rolls characters for a tabletop role-playing game: a simple human, a\n"
        "random predator and a random intelligent monster of seven classes. The package\n"
        "holds the plug-in, a stand-in rules library, the command-line host varns-roll,\n"
        "and the headers, CMake package and pkg-config file for host authors.")
    string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
endif()
include(CPack)
