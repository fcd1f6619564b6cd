# The 64-bit Windows module built with MinGW-w64 (see mingw-w64-x86_64.cmake).

# Debian's framework uses the system's libpng and libjpeg in place of its own copies, and
# only its Linux build asks for them: here they are the static ones built for the target.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(juce_graphics INTERFACE PNG::PNG JPEG::JPEG)

# Everything static: libstdc++, libgcc, winpthread and zlib go inside the module and the
# test programs, so they need no MinGW DLL beside them (this also resolves the bare "z"
# the framework's config links).
add_link_options(-static)
