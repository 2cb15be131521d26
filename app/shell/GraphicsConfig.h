#pragma once

#include <QByteArray>
#include <QSGRendererInterface>
#include <QString>

#include <optional>

class QSettings;

namespace lumelo {

// The graphics set-up kept in "config.ini" (section "graphic"). Everything here runs on the
// main thread before the application object exists, as Qt requires for these settings.
class GraphicsConfig
{
public:
    using Api = QSGRendererInterface::GraphicsApi;

    // What a configuration file asks for, before the platform has its say.
    struct Plan
    {
        bool defaultSetup = true;
        bool highDpiScaling = true;
        QByteArray renderLoop;
        std::optional<QByteArray> openGlMode;
        std::optional<Api> backend;
        std::optional<bool> rhiSoftwareRenderer;
        bool debugInfo = false;
    };

    // Writes the eight keys with their defaults (and flushes) when path does not exist yet.
    // An unwritable file is no failure: the defaults apply anyway.
    static void writeDefaultsIfMissing(QSettings& settings, const QString& path);
    // Reads the keys; missing ones take their defaults.
    static Plan plan(const QSettings& settings);
    // The graphics interface a name of the table selects; nullopt for any other text.
    static std::optional<Api> backendFromName(const QString& name);
    // The interface the running platform selects for a plan: on Windows the plan's own; elsewhere
    // the default set-up selects OpenGL and the Direct3D interfaces select nothing.
    static std::optional<Api> effectiveBackend(const Plan& plan, bool windows);
    // Sets the application attribute, the environment variables and the scene-graph interface.
    static void apply(const Plan& plan);
    // Only the environment variables of apply().
    static void applyEnvironment(const Plan& plan);
};

} // namespace lumelo
