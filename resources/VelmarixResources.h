#pragma once

// The compiled-in icons (":/icon/..."), sounds (":/sound/...", played as
// "qrc:/sound/...") and translations (":/translations/..."). velmarix_resources
// is an OBJECT library: an executable that links it directly has the
// resources registered before main(). Call this once at start-up as well; it
// is harmless when they are registered already, and it keeps them present
// when the objects reach the executable only through a static library.
void initVelmarixResources();
