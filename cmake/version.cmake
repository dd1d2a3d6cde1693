# <varnsgen/version.h>, made from the project's version into the build tree's include folder,
# which varnsgen_headers adds beside the source tree's; installed with the other public headers
# (cmake/install.cmake).
set(VARNSGEN_GENERATED_INCLUDEDIR ${PROJECT_BINARY_DIR}/include)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
               ${VARNSGEN_GENERATED_INCLUDEDIR}/varnsgen/version.h @ONLY)
target_include_directories(varnsgen_headers INTERFACE
    $<BUILD_INTERFACE:${VARNSGEN_GENERATED_INCLUDEDIR}>)
