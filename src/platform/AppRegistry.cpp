#include "AppRegistry.h"

namespace qm {

std::shared_ptr<const AppRegistry> defaultAppRegistry()
{
    static const auto registry = std::make_shared<const LinuxAppRegistry>();
    return registry;
}

} // namespace qm
