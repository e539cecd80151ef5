#pragma once

// Python names a struct member "slots", which Qt defines as a keyword.
#pragma push_macro("slots")
#undef slots
#include <pybind11/pybind11.h>
#pragma pop_macro("slots")

class ScriptBridge;

// The embedded module "quillon": the class "Bridge" over ScriptBridge and
// its one instance, the attribute "bridge". The module is built into the
// interpreter ("import quillon"); the runner names the bridge before a run.
namespace QuillonModule {

// Puts the class into the module. The class is made once per process; a
// module created again (a script dropped it from sys.modules) gets the
// same class and, when one is set, the same bridge.
void defineBridgeModule(pybind11::module_& module);
// Sets "bridge" to the given bridge (None for null), without ownership.
void setModuleBridge(pybind11::module_ module, ScriptBridge* bridge);

} // namespace QuillonModule
