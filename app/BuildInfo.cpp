/*
 * Hands the version text fixed at compile time to the program as a QString.
 */
#include "BuildInfo.h"

namespace lumelo {

QString buildVersion()
{
    return QStringLiteral(LUMELO_VERSION);
}

} // namespace lumelo
