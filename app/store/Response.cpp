/*
 * Gives the store's result and payload types run-time names in Qt's type system, which queued
 * connections need before they can carry them.
 */
#include "store/Response.h"

#include "data/BookData.h"
#include "store/LoginSMSData.h"
#include "store/LoginSMSFallbackData.h"
#include "store/LoginVerifyData.h"

void Response::registerMetaTypes()
{
    qRegisterMetaType<Response>("Response");
    qRegisterMetaType<LoginSMSData>("LoginSMSData");
    qRegisterMetaType<LoginSMSFallbackData>("LoginSMSFallbackData");
    qRegisterMetaType<LoginVerifyData>("LoginVerifyData");
    qRegisterMetaType<QList<BookData*>>("QList<BookData*>");
}
