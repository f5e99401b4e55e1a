# The add-on's folders are layered libraries: each folder is one static library that may include
# only its own headers, the platform's and those of the folders it declares below it.
#
#   ondaline_addon_library(meter DEPENDS settings)
#
# makes the library `ondaline_meter` from the folder's sources (listed by the caller with
# target_sources) and links it to the declared libraries. The library does not see the source
# root: its include path is a folder of the build tree, <build>/addon-include/<folder>/, holding
# one link per visible folder (its own, its declared dependencies' with theirs, and platform/).
# An include of a folder that is not declared, e.g. from settings/ to memos/, finds no such
# header and fails the build; a folder can only declare those built before it, so the layers
# cannot form a circle.
set(ONDALINE_ADDON_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/addon-include)

function(ondaline_addon_library folder)
    cmake_parse_arguments(A "" "" "DEPENDS" ${ARGN})
    set(target ondaline_${folder})
    set(visible ${folder} platform)
    foreach(dep ${A_DEPENDS})
        if(NOT TARGET ondaline_${dep})
            message(FATAL_ERROR "ondaline_${folder} depends on ${dep}, which is not a library "
                "below it (declare the add-on's folders bottom to top)")
        endif()
        get_property(dep_visible GLOBAL PROPERTY ONDALINE_VISIBLE_${dep})
        list(APPEND visible ${dep} ${dep_visible})
    endforeach()
    list(REMOVE_DUPLICATES visible)
    set_property(GLOBAL PROPERTY ONDALINE_VISIBLE_${folder} ${visible})

    add_library(${target} STATIC)
    ondaline_include_only(${target} ${folder} ${visible})
    target_link_libraries(${target} PUBLIC platform)
    foreach(dep ${A_DEPENDS})
        target_link_libraries(${target} PUBLIC ondaline_${dep})
    endforeach()
    ondaline_addon_compile_options(${target})
endfunction()

# Gives `target` an include path of one folder of links, <build>/addon-include/<name>/, holding
# only the given source folders. The source root, which the rest of the project includes from,
# would show every folder.
function(ondaline_include_only target name)
    set(include_dir ${ONDALINE_ADDON_INCLUDE_ROOT}/${name})
    file(REMOVE_RECURSE ${include_dir})
    file(MAKE_DIRECTORY ${include_dir})
    foreach(folder ${ARGN})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${include_dir}/${folder} SYMBOLIC)
    endforeach()
    set_property(TARGET ${target} PROPERTY INCLUDE_DIRECTORIES ${include_dir})
endfunction()

# What every piece of the add-on and of the pane is compiled with.
function(ondaline_addon_compile_options target)
    # Only what the host or the Settings app looks up leaves the shared object; the rest stays
    # inside it.
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    # The host unloads and reloads the add-on when it restarts (the Settings app the pane when it
    # closes); unique symbols (inline statics of templates) would pin the library in memory and
    # keep the old state alive.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -fno-gnu-unique)
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
        target_link_options(${target} PRIVATE
            "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/ExportNothing.map")
        # Every symbol resolves at link time (against the platform), not at the host's dlopen;
        # under the sanitizers their runtime comes with the program instead.
        if(NOT ONDALINE_SANITIZE)
            target_link_options(${target} PRIVATE "LINKER:--no-undefined")
        endif()
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
            ${PROJECT_SOURCE_DIR}/cmake/ExportNothing.map)
    endif()
endfunction()
