# GoogleTest built for the target from Debian's googletest sources; it names its targets
# GTest::gtest and GTest::gtest_main as find_package(GTest) does.
set(vk_googletest_source /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${vk_googletest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
