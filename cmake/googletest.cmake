# GoogleTest for the cross build, from Debian's sources (package googletest), under the names
# that find_package(GTest) gives the native build.
set(VARNSGEN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${VARNSGEN_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${VARNSGEN_GOOGLETEST_SOURCE}: "
                        "apt-get install googletest")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${VARNSGEN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(lib gtest gtest_main gmock gmock_main)
    # Their code is not ours: no project warnings, and none of them are errors.
    set_target_properties(${lib} PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
    target_compile_options(${lib} PRIVATE -w)
endforeach()
foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})  # newer GoogleTest sources define these aliases themselves
        add_library(GTest::${lib} ALIAS ${lib})
    endif()
endforeach()
