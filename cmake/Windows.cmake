# The Windows build: the core on the system's own services (code page 932 through the system's
# converter, the Firebird client loaded at run time, so only Firebird's headers are needed),
# rendo-cli, and the core tests that need no database. With Qt 6 for Windows at hand the window
# library and the wizard build as well (RENDO_BUILD_UI).

# Firebird's headers only: on a Linux host they sit beside the C library's, so the cross build is
# given a folder that holds nothing else.
find_path(FIREBIRD_INCLUDE_DIR firebird/Interface.h)
if(NOT FIREBIRD_INCLUDE_DIR)
  set(host_include /usr/include)
  if(EXISTS ${host_include}/firebird/Interface.h)
    set(FIREBIRD_INCLUDE_DIR ${CMAKE_BINARY_DIR}/firebird-include)
    file(COPY ${host_include}/firebird ${host_include}/ibase.h ${host_include}/iberror.h
         DESTINATION ${FIREBIRD_INCLUDE_DIR})
  else()
    message(FATAL_ERROR "Firebird's headers (firebird/Interface.h) were not found: set FIREBIRD_INCLUDE_DIR")
  endif()
endif()

file(GLOB_RECURSE RENDO_CORE_SOURCES CONFIGURE_DEPENDS src/core/*.cpp)
list(FILTER RENDO_CORE_SOURCES EXCLUDE REGEX "(Posix|Icu)\\.cpp$")
add_library(core STATIC ${RENDO_CORE_SOURCES})
target_include_directories(core PUBLIC src/core)
# Firebird's headers are the system's: their warnings are not ours.
target_include_directories(core SYSTEM PUBLIC ${FIREBIRD_INCLUDE_DIR})
# Unicode system calls; no min/max macros in the way of std::min.
target_compile_definitions(core PUBLIC UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)
target_link_libraries(core PUBLIC shell32 ole32 advapi32 mpr user32)
target_compile_options(core PRIVATE ${RENDO_PROGRAM_WARNINGS})

# Each program declares UTF-8 as its code page (Windows 10 1903 and later), so that the narrow paths
# the core hands to the C++ library and the Firebird client are read as the UTF-8 they are.
enable_language(RC)
set(RENDO_WINDOWS_MANIFEST ${CMAKE_SOURCE_DIR}/cmake/windows/utf8.rc)

file(GLOB_RECURSE RENDO_CLI_SOURCES CONFIGURE_DEPENDS src/cli/*.cpp)
add_executable(rendo-cli ${RENDO_CLI_SOURCES} ${RENDO_WINDOWS_MANIFEST})
target_link_libraries(rendo-cli PRIVATE core)
target_compile_options(rendo-cli PRIVATE ${RENDO_PROGRAM_WARNINGS})

# GoogleTest from its sources (Debian's googletest package on a Linux host), built for this target.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  set(RENDO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${RENDO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()

enable_testing()
# The core tests that need no database: codec, INI files, utilities, the XML writer, depreciation
# arithmetic and rate tables, the file writer and the platform layer.
set(RENDO_WINDOWS_TESTS
  tests/core/util/Cp932_test.cpp
  tests/core/util/SjisBytes_test.cpp
  tests/core/util/TextUtil_test.cpp
  tests/core/util/FullWidth_test.cpp
  tests/core/util/MojiBunkatu_test.cpp
  tests/core/util/DateFormat_test.cpp
  tests/core/util/DateCurrency_test.cpp
  tests/core/util/BufFileStream_test.cpp
  tests/core/util/RunContext_test.cpp
  tests/core/platform/IniFile_test.cpp
  tests/core/export/common/XmlSaveDoc_test.cpp
  tests/core/export/depreciation/GenkaMath_test.cpp
  tests/core/export/depreciation/RateTables_test.cpp
  tests/core/platform/PlatformWin_test.cpp
  tests/support/TestEnv.cpp
  tests/core/RunContextPerTest.cpp)
add_executable(core_tests ${RENDO_WINDOWS_TESTS} ${RENDO_WINDOWS_MANIFEST})
target_include_directories(core_tests PRIVATE tests/support)
target_link_libraries(core_tests PRIVATE core GTest::gtest GTest::gtest_main)
target_compile_options(core_tests PRIVATE ${RENDO_WARNINGS})
target_compile_definitions(core_tests PRIVATE RENDO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_test(NAME core_tests COMMAND core_tests)

if(RENDO_BUILD_UI)
  set(CMAKE_AUTOMOC ON)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  file(GLOB_RECURSE RENDO_UI_SOURCES CONFIGURE_DEPENDS src/ui/*.cpp src/ui/*.h)
  add_library(ui STATIC ${RENDO_UI_SOURCES})
  target_include_directories(ui PUBLIC src/ui)
  target_link_libraries(ui PUBLIC core Qt6::Widgets)
  target_compile_options(ui PRIVATE ${RENDO_WARNINGS})
  # The waiting windows' animation beside the programs.
  configure_file(data/progress.gif ${CMAKE_BINARY_DIR}/progress.gif COPYONLY)
  add_executable(rendo-wizard WIN32 src/wizard-app/main.cpp ${RENDO_WINDOWS_MANIFEST})
  target_link_libraries(rendo-wizard PRIVATE ui)
  target_compile_options(rendo-wizard PRIVATE ${RENDO_WARNINGS})
endif()
