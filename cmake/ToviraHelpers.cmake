# Collects the sources of a folder tree (new files are picked up at build time).
function(tovira_glob_sources out)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.ui ${dir}/*.qrc)
        list(APPEND files ${found})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# The real instrument exports beside the repository; a worktree elsewhere names the folder itself.
set(TOVIRA_EXTERNAL_DIR "${CMAKE_SOURCE_DIR}/../shared/external" CACHE PATH
    "Folder of the public instrument exports that tests read")

# One Qt Test executable per unit: tovira_add_test(tst_name SOURCES ... LIBS ...)
# Each test gets its own home for settings and data, so tests can run in parallel.
function(tovira_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    target_compile_definitions(${name} PRIVATE
        TOVIRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        TOVIRA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
        TOVIRA_EXTERNAL_DIR="${TOVIRA_EXTERNAL_DIR}"
        TOVIRA_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    set(home ${CMAKE_BINARY_DIR}/testhome/${name})
    # Qt wants a private runtime folder; make it so tests don't warn about it.
    file(MAKE_DIRECTORY ${home}/run)
    file(CHMOD ${home}/run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 900
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/run")
endfunction()

# Every tests/<dir>/.../tst_*.cpp becomes its own test linked with the given libraries.
function(tovira_add_tests_in dir)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
    foreach(src IN LISTS tests)
        get_filename_component(name ${src} NAME_WE)
        tovira_add_test(${name} SOURCES ${src} LIBS ${ARGN})
    endforeach()
endfunction()
