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

# A static library has no link of its own, so -z defs (top-level CMakeLists.txt) never sees it: a
# shared library of all its objects, built with the rest, shows that it names every library it
# uses, as the layers' own links do.
function(tovira_check_archive_links library)
    if(TOVIRA_NO_UNDEFINED)
        add_library(${library}_links SHARED ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
        set_target_properties(${library}_links PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF
            LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/archive-links)
        target_link_libraries(${library}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
    endif()
endfunction()

# The real instrument exports beside the repository; a worktree elsewhere names the folder itself.
set(TOVIRA_EXTERNAL_DIR "${CMAKE_SOURCE_DIR}/../shared/external" CACHE PATH
    "Folder of the public instrument exports that tests read")

# Paths the tests read, relative to the folder of the test programs (each test starts there, see
# tests/common/TestIdentity.cpp), so a test compiles the same in every clone and a compiler cache
# shares it between clones.
file(RELATIVE_PATH TOVIRA_TEST_SOURCE_DIR ${CMAKE_BINARY_DIR}/bin ${CMAKE_SOURCE_DIR})
string(REGEX REPLACE "/$" "" TOVIRA_TEST_SOURCE_DIR "${TOVIRA_TEST_SOURCE_DIR}")
file(RELATIVE_PATH TOVIRA_TEST_EXTERNAL_DIR ${CMAKE_BINARY_DIR}/bin ${TOVIRA_EXTERNAL_DIR})
# Qt Test would compile its absolute source and build folders into every test, for QFINDTESTDATA,
# which no test uses.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)

# What a test's command starts with. In the sanitized build a test fails on every leak but one that
# lies inside fontconfig alone, which its own patterns cause (see cmake/sanitized_test.py).
if(TOVIRA_SANITIZE)
    set(TOVIRA_TEST_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/sanitized_test.py)
else()
    set(TOVIRA_TEST_LAUNCHER)
endif()

# What a test program is compiled and linked with; a test's precompiled header is built by a
# target with the same settings.
function(tovira_test_settings target)
    target_link_libraries(${target} PRIVATE Qt6::Test tovira_test_identity ${ARGN})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    target_compile_definitions(${target} PRIVATE
        TOVIRA_SOURCE_DIR="${TOVIRA_TEST_SOURCE_DIR}"
        TOVIRA_TEST_DATA_DIR="${TOVIRA_TEST_SOURCE_DIR}/tests/data"
        TOVIRA_EXTERNAL_DIR="${TOVIRA_TEST_EXTERNAL_DIR}"
        TOVIRA_BIN_DIR=".")
    # The tests' own code needs no heavy optimisation; the libraries they test keep theirs.
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O1>)
endfunction()

# The precompiled header of the tests that link the given libraries. It holds only Qt, Qt Test and
# standard headers, whose meaning depends on just two of the definitions the libraries bring
# (QT_GUI_LIB, QT_WIDGETS_LIB), so the tests share three: those without Qt Gui, those of the
# program's layers without widgets, and those with widgets. The host that builds one links the
# lowest library of its level, so it has that level's definitions.
function(tovira_test_pch out)
    # The program's layers from the first with widgets up.
    set(widgets ${TOVIRA_LAYERS})
    list(REMOVE_ITEM widgets toviramodel tovirareaders)
    list(JOIN widgets "|" widgets)
    set(gui ${ARGN})
    list(FILTER gui INCLUDE REGEX "^tovira")
    set(gui_widgets ${gui})
    list(FILTER gui_widgets INCLUDE REGEX "^(toviracore|${widgets})$")
    if(gui_widgets)
        set(level widgets)
        set(headers ${TOVIRA_PCH_WIDGETS})
        set(libs toviraviews)
    elseif(gui)
        set(level gui)
        set(headers ${TOVIRA_PCH_GUI})
        set(libs toviramodel)
    else()
        set(level core)
        set(headers ${TOVIRA_PCH_CORE})
        set(libs)
    endif()
    set(host tovira_test_pch_${level})
    if(NOT TARGET ${host})
        add_executable(${host} EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/pch_host.cpp)
        set_target_properties(${host} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        tovira_test_settings(${host} ${libs})
        list(APPEND headers ${TOVIRA_PCH_TEST})
        tovira_precompile(${host} ${headers})
    endif()
    set(${out} ${host} PARENT_SCOPE)
endfunction()

# One Qt Test executable per unit: tovira_add_test(tst_name SOURCES ... LIBS ...)
# Each test gets its own home, configuration folders and application identity (tests/common/
# TestIdentity.cpp), so tests can run in parallel and write nothing outside the build folder.
# A test that links more than its folder's libraries names them in TOVIRA_TEST_LIBS_<name>.
function(tovira_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    set(libs ${T_LIBS} ${TOVIRA_TEST_LIBS_${name}})
    # A test's source includes its own ${name}.moc. moc needs only that source: without the
    # include paths automoc hands it, it takes milliseconds instead of most of a second.
    set(mocdir ${CMAKE_CURRENT_BINARY_DIR}/${name}_moc)
    set(moc ${mocdir}/${name}.moc)
    add_custom_command(OUTPUT ${moc}
        COMMAND Qt6::moc ${T_SOURCES} -o ${moc}
        DEPENDS ${T_SOURCES} Qt6::moc
        COMMENT "moc ${name}.moc" VERBATIM)
    set_source_files_properties(${moc} PROPERTIES HEADER_FILE_ONLY ON)
    add_executable(${name} ${T_SOURCES} ${moc})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_include_directories(${name} PRIVATE ${mocdir})
    tovira_test_settings(${name} ${libs})
    if(TOVIRA_PCH)
        tovira_test_pch(host ${libs})
        target_precompile_headers(${name} REUSE_FROM ${host})
    endif()
    add_test(NAME ${name} COMMAND ${TOVIRA_TEST_LAUNCHER} $<TARGET_FILE:${name}>
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    tovira_test_environment(${name})
endfunction()

# The private home, configuration folders and time limit of a test (see tovira_add_test).
function(tovira_test_environment name)
    set(home ${CMAKE_BINARY_DIR}/testhome/${name})
    # Qt wants a private runtime folder; make it so tests don't warn about it.
    file(MAKE_DIRECTORY ${home}/run)
    file(CHMOD ${home}/run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    # System-scope settings (the instrument configuration) go to the first XDG_CONFIG_DIRS entry.
    # Qt Test's own watchdog (5 minutes a function) would end a slow function on a loaded machine
    # before CTest's limit does; both stand for a hang, so they are the same.
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 900
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=900000;HOME=${home};XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_CONFIG_DIRS=${home}/system-config;XDG_CACHE_HOME=${home}/cache;XDG_RUNTIME_DIR=${home}/run;PYTHONDONTWRITEBYTECODE=1")
endfunction()

# The layer a test of the program links: the one that holds the folder the test mirrors
# (tests/tovira/<folder>/tst_*.cpp), so a test reaches no further up than the code it tests. The
# tests of the shared fixtures and of the document as a whole link the document's layer.
function(tovira_program_test_library source out)
    if(source MATCHES "/tests/tovira/(common/)?[^/]+$")
        set(${out} toviramodel PARENT_SCOPE)
        return()
    endif()
    foreach(layer IN LISTS TOVIRA_LAYERS)
        foreach(folder IN LISTS TOVIRA_LAYER_${layer})
            if(source MATCHES "/tests/tovira/${folder}/[^/]+$")
                set(${out} ${layer} PARENT_SCOPE)
                return()
            endif()
        endforeach()
    endforeach()
    message(FATAL_ERROR "${source} mirrors no folder of a layer")
endfunction()

# Every tests/<dir>/.../tst_*.cpp becomes its own test linked with the given libraries.
function(tovira_add_tests_in dir)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
    foreach(src IN LISTS tests)
        get_filename_component(name ${src} NAME_WE)
        tovira_add_test(${name} SOURCES ${src} LIBS ${ARGN})
    endforeach()
endfunction()

# The generated seeds of the fuzz targets, one folder per target (see tests/fuzz/write_fuzz_seeds.cpp).
set(TOVIRA_FUZZ_SEEDS_DIR ${CMAKE_BINARY_DIR}/fuzz-seeds)

# A fuzz target built from <name>.cpp in the calling folder and linked to the given libraries:
#   tovira_add_fuzzer(fuzz_name LIBS ... SEEDS <folders of stored seeds, from the repository's top>)
# With TOVIRA_BUILD_FUZZ (clang) it is a libFuzzer program. Otherwise the same source is linked with
# the replay driver (tests/fuzz/FuzzReplay.cpp), and a test of the same name replays the stored
# seeds and the generated ones, fuzz-seeds/<name without "fuzz_">, once each: a crash, a sanitizer
# report or a failed check fails it.
function(tovira_add_fuzzer name)
    cmake_parse_arguments(F "" "" "LIBS;SEEDS" ${ARGN})
    add_executable(${name} ${name}.cpp)
    set_target_properties(${name} PROPERTIES AUTOUIC OFF AUTORCC OFF)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    if(TOVIRA_BUILD_FUZZ)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        return()
    endif()
    if(NOT TARGET tovira_fuzz_replay)
        add_library(tovira_fuzz_replay OBJECT ${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzReplay.cpp)
        set_target_properties(tovira_fuzz_replay PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    endif()
    target_link_libraries(${name} PRIVATE tovira_fuzz_replay)
    string(REGEX REPLACE "^fuzz_" "" short ${name})
    set_property(TARGET write_fuzz_seeds APPEND PROPERTY TOVIRA_FUZZ_TARGETS ${short})
    set(folders)
    foreach(folder IN LISTS F_SEEDS)
        if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
            message(FATAL_ERROR "${name}: no seed folder ${folder}")
        endif()
        list(APPEND folders ${CMAKE_SOURCE_DIR}/${folder})
    endforeach()
    add_test(NAME ${name} COMMAND ${TOVIRA_TEST_LAUNCHER} $<TARGET_FILE:${name}> ${folders}
        ${TOVIRA_FUZZ_SEEDS_DIR}/${short}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    tovira_test_environment(${name})
    # Every undefined-behaviour report ends the run, as in make sanitize.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED fuzz_seeds TIMEOUT 300)
endfunction()
