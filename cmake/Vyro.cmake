# Shared helpers: every folder under src/ is one static library whose sources are
# found by glob, and the tests/<folder>/tst_*.cpp of a folder are one QtTest program.

# The libraries (src/ and the test support) and each folder's test program compile in
# batches of sources: one compiler run parses the Qt and standard headers once for the whole
# batch instead of once per source, which is most of a compile. Sources of one library (or
# one folder's test files) therefore share a translation unit: file-local names (anonymous
# namespaces, statics, Q_DECLARE_METATYPE) must not clash within a library or a test folder,
# whichever batch a file lands in (configure with -DVYRO_UNITY_BATCH_SIZE=0
# -DVYRO_TEST_UNITY_BATCH_SIZE=0 to compile each as one batch and see every clash). A source
# that cannot join sets SKIP_UNITY_BUILD_INCLUSION.
option(VYRO_UNITY_BUILD "Compile the libraries in batches of sources" ON)
set(VYRO_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch of a unity build")
set(VYRO_TEST_UNITY_BATCH_SIZE 16 CACHE STRING "Test files per batch of a folder's test program")

function(vyro_unity target)
    set(batch ${VYRO_UNITY_BATCH_SIZE})
    if(ARGC GREATER 1)
        set(batch ${ARGV1})
    endif()
    if(VYRO_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
        # GCC warns when a class of an included file uses a type of an anonymous namespace
        # (meant for headers); in a batch every source is an included file.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# Test code (the test programs, their helpers, the test support) builds as the libraries do:
# in the debug build -Og, which with the sanitizers compiles faster than -O0 (less code for
# the sanitizers to instrument and the assembler to read) and runs faster too.
function(vyro_test_defaults target)
    vyro_target_defaults(${target})
endfunction()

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
        vyro_unity(${name})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# vyro_tests(LIBS <targets...> [DISPLAY <tst_names...>] [TIMEOUT <seconds>])
# The tests of the calling folder. Every tst_*.cpp that ends in VYRO_TEST_MAIN* is linked
# into one program "<folder>_tests" (one link per folder, not per test) and registered
# with ctest as "<folder>/tst_<name>", run as "<folder>_tests tst_<name>": still one fresh
# process per test. A tst_*.cpp with a main of its own (one that starts itself again as a
# child) stays a program "<folder>_tst_<name>". For either, a target "<folder>_tst_<name>"
# builds the test. Tests run on the offscreen Qt platform unless named under DISPLAY (those
# need Xvfb).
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
        vyro_test_defaults(${target})
        target_link_libraries(${target} PRIVATE ${ARG_LIBS} vyro_testsupport)
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-helpers)
        list(APPEND helper_targets ${target})
    endforeach()

    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    set(shared)
    set(own)
    foreach(file ${tests})
        file(STRINGS ${file} registered REGEX "^VYRO_TEST_MAIN")
        if(registered)
            list(APPEND shared ${file})
        else()
            list(APPEND own ${file})
        endif()
    endforeach()
    set(program ${folder}_tests)
    if(shared)
        add_executable(${program} ${shared})
        vyro_unity(${program} ${VYRO_TEST_UNITY_BATCH_SIZE})
        target_link_libraries(${program} PRIVATE vyro_testmain)
        target_compile_definitions(${program} PRIVATE VYRO_TEST_PROGRAM)
    endif()
    set(test_targets)
    foreach(file ${shared} ${own})
        get_filename_component(stem ${file} NAME_WE)
        if(file IN_LIST shared)
            # A name to build the test by: it builds the folder's program, which is also
            # where a test's own dependencies and definitions go.
            add_custom_target(${folder}_${stem})
            add_dependencies(${folder}_${stem} ${program})
            add_test(NAME ${folder}/${stem} COMMAND ${program} ${stem})
        else()
            add_executable(${folder}_${stem} ${file})
            list(APPEND test_targets ${folder}_${stem})
            add_test(NAME ${folder}/${stem} COMMAND ${folder}_${stem})
        endif()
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
    if(shared)
        list(APPEND test_targets ${program})
    endif()
    foreach(target ${test_targets})
        vyro_test_defaults(${target})
        target_link_libraries(${target} PRIVATE ${ARG_LIBS} vyro_testsupport Qt6::Test)
        if(helper_targets)
            add_dependencies(${target} ${helper_targets})
        endif()
    endforeach()
endfunction()
