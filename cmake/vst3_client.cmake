# The framework's VST3 client is compiled from a copy in the build tree that carries one
# change of ours; the installed framework is never touched.
#
# Why: on Linux every open editor of the module registers the host's run loop with the
# client's one event handler (EventHandler in VST3/juce_VST3_Wrapper.cpp), and a host gives
# all its editors the same run loop. Through that run loop the host serves the client's file
# descriptors: the X connection and the message queue that carries timers and repaints. In
# 7.0.5, closing one editor erases every registration of that run loop from the handler's
# multiset, not just its own: with none left, the descriptors are no longer served and every
# other open editor of the module in that host freezes until a new editor is opened. The copy
# erases a single registration, as later framework versions do.
#
# Where: EventHandler::unregisterHandlerForFrame, the one line vk_client_faulty below, which
# becomes vk_client_mended in <build>/vst3-client/juce_audio_plugin_client/VST3/. A framework
# whose wrapper already erases a single registration is used as it is; one whose wrapper holds
# neither text stops the configure, so the change is looked at again, never silently lost.
#
# Sets VK_VST3_CLIENT_MODULES to the folder holding the copy (empty when the installed client
# is used): the module target puts it first among its include folders, so the client's own
# headers come from the copy too (plugin/CMakeLists.txt).

set(vk_client_module "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(vk_client_wrapper "${vk_client_module}/VST3/juce_VST3_Wrapper.cpp")
set(vk_client_faulty "refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.erase (runLoop); });")
set(vk_client_mended "refreshAttachedEventLoop ([this, runLoop]
            {
                // One editor's registration only: the host's other editors keep theirs.
                const auto registration = hostRunLoops.find (runLoop);

                if (registration != hostRunLoops.end())
                    hostRunLoops.erase (registration);
            });")

set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${vk_client_wrapper}")
file(READ "${vk_client_wrapper}" vk_client_text)
string(FIND "${vk_client_text}" "${vk_client_faulty}" vk_client_at)
set(VK_VST3_CLIENT_MODULES "")

if(vk_client_at GREATER_EQUAL 0)
    set(VK_VST3_CLIENT_MODULES "${CMAKE_BINARY_DIR}/vst3-client")
    set(vk_client_copy "${VK_VST3_CLIENT_MODULES}/juce_audio_plugin_client")
    # Unchanged files keep their time stamps, and the changed one is rewritten only when its
    # text differs: configuring again recompiles nothing.
    file(COPY "${vk_client_module}" DESTINATION "${VK_VST3_CLIENT_MODULES}"
         PATTERN "juce_VST3_Wrapper.cpp" EXCLUDE)
    string(REPLACE "${vk_client_faulty}" "${vk_client_mended}" vk_client_text "${vk_client_text}")
    set(vk_client_written "")
    if(EXISTS "${vk_client_copy}/VST3/juce_VST3_Wrapper.cpp")
        file(READ "${vk_client_copy}/VST3/juce_VST3_Wrapper.cpp" vk_client_written)
    endif()
    if(NOT vk_client_written STREQUAL vk_client_text)
        file(WRITE "${vk_client_copy}/VST3/juce_VST3_Wrapper.cpp" "${vk_client_text}")
    endif()

    # The client's sources, each taken from the copy in place of the installed module.
    get_target_property(vk_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" vk_client_prefix "${vk_client_module}/")
    list(TRANSFORM vk_client_sources REPLACE "^${vk_client_prefix}" "${vk_client_copy}/")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${vk_client_sources}")
    message(STATUS "VST3 client: compiled from ${vk_client_copy}, one run-loop registration erased per closed editor")
elseif(vk_client_text MATCHES "hostRunLoops\\.find \\(")
    message(STATUS "VST3 client: the installed one, which already erases one run-loop registration per closed editor")
else()
    message(FATAL_ERROR
        "The framework's ${vk_client_wrapper} changed: the line that cmake/vst3_client.cmake "
        "mends was not found, nor the mended form. Check whether closing one editor still erases "
        "every registration of the host's run loop (EventHandler::unregisterHandlerForFrame), "
        "then update cmake/vst3_client.cmake.")
endif()
