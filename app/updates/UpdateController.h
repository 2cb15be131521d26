#pragma once

#include "updates/Updater.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVersionNumber>

// Decides whether a newer release exists and starts the update. A check reads the release
// feed; only when its version is newer than the running one is the maintenance tool asked
// whether the repository really offers packages, and only then is the update announced.
// GUI thread only.
class UpdateController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentVersion READ currentVersion NOTIFY currentVersionChanged)
    Q_PROPERTY(QString updateVersion READ updateVersion NOTIFY updateVersionChanged)
    Q_PROPERTY(QDateTime updateDate READ updateDate NOTIFY updateDateChanged)
    Q_PROPERTY(qint64 updateSize READ updateSize NOTIFY updateSizeChanged)
    Q_PROPERTY(QString whatsNew READ whatsNew NOTIFY whatsNewChanged)
    Q_PROPERTY(UpdatePriority updatePriority READ updatePriority NOTIFY updatePriorityChanged)
    Q_PROPERTY(int checkInterval READ checkInterval WRITE setCheckInterval NOTIFY checkIntervalChanged)
    Q_PROPERTY(bool updateIsAvailable READ updateIsAvailable WRITE setUpdateIsAvailable NOTIFY
                   updateIsAvailableChanged)

public:
    enum UpdatePriority { Optional = 0, Recommended = 1, Important = 2, Critical = 3 };
    Q_ENUM(UpdatePriority)

    // Codes of updateCheckFailed.
    enum FailureCode { FeedFailed = 1, ToolFailed = 2, ToolNotStarted = 3 };

    // Everything a check depends on outside the process; tests replace them.
    struct Options
    {
        QString toolPath;        // default: Updater::defaultToolPath()
        QString executableName;  // default: the running executable's file name
        QString scriptDirectory; // default: Updater::defaultScriptDirectory()
        QString feedBaseUrl;     // default: ServerSettings::updateBaseUrl()
    };

    explicit UpdateController(QObject* parent = nullptr);
    UpdateController(const Options& options, QObject* parent = nullptr);

    QString currentVersion() const { return m_currentVersion.toString(); }
    QString updateVersion() const { return m_updateVersion.toString(); }
    QDateTime updateDate() const { return m_updateDate; }
    qint64 updateSize() const { return m_updateSize; }
    QString whatsNew() const { return m_whatsNew; }
    UpdatePriority updatePriority() const { return static_cast<UpdatePriority>(m_updatePriority); }
    int checkInterval() const { return m_checkInterval; }
    void setCheckInterval(int checkInterval);
    bool updateIsAvailable() const { return m_updateIsAvailable; }
    void setUpdateIsAvailable(bool updateIsAvailable);

    Q_INVOKABLE void checkForUpdate();
    Q_INVOKABLE void cancelCheckForUpdate();
    Q_INVOKABLE void performUpdate();

    bool isTimerActive() const { return m_timer.isActive(); }
    const Updater& updater() const { return m_updater; }

signals:
    void checkingUpdate();
    void updateCheckFailed(int errCode);
    void updateCheckDone();
    void updateAvailable();
    void currentVersionChanged();
    void updateVersionChanged();
    void updateDateChanged();
    void updateSizeChanged();
    void whatsNewChanged();
    void updatePriorityChanged();
    void checkIntervalChanged();
    void updateIsAvailableChanged();

private:
    void handleFeed(QObject* context, const QJsonObject& data);
    void finishToolCheck(QObject* context, const QVersionNumber& version, const QJsonObject& release);
    void endCheck();
    void setUpdateVersion(const QVersionNumber& version);
    void setUpdateDate(const QDateTime& date);
    void setUpdateSize(qint64 size);
    void setWhatsNew(const QString& whatsNew);
    void setUpdatePriority(int priority);

    QVersionNumber m_currentVersion;
    QVersionNumber m_updateVersion;
    QDateTime m_updateDate;
    qint64 m_updateSize = 0;
    QString m_whatsNew;
    int m_updatePriority = Optional;
    int m_checkInterval = 30 * 60 * 1000;
    bool m_updateIsAvailable = false;
    QTimer m_timer;
    Updater m_updater;
    QString m_feedBaseUrl;
    // Receiver of the current check's callbacks; deleting it abandons the check.
    QPointer<QObject> m_checkContext;
};
