#pragma once

#include "updates/Package.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

// Drives the installer's maintenance tool as a separate process: asks it whether the
// repository holds newer packages ("ch"), and starts it in updater mode with a generated
// control script that clicks through the pages and restarts the application.
// GUI thread only; the tool's completion arrives through the event loop.
class Updater : public QObject
{
    Q_OBJECT

public:
    // Codes of updateCheckFailed.
    enum FailureCode {
        ToolCrashed = 1,    // the tool ended abnormally during its check
        ToolNotStarted = 3, // the tool could not be executed (reported after startCheck returned true)
    };

    explicit Updater(QObject* parent = nullptr);
    ~Updater() override;

    // "MaintenanceTool" beside the executable ("MaintenanceTool.exe" on Windows).
    static QString defaultToolPath();
    static QString toolPathFor(const QString& applicationDir, bool windows);
    // The control script with the executable name filled in. The script only acts on the
    // platform it was generated for.
    static QString scriptTextFor(const QString& executableName, bool windows);
    // A folder only the user can write: "updater" in the data directory.
    static QString defaultScriptDirectory();

    // Where init writes "autoUpdate.qs"; set before init.
    void setScriptDirectory(const QString& directory) { m_scriptDirectory = directory; }

    // Writes the control script. False (and a warning) on empty arguments or a write error.
    bool init(const QString& toolPath, const QString& executableName);
    // Starts "ch" in the tool; the outcome comes as updateCheckDone or updateCheckFailed.
    // Abandons a running check.
    bool startCheck();
    // Starts the tool detached in updater mode with the control script.
    bool performUpdate();
    // Abandons a running check without any signal.
    void cancel();

    bool isInitialized() const { return m_initialized; }
    bool hasUpdates() const { return !m_packages.isEmpty(); }
    qint64 totalSize() const;
    const QList<Package*>& packages() const { return m_packages; }
    QString toolPath() const { return m_toolPath; }
    QString scriptPath() const { return m_scriptPath; }

    // Reads the tool's answer into the package list. False when it is not the expected XML;
    // after a missing or wrong root element the previous list stays.
    bool parseCheckResult(const QString& output);

signals:
    void updateCheckFailed(int errCode);
    void updateCheckDone();

private:
    void onCheckFinished(QProcess* process, int exitCode, QProcess::ExitStatus exitStatus);
    void onCheckError(QProcess* process, QProcess::ProcessError error);
    void dropCheck();
    void clearPackages();

    bool m_initialized = false;
    // Parent of the running check's process; replaced per check.
    QPointer<QObject> m_checkContext;
    QString m_toolPath;
    QString m_executableName;
    QString m_scriptText;
    QString m_scriptDirectory;
    QString m_scriptPath;
    QList<Package*> m_packages;
};
