# What keeps a build short on a small machine: a compiler cache shared by every clone, one fast
# linker, precompiled headers, and line tables only in the sanitized build.

# ccache when it is installed. Paths under the clone are hashed relative to it and the working
# folder stays out of the hash, so a clone in another folder reuses what this one compiled;
# precompiled headers need the sloppiness below. TOVIRA_CCACHE=OFF builds without it.
option(TOVIRA_CCACHE "Compile through ccache when it is installed" ON)
set(TOVIRA_CCACHE_MIN_SIZE_GB 12 CACHE STRING
    "Size in GB the compiler cache is raised to when it is smaller (holds the release and sanitized builds)")
find_program(TOVIRA_CCACHE_PROGRAM ccache)
if(TOVIRA_CCACHE AND TOVIRA_CCACHE_PROGRAM)
    # The folder that holds both the sources and the build folder.
    set(base ${CMAKE_SOURCE_DIR})
    while(NOT "${CMAKE_BINARY_DIR}/" MATCHES "^${base}/" AND NOT base STREQUAL "/")
        get_filename_component(base ${base} DIRECTORY)
    endwhile()
    # Depend mode takes the headers from the compiler's dependency file instead of running the
    # preprocessor again on every miss.
    set(env CCACHE_BASEDIR=${base} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime)
    # Raise the cache's size when it would not hold both builds; never lower the user's.
    execute_process(COMMAND ${TOVIRA_CCACHE_PROGRAM} --get-config max_size
        OUTPUT_VARIABLE size OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(size MATCHES "^([0-9.]+) *([KMGT]?)i?B?$")
        set(number ${CMAKE_MATCH_1})
        set(unit ${CMAKE_MATCH_2})
        string(REGEX REPLACE "\\..*" "" number ${number})
        if(unit STREQUAL "T")
            math(EXPR number "${number} * 1024")
        elseif(NOT unit STREQUAL "G")
            set(number 0)
        endif()
        if(number LESS TOVIRA_CCACHE_MIN_SIZE_GB)
            list(APPEND env CCACHE_MAXSIZE=${TOVIRA_CCACHE_MIN_SIZE_GB}G)
        endif()
    endif()
    set(CMAKE_C_COMPILER_LAUNCHER env ${env} ${TOVIRA_CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER env ${env} ${TOVIRA_CCACHE_PROGRAM})
    message(STATUS "Compiler cache: ${TOVIRA_CCACHE_PROGRAM} (base folder ${base})")
endif()

# mold links the many test executables much faster; optional.
find_program(MOLD_LINKER mold)
if(MOLD_LINKER)
    add_link_options(-fuse-ld=mold)
endif()

if(TOVIRA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    # Reports need functions and lines, not variables: line tables keep objects and links small.
    string(REPLACE "-g" "-g1" CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
    string(REPLACE "-g" "-g1" CMAKE_C_FLAGS_DEBUG "${CMAKE_C_FLAGS_DEBUG}")
endif()

# Precompiled headers: the Qt and standard headers that a target's sources include most, parsed
# once per target instead of once per source. Whole modules (<QtCore>, <QtWidgets>) would make
# headers of hundreds of megabytes that cost more to load than they save. TOVIRA_PCH=OFF builds
# without them.
option(TOVIRA_PCH "Precompile the common headers" ON)
if(TOVIRA_PCH)
    # A precompiled header the compiler cannot use is a warning in the log, not a silent slow build.
    add_compile_options(-Winvalid-pch)
endif()
set(TOVIRA_PCH_CORE <cmath> <algorithm> <functional> <limits> <memory> <vector> <QObject> <QString>
    <QStringList> <QList> <QMap> <QHash> <QSet> <QVariant> <QSharedPointer> <QDateTime> <QFile> <QDir>
    <QDebug> <QByteArray> <QDataStream> <QRegularExpression>)
set(TOVIRA_PCH_GUI ${TOVIRA_PCH_CORE} <QColor> <QUndoStack> <QStandardItemModel> <QIcon> <QFont>)
set(TOVIRA_PCH_WIDGETS ${TOVIRA_PCH_GUI} <QWidget> <QApplication> <QTableView> <QTreeView>
    <QHeaderView> <QLineEdit> <QPushButton> <QComboBox> <QLabel> <QMenu> <QDialog>
    <QStyledItemDelegate> <QSortFilterProxyModel> <QMessageBox>)
set(TOVIRA_PCH_TEST <QTest> <QSignalSpy> <QTemporaryDir> <QAbstractItemModelTester>)

function(tovira_precompile target)
    if(TOVIRA_PCH)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()
