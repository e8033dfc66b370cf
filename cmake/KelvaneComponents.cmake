# kelvane_add_components(folder ...)
# Adds each listed folder below the current one that has a CMakeLists.txt, in the
# order given, so a folder may use the targets of the folders listed before it.
function(kelvane_add_components)
    foreach(component IN LISTS ARGN)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${component}/CMakeLists.txt)
            add_subdirectory(${component})
        endif()
    endforeach()
endfunction()
