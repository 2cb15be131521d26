#pragma once

#include <QString>

namespace lumelo {

// The version this build was made as (the project's version).
QString buildVersion();

} // namespace lumelo
