# The manual page varns-roll(1), written in scdoc (docs/varns-roll.1.scd) and made at build time,
# tidied for mandoc's lint by cmake/man-tidy.awk, into ${PROJECT_BINARY_DIR}/docs/varns-roll.1
# (`man -l` reads it) and, for the install, its
# copy gzipped with -9n (no name, no time stamp: the same bytes every build). The page's date
# is the project's release date, not the build's.
find_program(SCDOC scdoc)
find_program(GZIP gzip)
find_program(AWK awk)
if(NOT SCDOC OR NOT GZIP OR NOT AWK)
    message(FATAL_ERROR "scdoc, awk or gzip is missing (they make the manual page): run "
                        "tools/setup.sh")
endif()
set(VARNSGEN_RELEASE_EPOCH 1798027200 CACHE STRING
    "The release date as seconds since 1970 (the manual page's and changelog's date)")
set(VARNSGEN_MAN_SOURCE ${PROJECT_SOURCE_DIR}/docs/varns-roll.1.scd)
set(VARNSGEN_MAN_PAGE ${PROJECT_BINARY_DIR}/docs/varns-roll.1)
add_custom_command(OUTPUT ${VARNSGEN_MAN_PAGE} ${VARNSGEN_MAN_PAGE}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/docs
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${VARNSGEN_RELEASE_EPOCH}
            sh -c "\"$1\" < \"$2\" | \"$3\" -f \"$4\" > \"$5\"" scdoc ${SCDOC}
            ${VARNSGEN_MAN_SOURCE} ${AWK} ${PROJECT_SOURCE_DIR}/cmake/man-tidy.awk
            ${VARNSGEN_MAN_PAGE}
    COMMAND sh -c "\"$1\" -9n < \"$2\" > \"$2.gz\"" gzip ${GZIP} ${VARNSGEN_MAN_PAGE}
    DEPENDS ${VARNSGEN_MAN_SOURCE} ${PROJECT_SOURCE_DIR}/cmake/man-tidy.awk
    COMMENT "Making the manual page varns-roll.1 (scdoc)"
    VERBATIM)
add_custom_target(varns-roll-man ALL DEPENDS ${VARNSGEN_MAN_PAGE} ${VARNSGEN_MAN_PAGE}.gz)
install(FILES ${VARNSGEN_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
