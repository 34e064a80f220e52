# Shared helpers: every folder under src/ is one static library whose sources are
# found by glob, and every tests/<folder>/tst_*.cpp is one QtTest executable.

function(vyro_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    target_compile_definitions(${target} PRIVATE
        VYRO_APP_VERSION="${PROJECT_VERSION}")
endfunction()

# vyro_library(<name> [DEPS <targets...>])
# Builds the sources found below the calling folder into the static library <name>.
function(vyro_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    if(sources)
        add_library(${name} STATIC ${sources})
        vyro_target_defaults(${name})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# vyro_tests(LIBS <targets...> [DISPLAY <tst_names...>] [TIMEOUT <seconds>])
# One test executable per tst_*.cpp in the calling folder. Tests run on the
# offscreen Qt platform unless named under DISPLAY (those need Xvfb).
# Every helper_*.cpp of the folder becomes a program "<folder>_helper_<name>" in
# <build>/test-helpers (ProcessRunner::helperPath) that the folder's tests run.
function(vyro_tests)
    cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;DISPLAY" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/helper_*.cpp)
    set(helper_targets)
    foreach(file ${helpers})
        get_filename_component(stem ${file} NAME_WE)
        set(target ${folder}_${stem})
        add_executable(${target} ${file})
        vyro_target_defaults(${target})
        target_link_libraries(${target} PRIVATE ${ARG_LIBS} vyro_testsupport)
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-helpers)
        list(APPEND helper_targets ${target})
    endforeach()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(file ${tests})
        get_filename_component(stem ${file} NAME_WE)
        set(target ${folder}_${stem})
        add_executable(${target} ${file})
        vyro_target_defaults(${target})
        target_link_libraries(${target} PRIVATE ${ARG_LIBS} vyro_testsupport Qt6::Test)
        if(helper_targets)
            add_dependencies(${target} ${helper_targets})
        endif()
        add_test(NAME ${folder}/${stem} COMMAND ${target})
        set(env
            "VYRO_TEST_BINARY_DIR=${PROJECT_BINARY_DIR}"
            "VYRO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
            "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
        if(NOT stem IN_LIST ARG_DISPLAY)
            list(APPEND env "QT_QPA_PLATFORM=offscreen")
        endif()
        set_tests_properties(${folder}/${stem} PROPERTIES
            ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT} LABELS ${folder})
    endforeach()
endfunction()
