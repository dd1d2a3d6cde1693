# Licence notices for the GCC runtime DLLs that the Windows folder ships, taken from the Debian
# packages that installed them (their /usr/share/doc/<package>/copyright, and the GPL's text
# from /usr/share/common-licenses):
#   COPYING3.txt                GPL-3.0, for libgcc_s_dw2-1.dll and libstdc++-6.dll
#   COPYING.RUNTIME.txt         the GCC Runtime Library Exception 3.1 that comes with it
#   libwinpthread-COPYING.txt   libwinpthread-1.dll's copyright and licences (mingw-w64)
#   RUNTIME-LICENSES.txt        which DLL is under which, from which package and version
#
# varnsgen_runtime_notices(OUT_DIR DLLS VARIABLE) writes them to OUT_DIR and sets VARIABLE to
# their paths.

# The Debian package that owns a file, and its version.
function(varnsgen_owning_package file name_var version_var)
    execute_process(COMMAND dpkg-query -S ${file} OUTPUT_VARIABLE owner RESULT_VARIABLE status
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT owner MATCHES "^([^:, ]+)(:[a-z0-9]+)?: ")
        message(FATAL_ERROR "no Debian package owns ${file}, so its licence is unknown")
    endif()
    set(package ${CMAKE_MATCH_1})
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${package}
                    OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(${name_var} ${package} PARENT_SCOPE)
    set(${version_var} ${version} PARENT_SCOPE)
endfunction()

function(varnsgen_runtime_notices out_dir dlls out_var)
    set(gcc_package "")
    set(pthread_package "")
    foreach(dll ${dlls})
        get_filename_component(name ${dll} NAME)
        if(name MATCHES "^libwinpthread")
            varnsgen_owning_package(${dll} pthread_package pthread_version)
        else()
            varnsgen_owning_package(${dll} gcc_package gcc_version)
        endif()
    endforeach()
    if(NOT gcc_package OR NOT pthread_package)
        message(FATAL_ERROR "expected the GCC runtime and libwinpthread among ${dlls}")
    endif()
    set(gcc_copyright /usr/share/doc/${gcc_package}/copyright)
    set(pthread_copyright /usr/share/doc/${pthread_package}/copyright)
    foreach(file ${gcc_copyright} ${pthread_copyright} /usr/share/common-licenses/GPL-3)
        if(NOT EXISTS ${file})
            message(FATAL_ERROR "${file} is missing: the runtime's licence texts come from it")
        endif()
    endforeach()

    # The exception, as GCC's copyright file quotes it in full.
    file(READ ${gcc_copyright} text)
    string(FIND "${text}" "GCC RUNTIME LIBRARY EXCEPTION" begin)
    set(last "requirements of the license of GCC.")
    string(FIND "${text}" "${last}" end)
    if(begin EQUAL -1 OR end LESS begin)
        message(FATAL_ERROR "${gcc_copyright} does not hold the GCC Runtime Library Exception")
    endif()
    string(LENGTH "${last}" length)
    math(EXPR length "${end} + ${length} - ${begin}")
    string(SUBSTRING "${text}" ${begin} ${length} exception)
    file(WRITE ${out_dir}/COPYING.RUNTIME.txt "${exception}\n")
    configure_file(/usr/share/common-licenses/GPL-3 ${out_dir}/COPYING3.txt COPYONLY)

    # winpthreads' paragraphs of the mingw-w64 copyright file, and the licence texts they name.
    file(READ ${pthread_copyright} text)
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REGEX REPLACE "\n\n+" ";" paragraphs "${text}")
    set(stanzas "")
    set(licences "")
    foreach(paragraph IN LISTS paragraphs)
        if(paragraph MATCHES "^Files: mingw-w64-libraries/winpthreads/")
            string(APPEND stanzas "${paragraph}\n\n")
            if(paragraph MATCHES "\nLicense: ([^\n]+)")
                list(APPEND licences ${CMAKE_MATCH_1})
            endif()
        endif()
    endforeach()
    set(texts "")
    foreach(paragraph IN LISTS paragraphs)
        if(paragraph MATCHES "^License: ([^\n]+)\n")
            if(CMAKE_MATCH_1 IN_LIST licences)
                string(APPEND texts "${paragraph}\n\n")
            endif()
        endif()
    endforeach()
    if(NOT stanzas)
        message(FATAL_ERROR "${pthread_copyright} has no winpthreads paragraphs")
    endif()
    set(notice "libwinpthread-1.dll is the mingw-w64 project's winpthreads library.\n"
               "From ${pthread_copyright} (Debian package ${pthread_package} ${pthread_version}):\n\n"
               "${stanzas}${texts}")
    string(JOIN "" notice ${notice})
    string(REPLACE "<semicolon>" ";" notice "${notice}")
    file(WRITE ${out_dir}/libwinpthread-COPYING.txt "${notice}")

    file(WRITE ${out_dir}/RUNTIME-LICENSES.txt
        "The GCC runtime DLLs in this folder are not part of varnsgen (MIT, see LICENSE).\n\n"
        "libgcc_s_dw2-1.dll and libstdc++-6.dll are part of GCC, from the Debian package\n"
        "${gcc_package} ${gcc_version}. They are free software under the GNU General\n"
        "Public License, version 3 (COPYING3.txt), with the GCC Runtime Library Exception,\n"
        "version 3.1 (COPYING.RUNTIME.txt). Their source is Debian's gcc-mingw-w64 source\n"
        "package of that version (apt-get source gcc-mingw-w64).\n\n"
        "libwinpthread-1.dll is mingw-w64's winpthreads library, from the Debian package\n"
        "${pthread_package} ${pthread_version}; its copyright and licences are in\n"
        "libwinpthread-COPYING.txt. Its source is Debian's mingw-w64 source package.\n")
    set(${out_var} ${out_dir}/RUNTIME-LICENSES.txt ${out_dir}/COPYING3.txt
                   ${out_dir}/COPYING.RUNTIME.txt ${out_dir}/libwinpthread-COPYING.txt
        PARENT_SCOPE)
endfunction()
