// A media plugin that faults while it loads, for the crash handler's tests.
// The plugin macro names its package by this.
#define PACKAGE "velmarix-tests"
#include <gst/gst.h>

#include <csignal>

namespace {

gboolean faultWhileLoading(GstPlugin*)
{
    std::raise(SIGSEGV);
    return TRUE;
}

} // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, velmarixfault, "Faults while it loads", faultWhileLoading,
                  "1.0", "Proprietary", "velmarix-tests", "velmarix")
