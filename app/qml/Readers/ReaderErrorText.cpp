// The readers show why a book did not open: the Document item's loadingFailed carries a
// common::Error by value, which QML sees as an opaque value. With this converter its
// toString() gives the message.
#include <common/Error.h>

#include <QCoreApplication>
#include <QMetaType>

namespace {

void registerErrorText()
{
    common::registerErrorMetaTypes();
    QMetaType::registerConverter<common::Error, QString>(&common::Error::message);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerErrorText)
