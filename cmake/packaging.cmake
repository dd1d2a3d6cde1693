# Installing and packaging: one folder with the plug-in, Common, varns-roll, the README and, on
# Windows, the shared GCC runtime DLLs that they load. `cpack` (or the `package` target) makes a
# zip of it on Windows and a tarball on Linux.
set(VARNSGEN_PACKAGED varnsgen Common)
if(TARGET varns-roll)
    list(APPEND VARNSGEN_PACKAGED varns-roll)
endif()
# Import libraries (.dll.a) are for linking against the DLLs; the folder is for running them.
install(TARGETS ${VARNSGEN_PACKAGED}
    RUNTIME DESTINATION .
    LIBRARY DESTINATION .
    ARCHIVE DESTINATION lib COMPONENT development EXCLUDE_FROM_ALL)
if(WIN32)
    install(FILES ${VARNSGEN_RUNTIME_DLLS} DESTINATION .)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/README.md)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
endif()

set(CPACK_PACKAGE_NAME varnsgen)
set(CPACK_PACKAGE_VENDOR "The Varns Creator")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME varnsgen-${PROJECT_VERSION}-win32)
else()
    set(CPACK_GENERATOR TGZ)
    set(CPACK_PACKAGE_FILE_NAME varnsgen-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
include(CPack)
