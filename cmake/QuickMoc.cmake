# Every target that runs moc runs it through cmake/moc-own-headers.sh.in (which says why).
# vyro_quick_moc(<root>) is called once, at the end of a project's top-level CMakeLists.txt,
# when every target exists; <root> is the source tree whose include folders moc keeps.
option(VYRO_QUICK_MOC "Run moc with this project's include folders only" ON)
set(VYRO_QUICK_MOC_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/moc-own-headers.sh.in)
function(vyro_quick_moc root)
    if(NOT VYRO_QUICK_MOC)
        return()
    endif()
    get_target_property(VYRO_QT_MOC Qt6::moc IMPORTED_LOCATION)
    set(VYRO_SOURCE_ROOT ${root})
    configure_file(${VYRO_QUICK_MOC_TEMPLATE} ${PROJECT_BINARY_DIR}/moc-own-headers.sh @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                         WORLD_READ WORLD_EXECUTE)
    set(folders ${PROJECT_SOURCE_DIR})
    while(folders)
        list(POP_FRONT folders folder)
        get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target ${targets})
            get_target_property(automoc ${target} AUTOMOC)
            if(automoc)
                set_target_properties(${target} PROPERTIES
                    AUTOMOC_EXECUTABLE ${PROJECT_BINARY_DIR}/moc-own-headers.sh)
            endif()
        endforeach()
        get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${children})
    endwhile()
endfunction()
