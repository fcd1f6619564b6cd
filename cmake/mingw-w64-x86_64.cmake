# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads, so the C++
# threading library works). Framework packages and tools such as juceaide come from the
# build machine; libraries and headers only from the target's root and VK_WINDOWS_PREFIX
# (libpng and libjpeg built for the target).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(vk_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${vk_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${vk_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${vk_triple}-windres)

set(VK_WINDOWS_PREFIX "" CACHE PATH "Where the target's libpng and libjpeg are installed")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VK_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${vk_triple} ${VK_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The module carries its zlib inside: MinGW's libz-mingw-w64-dev has a DLL beside the
# static library, and a DLL would have to travel with the bundle.
set(ZLIB_USE_STATIC_LIBS ON)

# Debian's framework config lives under the build machine's multiarch folder, which a
# search for the target does not visit.
if(NOT JUCE_DIR)
    file(GLOB vk_juce_dirs /usr/lib/*-linux-gnu/cmake/JUCE-*)
    if(vk_juce_dirs)
        list(GET vk_juce_dirs 0 vk_juce_dir)
        set(JUCE_DIR "${vk_juce_dir}" CACHE PATH "Debian's JUCE package config" FORCE)
    endif()
endif()
