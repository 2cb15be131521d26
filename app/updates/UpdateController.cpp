/*
 * Finds out in two stages whether an update exists and publishes the answer as properties and
 * signals. checkForUpdate, called by the timer or from outside, drops an earlier check, creates a
 * fresh context object and requests the feed; handleFeed compares versions and asks the Updater,
 * and finishToolCheck publishes the details. The callbacks hold the context of their own check and
 * do nothing once m_checkContext has moved on. A check ends through endCheck, which must also run
 * before a new context is stored.
 */
#include "updates/UpdateController.h"

#include "BuildInfo.h"
#include "store/NetController.h"
#include "store/ServerSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QTimeZone>

UpdateController::UpdateController(QObject* parent)
    : UpdateController(Options(), parent)
{
}

UpdateController::UpdateController(const Options& options, QObject* parent)
    : QObject(parent)
    , m_currentVersion(QVersionNumber::fromString(lumelo::buildVersion()))
{
    m_timer.setSingleShot(false);
    m_timer.setInterval(m_checkInterval);
    connect(&m_timer, &QTimer::timeout, this, &UpdateController::checkForUpdate);

    m_feedBaseUrl = options.feedBaseUrl.isEmpty() ? ServerSettings::updateBaseUrl() : options.feedBaseUrl;
    if (!options.scriptDirectory.isEmpty())
        m_updater.setScriptDirectory(options.scriptDirectory);
    const QString toolPath = options.toolPath.isEmpty() ? Updater::defaultToolPath() : options.toolPath;
    const QString executableName = options.executableName.isEmpty()
        ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
        : options.executableName;

    // The periodic check runs only when init could prepare the updater. The first check comes one
    // interval after construction, 30 minutes by default, not at once.
    if (m_updater.init(toolPath, executableName))
        m_timer.start();
    else
        qWarning() << "the updater controller can't be constructed correctlly";
}

void UpdateController::setCheckInterval(int checkInterval)
{
    if (m_checkInterval == checkInterval)
        return;
    m_checkInterval = checkInterval;
    // A running timer keeps running with the new interval.
    m_timer.setInterval(checkInterval);
    emit checkIntervalChanged();
}

void UpdateController::setUpdateIsAvailable(bool updateIsAvailable)
{
    if (m_updateIsAvailable == updateIsAvailable)
        return;
    m_updateIsAvailable = updateIsAvailable;
    emit updateIsAvailableChanged();
}

void UpdateController::checkForUpdate()
{
    // A new request replaces a running check: endCheck turns its callbacks stale, and cancel stops
    // the tool's part without a signal.
    endCheck();
    m_updater.cancel();

    auto* context = new QObject(this);
    m_checkContext = context;
    NetController::requestJson(
        m_feedBaseUrl, QStringLiteral("versions"), {}, context,
        [this, context](const QJsonObject& data) {
            if (context != m_checkContext)
                return;
            handleFeed(context, data);
        },
        [this, context](const QJsonObject&) {
            if (context != m_checkContext)
                return;
            qWarning() << "failed to check for update [86712IK]:";
            endCheck();
            emit updateCheckFailed(FeedFailed);
        });
    emit checkingUpdate();
}

void UpdateController::handleFeed(QObject* context, const QJsonObject& data)
{
    QJsonObject release;
    bool found = false;
    for (const QJsonValue& entry : data.value(QStringLiteral("releases")).toArray()) {
        const QJsonObject object = entry.toObject();
        // The first matching entry wins, even if a later one has a higher version.
        if (object.value(QStringLiteral("platform")).toString().toLower() == QLatin1String("windows")) {
            release = object;
            found = true;
            break;
        }
    }
    const QVersionNumber version =
        found ? QVersionNumber::fromString(release.value(QStringLiteral("version")).toString()) : QVersionNumber();
    // Versions compare segment by segment as numbers: with 2.9.0 running, 2.10.0 goes on to the
    // tool, while 2.9.0 and 2.8.5 stop here. A version that cannot be read is null and stops here
    // too. Only the flag is reset; the details of an earlier find stay.
    if (!found || QVersionNumber::compare(version, m_currentVersion) <= 0) {
        endCheck();
        setUpdateIsAvailable(false);
        emit updateCheckDone();
        return;
    }

    // Connected before startCheck so that no outcome is missed, and with the context as receiver
    // so that endCheck can cut both connections in one call.
    connect(&m_updater, &Updater::updateCheckDone, context,
            [this, context, version, release] { finishToolCheck(context, version, release); });
    connect(&m_updater, &Updater::updateCheckFailed, context, [this, context](int errCode) {
        if (context != m_checkContext)
            return;
        endCheck();
        // The two enums number their failures differently: the Updater's ToolCrashed is 1, which
        // passed on as it is would read as FeedFailed.
        emit updateCheckFailed(errCode == Updater::ToolNotStarted ? ToolNotStarted : ToolFailed);
    });
    if (!m_updater.startCheck()) {
        endCheck();
        emit updateCheckFailed(ToolNotStarted);
    }
}

void UpdateController::finishToolCheck(QObject* context, const QVersionNumber& version, const QJsonObject& release)
{
    if (context != m_checkContext)
        return;
    const bool available = m_updater.hasUpdates();
    if (available) {
        setUpdateVersion(version);
        // The feed gives seconds since 1970; a missing date becomes 0.
        setUpdateDate(QDateTime::fromSecsSinceEpoch(release.value(QStringLiteral("date")).toVariant().toLongLong(),
                                                    QTimeZone("Asia/Tehran")));
        setUpdatePriority(release.value(QStringLiteral("priority")).toInt());
        setUpdateSize(m_updater.totalSize());
        setWhatsNew(release.value(QStringLiteral("whatsNew")).toString());
        // The details are set before the flag and the signal, so a listener reads the values of
        // this release.
        setUpdateIsAvailable(true);
        emit updateAvailable();
    } else {
        setUpdateIsAvailable(false);
    }
    endCheck();
    emit updateCheckDone();
}

void UpdateController::cancelCheckForUpdate()
{
    endCheck();
    m_updater.cancel();
}

void UpdateController::performUpdate()
{
    if (m_updater.performUpdate()) {
        qInfo() << "updater started. quiting the main applicaiton";
        // The tool was started detached, so it lives on when this process quits.
        QCoreApplication::quit();
    } else {
        qWarning() << "can't perform update [871265UAHJ]";
    }
}

void UpdateController::endCheck()
{
    QObject* context = m_checkContext.data();
    // From here on the old context fails the comparison in its callbacks.
    m_checkContext.clear();
    if (!context)
        return;
    // Nothing of an abandoned check may still reach this controller.
    disconnect(&m_updater, nullptr, context, nullptr);
    // Deleted later, not now, because endCheck can be running inside a callback whose receiver is
    // this context.
    context->deleteLater();
}

void UpdateController::setUpdateVersion(const QVersionNumber& version)
{
    if (m_updateVersion == version)
        return;
    m_updateVersion = version;
    emit updateVersionChanged();
}

void UpdateController::setUpdateDate(const QDateTime& date)
{
    // Same instant in another zone still changes what the screens show.
    if (m_updateDate == date && m_updateDate.timeZone() == date.timeZone())
        return;
    m_updateDate = date;
    emit updateDateChanged();
}

void UpdateController::setUpdateSize(qint64 size)
{
    if (m_updateSize == size)
        return;
    m_updateSize = size;
    emit updateSizeChanged();
}

void UpdateController::setWhatsNew(const QString& whatsNew)
{
    if (m_whatsNew == whatsNew)
        return;
    m_whatsNew = whatsNew;
    emit whatsNewChanged();
}

void UpdateController::setUpdatePriority(int priority)
{
    if (m_updatePriority == priority)
        return;
    m_updatePriority = priority;
    emit updatePriorityChanged();
}
