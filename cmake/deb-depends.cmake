# Read by cpack as its project configuration (cmake/packaging.cmake). For the DEB generator:
# the runtime package's Depends, as dpkg-shlibdeps (package dpkg-dev) finds them for
# VARNSGEN_DEB_BINARIES, the built varns-roll, plug-in and Common. The plug-in's own Common is
# private to the package (a library of no other package, in VARNSGEN_DEB_PRIVATE_DIR), so
# missing information is no error.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
find_program(VARNSGEN_SHLIBDEPS dpkg-shlibdeps)
if(NOT VARNSGEN_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps is missing: it works out the .deb's dependencies "
                        "(apt-get install dpkg-dev)")
endif()
# dpkg-shlibdeps runs in a source tree: an empty debian/control is one.
file(MAKE_DIRECTORY ${VARNSGEN_DEB_WORK}/debian)
file(WRITE ${VARNSGEN_DEB_WORK}/debian/control "")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${VARNSGEN_SHLIBDEPS} -l${VARNSGEN_DEB_PRIVATE_DIR}
            --ignore-missing-info -O ${VARNSGEN_DEB_BINARIES}
    WORKING_DIRECTORY ${VARNSGEN_DEB_WORK}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT output MATCHES "shlibs:Depends=([^\n]*)")
    message(FATAL_ERROR "dpkg-shlibdeps failed (${status}): ${errors}")
endif()
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
