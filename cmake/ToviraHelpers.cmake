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

# The program's folders (the Overview's Layout): the document model and readers, which build
# without widgets, and the window's folders.
set(TOVIRA_MODEL_FOLDERS DataClasses Commands Configuration Compliance Generic FileIO GenericInput
    Luminex RovurIri Analysis resources)
set(TOVIRA_GUI_FOLDERS PlateWidgets StandardCurve Results Reports Shell)

# One Qt Test executable per unit: tovira_add_test(tst_name SOURCES ... LIBS ...)
# Each test gets its own home, configuration folders and application identity (tests/common/
# TestIdentity.cpp), so tests can run in parallel and write nothing outside the build folder.
function(tovira_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test tovira_test_identity ${T_LIBS})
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
    # System-scope settings (the instrument configuration) go to the first XDG_CONFIG_DIRS entry.
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 900
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_CONFIG_DIRS=${home}/system-config;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/run;PYTHONDONTWRITEBYTECODE=1")
endfunction()

# The library a test of the program links: the model library, or for a test of widgets (a
# Widgets/ folder or one of the window's folders) the widget library.
function(tovira_program_test_library source out)
    list(JOIN TOVIRA_GUI_FOLDERS "|" gui)
    if(source MATCHES "/Widgets/" OR source MATCHES "/tests/tovira/(${gui})/")
        set(${out} toviracore PARENT_SCOPE)
    else()
        set(${out} toviramodel PARENT_SCOPE)
    endif()
endfunction()

# Every tests/<dir>/.../tst_*.cpp becomes its own test linked with the given libraries.
function(tovira_add_tests_in dir)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
    foreach(src IN LISTS tests)
        get_filename_component(name ${src} NAME_WE)
        tovira_add_test(${name} SOURCES ${src} LIBS ${ARGN})
    endforeach()
endfunction()
