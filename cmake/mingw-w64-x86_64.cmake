# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread and
# std::mutex). QUILLPOST_WINDOWS_PREFIX (a cache variable or the environment) names the folder
# the Windows builds of the dependencies are installed in; scripts/build-windows.sh sets it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLPOST_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLPOST_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLPOST_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLPOST_MINGW_HOST}-windres)

if(NOT QUILLPOST_WINDOWS_PREFIX AND DEFINED ENV{QUILLPOST_WINDOWS_PREFIX})
    set(QUILLPOST_WINDOWS_PREFIX $ENV{QUILLPOST_WINDOWS_PREFIX})
endif()
# try_compile projects read this file again: hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLPOST_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLPOST_MINGW_HOST} ${QUILLPOST_WINDOWS_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${QUILLPOST_WINDOWS_PREFIX})
# The Windows Qt runs its code generators (moc, rcc, uic) from the build machine's Qt.
set(QT_HOST_PATH /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the prefix's .pc files only, never the build machine's.
if(QUILLPOST_WINDOWS_PREFIX)
    set(ENV{PKG_CONFIG_LIBDIR} ${QUILLPOST_WINDOWS_PREFIX}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "")
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
# A Windows program runs on the build machine under wine (tests' discovery, ctest); Debian's
# wine64 keeps its loader out of PATH.
find_program(QUILLPOST_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QUILLPOST_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLPOST_WINE64})
endif()
