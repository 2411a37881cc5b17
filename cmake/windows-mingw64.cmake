# Cross-compiling for 64-bit Windows on Debian with mingw-w64 (POSIX thread model, for std::thread
# and the C++ run-time that Qt's own cross build uses).
#
#   cmake -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/windows-mingw64.cmake -DSTAVO_WIN64_PREFIX=<prefix>
#
# STAVO_WIN64_PREFIX (or the environment variable of that name) is where the Windows builds of Qt,
# QCoro, QtKeychain, libqrencode and the nlohmann-json headers are installed (scripts/windows makes it).
# The host's own Qt tools (moc, rcc, lrelease) serve the cross build through QT_HOST_PATH.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)

if(NOT STAVO_WIN64_PREFIX AND DEFINED ENV{STAVO_WIN64_PREFIX})
  set(STAVO_WIN64_PREFIX "$ENV{STAVO_WIN64_PREFIX}")
endif()
if(NOT STAVO_WIN64_PREFIX)
  message(FATAL_ERROR "Set STAVO_WIN64_PREFIX to the Windows libraries' prefix (scripts/windows unpacks it)")
endif()
set(STAVO_WIN64_PREFIX "${STAVO_WIN64_PREFIX}" CACHE PATH "Windows libraries for the cross build")
# try_compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES STAVO_WIN64_PREFIX)

set(QT_HOST_PATH "/usr" CACHE PATH "The host's Qt, whose tools the cross build runs")

# Libraries, headers and packages come from the prefix and the compiler's own sysroot, never from
# the host; programs (ccache, node, the host's Qt tools) from the host.
set(CMAKE_FIND_ROOT_PATH "${STAVO_WIN64_PREFIX}" /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
