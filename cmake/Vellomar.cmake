# Project-wide build rules: what a tree builds besides the programs, warnings (as errors
# where developers build), sanitizers on the native preset, and one way to declare a test
# that runs natively or under Wine.

# A plain configure builds the two programs alone, as a packager wants them: no GoogleTest,
# no XTest, and a newer compiler's new warning does not stop the build. The development
# presets turn all three on.
option(VELLOMAR_TESTS "Build the tests (needs GoogleTest's sources and XTest)" OFF)
option(VELLOMAR_BENCH "Build the benchmarks" OFF)
option(VELLOMAR_FUZZ "Build the fuzz targets (needs clang with libFuzzer)" OFF)
option(VELLOMAR_WERROR "Treat warnings in our own code as errors" OFF)

# The Wine prefix that runs this tree's programs: 64-bit programs need a 64-bit prefix.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VELLOMAR_WINE_ARCH win64)
else()
  set(VELLOMAR_WINE_ARCH win32)
endif()

option(VELLOMAR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VELLOMAR_SANITIZE AND NOT VELLOMAR_WIN32)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The Linux program as a distribution hardens its programs (the linux preset turns this on,
# so that `cmake --install` installs what the package holds):
#   -fstack-protector-strong       a canary in every frame that holds an array or whose
#                                  address is taken
#   -D_FORTIFY_SOURCE=2            string and memory calls whose buffer sizes the compiler
#                                  knows are checked at run time (it needs optimisation,
#                                  so only outside Debug)
#   -fstack-clash-protection       a large frame or alloca touches each page it grows by,
#                                  so the stack cannot jump over the guard page
#   -fcf-protection                branch targets and a shadow stack where the processor
#                                  has them (x86 only: other processors lack the option)
#   -Wformat -Werror=format-security  no format string that is not a literal
#   PIE, -z relro, -z now          loaded at a random address; every symbol bound at start,
#                                  after which the relocated data is read-only
option(VELLOMAR_HARDEN "Build with the compiler's and linker's hardening" OFF)
if(VELLOMAR_HARDEN AND NOT VELLOMAR_WIN32)
  include(CheckCXXCompilerFlag)
  include(CheckPIESupported)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection
                      -Wformat -Werror=format-security
                      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  check_cxx_compiler_flag(-fcf-protection VELLOMAR_HAS_CF_PROTECTION)
  if(VELLOMAR_HAS_CF_PROTECTION)
    add_compile_options(-fcf-protection)
  endif()
  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# Each function and each object in a section of its own, and the linker keeps only the
# sections that a program reaches: what the libraries hold for another program or for the
# tests alone stays out of each program. (On x64 Windows the linker keeps every function's
# unwind entry, and through it the function: there only unreached data and leaf functions
# drop out.)
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(LINKER:--gc-sections)

# Our own code: warning-free, includes relative to the tree root.
function(vellomar_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(VELLOMAR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# A static library of ours. Sources that call the window system are listed under WIN32
# and only built for Windows; PORTABLE sources are built on both.
function(vellomar_library name)
  cmake_parse_arguments(ARG "" "" "PORTABLE;WIN32;LIBS" ${ARGN})
  set(sources ${ARG_PORTABLE})
  if(VELLOMAR_WIN32)
    list(APPEND sources ${ARG_WIN32})
  endif()
  add_library(${name} STATIC ${sources})
  vellomar_defaults(${name})
  # On Windows these libraries are the module, which throws and catches nothing: code
  # built to unwind through them would bring the C++ runtime's exception handling with it
  # (its terminate handler, demangler and formatted printing, and the thread library its
  # globals use), several times the size of the module's own code.
  # They are also built for size as much as for speed (-O2, not the release default -O3):
  # a module is tens of kilobytes, and its time goes to the system's drawing and file
  # calls, not to loops that -O3 would unroll.
  if(VELLOMAR_WIN32)
    target_compile_options(${name} PRIVATE -fno-exceptions $<$<CONFIG:Release>:-O2>)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      target_compile_options(${name} PRIVATE -fno-asynchronous-unwind-tables)
    endif()
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# vellomar_test(name SOURCES ... [LIBS ...] [NATIVE_ONLY] [WIN32_ONLY] [NO_GTEST] [USES_SAVER]
#               [SCREEN WxHxD] [MONITORS "WxH+X+Y ..."] [TIMEOUT seconds] [ARGS ...]
#               [WRAPPER command ...])
# On the win32 preset the test runs under Wine through the emulator wrapper, which gives
# each run its own prefix copy and its own Xvfb display of SCREEN (default 1024x768x24),
# or of the monitors given, the first the primary. USES_SAVER: the test runs or reads the
# built VELLOMAR.SCR, so it is built first; and since such tests give real input and
# measure real time, they never run beside each other. Every test gets the platform's
# test layer (platform/CMakeLists.txt). WRAPPER: a command that runs the test (and the
# emulator, for the Windows builds) as its arguments, to set something up around it.
# Native tests draw text in the tests' own font, not the machine's (tests/CMakeLists.txt).
function(vellomar_test name)
  cmake_parse_arguments(ARG "NATIVE_ONLY;WIN32_ONLY;NO_GTEST;USES_SAVER" "SCREEN;MONITORS;TIMEOUT" "SOURCES;LIBS;ARGS;ENV;WRAPPER" ${ARGN})
  if(ARG_NATIVE_ONLY AND VELLOMAR_WIN32)
    return()
  endif()
  if(ARG_WIN32_ONLY AND NOT VELLOMAR_WIN32)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  vellomar_defaults(${name})
  set_target_properties(${name} PROPERTIES VELLOMAR_PLATFORM_TESTING ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vellomar_platform_api)
  if(NOT ARG_NO_GTEST)
    target_link_libraries(${name} PRIVATE gtest_main gtest)
  endif()
  if(ARG_WRAPPER)
    add_test(NAME ${name} COMMAND ${ARG_WRAPPER} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}> ${ARG_ARGS})
  else()
    add_test(NAME ${name} COMMAND ${name} ${ARG_ARGS})
  endif()
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN 1024x768x24)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "VELLOMAR_WINE_TEMPLATE=${CMAKE_BINARY_DIR}/wine-template;VELLOMAR_WINE_ARCH=${VELLOMAR_WINE_ARCH};VELLOMAR_SCREEN=${ARG_SCREEN};VELLOMAR_MONITORS=${ARG_MONITORS};${ARG_ENV}")
  if(VELLOMAR_TEST_FONTCONFIG)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "FONTCONFIG_FILE=${VELLOMAR_TEST_FONTCONFIG}")
  endif()
  if(ARG_USES_SAVER AND TARGET vellomar_scr)
    add_dependencies(${name} vellomar_scr)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK vellomar_system)
  endif()
endfunction()

# vellomar_require_modules(PREFIX "module=debian-package" ...): finds each pkg-config
# module as the imported target PkgConfig::PREFIX_module, and stops the configure with the
# Debian package that holds it where it is missing.
function(vellomar_require_modules prefix)
  find_package(PkgConfig)
  foreach(entry ${ARGN})
    string(REPLACE "=" ";" entry ${entry})
    list(GET entry 0 module)
    list(GET entry 1 package)
    if(PkgConfig_FOUND)
      pkg_check_modules(${prefix}_${module} IMPORTED_TARGET ${module})
    endif()
    if(NOT TARGET PkgConfig::${prefix}_${module})
      message(FATAL_ERROR "${package} is missing (scripts/setup installs it; pkg-config finds no ${module})")
    endif()
  endforeach()
endfunction()
