#pragma once

// Helpers of the benchmarks that drive real screens: wait on the event loop, take a median.

#include "EventLoop.h"
#include "account/UserController.h"
#include "shell/FontLoader.h"
#include "shell/QmlTypes.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QVector>

#include <algorithm>

namespace bench {

// The program's fonts, QML types and engine set-up, as the program itself makes them.
inline void setUpQml(QGuiApplication* app, QQmlEngine* engine)
{
    lumelo::FontLoader::load();
    lumelo::QmlTypes::registerAll();
    lumelo::QmlTypes::setUpEngine(app, engine);
    lumelo::QmlTypes::addImportPaths(engine);
}

// The item of that object name under root. List views parent their delegates as items only,
// which QObject::findChild does not see.
inline QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The item and all its ancestors are visible and not faded out.
inline bool seen(QQuickItem* item)
{
    for (QQuickItem* at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0)
            return false;
    }
    return item != nullptr;
}

// Signs in with the store's one-time code, as the sign-in page does; false when either step
// gets no answer.
inline bool signIn(const QString& mobile, const QString& code)
{
    UserController signer;
    QSignalSpy sent(&signer, &UserController::loginSucceed);
    QSignalSpy verified(&signer, &UserController::verifySucceed);
    signer.login(mobile, UserController::LoginMethod::SMS);
    if (!sent.wait(10000))
        return false;
    signer.verify(mobile, code);
    return verified.wait(10000);
}

// -1 for no values.
inline double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace bench
