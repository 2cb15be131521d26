#include "i18n/TranslationResources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must not be expanded inside a namespace.
static void initLumeloI18nResource()
{
    Q_INIT_RESOURCE(lumelo_i18n);
}

namespace lumelo {

void initTranslationResources()
{
    static std::once_flag once;
    std::call_once(once, initLumeloI18nResource);
}

} // namespace lumelo
