#include "VelmarixResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace. Registering a resource
// file twice is a no-op inside Qt.
void initVelmarixResources()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(translations);
}
