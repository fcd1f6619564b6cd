// The module's X errors stay with the module.
//
// Xlib keeps one error handler for the whole process, and in a plug-in that handler is the
// host's: some hosts' toolkits end the process on any X error they did not trap
// themselves. The framework opens an X connection of the module's own and, inside a host,
// installs no handler, so every error on that connection (a request on a window the host
// has already destroyed, a window-manager atom missing on a bare display) would reach the
// host's handler. Those errors are harmless to the module: a failed request reports its
// failure to the caller as well.
#pragma once

namespace vk {

// Drops every X error that arrives on the framework's own display connection before the
// process's handler sees it, on whichever thread reads the connection, until the
// connection closes. The host's handler, its traps and every other connection in the
// process are left exactly as they are, and nothing of the module stays reachable from
// them once the connection is closed. Does nothing where there is no X display (and on
// Windows); safe to call again. Not for the audio thread.
void keepXErrorsOffTheHost();

}  // namespace vk
