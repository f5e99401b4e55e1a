# Runs inside `cpack` after the .deb is made. CPack's Debian generator adds postinst and postrm
# scripts that call ldconfig whenever a shared object lies in a folder under /usr/lib, even a
# program's private folder (/usr/lib/ondaline), which ldconfig does not search: the package is
# rebuilt without them, since nothing of it is a public library.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    set(tree "${CPACK_TOPLEVEL_DIRECTORY}/ldconfig-free")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND ${DPKG_DEB} -R "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
    set(changed FALSE)
    # CPack's scripts, exactly: anything else in them is kept.
    foreach(script_and_argument postinst:configure postrm:remove)
        string(REPLACE ":" ";" pair "${script_and_argument}")
        list(GET pair 0 script)
        list(GET pair 1 argument)
        set(path "${tree}/DEBIAN/${script}")
        set(generated "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"${argument}\" ]; then\n\tldconfig\nfi\n")
        if(EXISTS "${path}")
            file(READ "${path}" text)
            if(text STREQUAL generated)
                file(REMOVE "${path}")
                set(changed TRUE)
            endif()
        endif()
    endforeach()
    if(changed)
        execute_process(COMMAND ${DPKG_DEB} --root-owner-group --build "${tree}" "${package}"
            OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    endif()
    file(REMOVE_RECURSE "${tree}")
endforeach()
