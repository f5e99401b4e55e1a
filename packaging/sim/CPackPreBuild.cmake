# Runs inside `cpack` after the install into the package's staging tree and before the .deb is
# made: the staging tree is put into the shape Debian's policy asks of a package (lintian checks
# it), without changing what `cmake --install` makes.
#   - the manual page compressed (gzip -9n: no name, no time stamp, so the bytes repeat);
#   - the changelog (a native package's, compressed the same way) and the copyright file in
#     usr/share/doc/ondaline-sim/;
#   - lintian's overrides for what lintian cannot tell apart (packaging/sim/lintian-overrides);
#   - the private shared objects in lib/ondaline/ not executable (the pane's bundle keeps its
#     file modes from the build tree).
# The binaries are stripped by CPack itself, their debug information split off into the
# -dbgsym package (CPACK_DEBIAN_DEBUGINFO_PACKAGE).
find_program(GZIP gzip REQUIRED)
file(GLOB_RECURSE manuals "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/*.[0-9]")
foreach(page IN LISTS manuals)
    execute_process(COMMAND ${GZIP} -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(GLOB docs LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*/share/doc/ondaline-sim")
foreach(doc IN LISTS docs)
    file(COPY "${CPACK_ONDALINE_PACKAGING_DIR}/copyright" DESTINATION "${doc}"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(COPY "${CPACK_ONDALINE_CHANGELOG}" DESTINATION "${doc}"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    execute_process(COMMAND ${GZIP} -9nf "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)
    get_filename_component(share "${doc}/../.." ABSOLUTE)
    file(MAKE_DIRECTORY "${share}/lintian/overrides")
    file(COPY_FILE "${CPACK_ONDALINE_PACKAGING_DIR}/lintian-overrides"
        "${share}/lintian/overrides/ondaline-sim")
    file(CHMOD "${share}/lintian/overrides/ondaline-sim"
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

file(GLOB_RECURSE private "${CPACK_TEMPORARY_DIRECTORY}/*/lib/ondaline/*")
foreach(file IN LISTS private)
    if(NOT IS_DIRECTORY "${file}")
        file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
endforeach()
